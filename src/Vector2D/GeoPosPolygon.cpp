/*
 * Collects corners, keeps a latitude and longitude box around them, and answers containment and
 * area questions in Mercator metres. Adding or replacing a corner marks the Mercator outline
 * stale; the next containment test rebuilds it through getMercatorPoints and reuses it until
 * another change. The area is worked out from the corners directly and leaves that outline alone.
 */
#include "Vector2D/GeoPosPolygon.h"

#include "Vector2D/Mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void GeoPosPolygon::extendBounds(const GeoPos& p) {
    maxLat = std::max(maxLat, p.getLat());
    minLat = std::min(minLat, p.getLat());
    maxLon = std::max(maxLon, p.getLon());
    minLon = std::min(minLon, p.getLon());
}

void GeoPosPolygon::addPoint(const GeoPos& position) {
    corners.push_back(position);
    extendBounds(position);
    mercatorValid = false;
}

void GeoPosPolygon::setPoint(std::size_t index, const GeoPos& position) {
    if (index >= corners.size()) return;
    corners[index] = position;
    extendBounds(position);
    mercatorValid = false;
}

const Polygon2D& GeoPosPolygon::getMercatorPoints() const {
    if (!mercatorValid) {
        mercatorOutline.clear();
        for (const GeoPos& c : corners) mercatorOutline.addPoint(c.getMercator());
        mercatorValid = true;
    }
    return mercatorOutline;
}

bool GeoPosPolygon::contains(const GeoPos& position) const {
    if (corners.empty()) return false;
    return getMercatorPoints().contains(position.getMercator());
}

bool GeoPosPolygon::contains(double latitude, double longitude, double height) const {
    return contains(GeoPos(latitude, longitude, true, height));
}

double GeoPosPolygon::getArea() const {
    const std::size_t n = corners.size();
    if (n < 3) return 0.0;
    double latSum = 0.0;
    for (const GeoPos& c : corners) latSum += c.getLat();
    // Mercator stretches lengths by 1 / cos(latitude), so both axes are shrunk by the cosine of
    // the mean latitude: at 60 degrees each halves and the area drops to a quarter.
    const double scale = std::cos(latSum / static_cast<double>(n) * std::numbers::pi / 180.0);
    auto x = [&](std::size_t i) { return mercatorX(corners[i].getLon()) * scale; };
    auto y = [&](std::size_t i) { return mercatorY(corners[i].getLat()) * scale; };
    double sum = 0.0;
    // The remainder closes the ring: with four corners the last step pairs corner 3 with corner 0.
    for (std::size_t i = 1; i <= n; ++i) sum += x(i - 1) * y(i % n) - y(i - 1) * x(i % n);
    return 0.5 * sum;
}
