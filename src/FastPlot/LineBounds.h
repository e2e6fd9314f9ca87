#pragma once
// The bounding rectangle of a line's points, taken one point at a time: the
// least and greatest latitude and longitude, each brought into range first.
#include "Vector2D/GeoPosRect.h"
#include "Vector2D/NavigationMath.h"

#include <algorithm>

class LineBounds {
public:
    void take(double lat, double lon) {
        wrapLatitude(lat);
        wrapLongitude(lon);
        if (empty) {
            minLat = maxLat = lat;
            minLon = maxLon = lon;
            empty = false;
            return;
        }
        minLat = std::min(minLat, lat);
        maxLat = std::max(maxLat, lat);
        minLon = std::min(minLon, lon);
        maxLon = std::max(maxLon, lon);
    }
    // Every point of a list (anything with lat and lon members). Wrapping
    // keeps the order of values inside the half-open ranges, so there the
    // wrapped extremes are the extremes wrapped: a drawn line's bounds cost no
    // wrapping per point. A point on a pole or the date line (which wrap to the
    // other end) or not a number takes every point wrapped.
    template <class Points>
    void takeAll(const Points& points) {
        bool inRange = !points.empty();
        double lowLat = inRange ? points.front().lat : 0.0, highLat = lowLat;
        double lowLon = inRange ? points.front().lon : 0.0, highLon = lowLon;
        for (const auto& p : points) {
            if (!(p.lat >= -90.0 && p.lat < 90.0 && p.lon >= -180.0 && p.lon < 180.0)) {
                inRange = false;
                break;
            }
            lowLat = std::min(lowLat, p.lat);
            highLat = std::max(highLat, p.lat);
            lowLon = std::min(lowLon, p.lon);
            highLon = std::max(highLon, p.lon);
        }
        if (inRange) {
            take(lowLat, lowLon);
            take(highLat, highLon);
        } else {
            for (const auto& p : points) take(p.lat, p.lon);
        }
    }
    // All zero while no point was taken.
    GeoPosRect rect() const { return GeoPosRect(GeoPos(maxLat, minLon), GeoPos(minLat, maxLon)); }

private:
    bool empty = true;
    double minLat = 0.0, maxLat = 0.0, minLon = 0.0, maxLon = 0.0;
};
