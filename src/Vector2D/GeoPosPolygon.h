#pragma once
// A polygon of positions (the last corner joins the first) with its latitude and
// longitude bounds, its area, and the even-odd point-in-polygon test on Mercator
// coordinates.
#include "Vector2D/GeoPos.h"
#include "Vector2D/Polygon2D.h"

#include <cfloat>
#include <cstddef>
#include <vector>

class GeoPosPolygon {
public:
    GeoPosPolygon() = default;

    // Appends a corner; the bounds grow to take it.
    void addPoint(const GeoPos& position);
    // Replaces a corner (an index past the end is ignored); the bounds only grow.
    void setPoint(std::size_t index, const GeoPos& position);

    const std::vector<GeoPos>& getPoints() const { return corners; }
    std::size_t size() const { return corners.size(); }

    // The corners' Mercator points (metres), rebuilt after a change.
    const Polygon2D& getMercatorPoints() const;

    bool contains(const GeoPos& position) const;
    bool contains(double latitude, double longitude, double height = 0.0) const;

    // Signed area in square metres at the mean latitude: positive when the corners
    // run anticlockwise on the chart, 0 for fewer than three corners.
    double getArea() const;

    double getMaxLat() const { return maxLat; }
    double getMinLat() const { return minLat; }
    double getMaxLon() const { return maxLon; }
    double getMinLon() const { return minLon; }

private:
    void extendBounds(const GeoPos& position);

    std::vector<GeoPos> corners;
    double maxLat = -DBL_MAX;
    double minLat = DBL_MAX;
    double maxLon = -DBL_MAX;
    double minLon = DBL_MAX;
    mutable bool mercatorValid = false;
    mutable Polygon2D mercatorOutline;
};
