/*
 * Converts between positions and client pixels by offsets from the rectangle's centre, in both
 * directions with the same factors. toGeo undoes toClient except for the fraction of a pixel that
 * toClient cuts off.
 */
#include "TerrainBase/TerrainProjection.h"

#include <cmath>
#include <numbers>

TerrainProjection::TerrainProjection(const RECT& r, const GeoPos& centre, double mapScale, double ppmX, double ppmY,
                                     double cosineFactor)
    : cx((r.left + r.right) / 2), cy((r.top + r.bottom) / 2), centreLatitude(centre.getLat()),
      centreLongitude(centre.getLon()), centreY(mercatorY(centre.getLat())), scale(mapScale), pixelsPerMetreX(ppmX),
      pixelsPerMetreY(ppmY), cosine(cosineFactor) {}

double TerrainProjection::mercatorY(double latitudeDegrees) {
    // The equator gives log(tan(pi/4)) = 0; the value grows without bound towards the poles.
    return std::log(std::tan((latitudeDegrees * Degree + std::numbers::pi / 2) / 2));
}

QPoint TerrainProjection::toClient(double latitude, double longitude) const {
    const double x = pixelsPerMetreX * cosine * EarthRadius * Degree * (longitude - centreLongitude) / scale;
    // Client rows grow downwards, so a latitude north of the centre gives a negative offset.
    const double y = pixelsPerMetreY * cosine * EarthRadius * (centreY - mercatorY(latitude)) / scale;
    return QPoint(cx + static_cast<int>(std::trunc(x)), cy + static_cast<int>(std::trunc(y)));
}

GeoPos TerrainProjection::toGeo(const QPoint& p) const {
    const double longitude = centreLongitude + scale * (p.x() - cx) / (pixelsPerMetreX * cosine * EarthRadius * Degree);
    // Solves toClient's row formula for the Mercator ordinate, which the next step turns back into
    // a latitude.
    const double w = (scale * (cy - p.y()) + pixelsPerMetreY * cosine * EarthRadius * centreY) /
                     (pixelsPerMetreY * cosine * EarthRadius);
    const double latitude = (2 * std::atan(std::exp(w)) - std::numbers::pi / 2) / Degree;
    return GeoPos(latitude, longitude);
}
