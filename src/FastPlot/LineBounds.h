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
    // All zero while no point was taken.
    GeoPosRect rect() const { return GeoPosRect(GeoPos(maxLat, minLon), GeoPos(minLat, maxLon)); }

private:
    bool empty = true;
    double minLat = 0.0, maxLat = 0.0, minLon = 0.0, maxLon = 0.0;
};
