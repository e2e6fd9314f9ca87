/*
 * Keeps a Mercator origin, scale and pixel density as plain values and converts positions to
 * client points and back. The values stay as the last set() left them, so a caller must call it
 * again after the centre or scale changes.
 */
#include "PresLib/MercatorProjection.h"

#include "Utility/NumericHelpers.h"

#include <cmath>
#include <numbers>

void MercatorProjection::set(const GeoPos& centre, double mapScale, double ppmX, double ppmY) {
    origin = centre.getMercator();
    cosine = std::cos(centre.getLat() * std::numbers::pi / 180.0);
    // The conversions divide by the cosine, scale and pixel densities, so each is moved off zero
    // here once.
    nudgeAwayFromZero(cosine);
    scale = mapScale;
    nudgeAwayFromZero(scale);
    pixelsPerMetreX = ppmX;
    nudgeAwayFromZero(pixelsPerMetreX);
    pixelsPerMetreY = ppmY;
    nudgeAwayFromZero(pixelsPerMetreY);
}

QPoint MercatorProjection::toClient(double latitude, double longitude, const QPoint& c) const {
    const Vector2D point = GeoPos(latitude, longitude).getMercator();
    const double factor = cosine / scale;
    return QPoint(c.x() + static_cast<int>((point.x - origin.x) * pixelsPerMetreX * factor),
                  c.y() + static_cast<int>((origin.y - point.y) * pixelsPerMetreY * factor));
}

GeoPos MercatorProjection::toGeo(const QPoint& p, const QPoint& c) const {
    // Inverse of toClient, except for the pixel fraction cut off there.
    const double x = origin.x + scale * ((p.x() - c.x()) / pixelsPerMetreX / cosine);
    const double y = origin.y + scale * ((c.y() - p.y()) / pixelsPerMetreY / cosine);
    return GeoPos(Vector2D(x, y));
}
