#pragma once
// The terrain views' projection at one centre, scale and client rectangle: a
// plain spherical Mercator, true at the centre latitude, north up. A value:
// the view makes one for each question, and a copy of it drawn from on
// another thread keeps placing positions as the view did then.
#include "Vector2D/GeoPos.h"
#include "platform/WinTypes.h"

#include <QPoint>

#include <numbers>

class TerrainProjection {
public:
    static constexpr double EarthRadius = 6378388.0;

    // The cosine is the one the view keeps for its centre latitude.
    TerrainProjection(const RECT& clientRect, const GeoPos& centre, double scale, double pixelsPerMetreX,
                      double pixelsPerMetreY, double cosine);

    QPoint toClient(double latitude, double longitude) const;
    GeoPos toGeo(const QPoint& clientPoint) const;

    // The Mercator ordinate of a latitude in degrees, on the unit sphere.
    static double mercatorY(double latitudeDegrees);

private:
    static constexpr double Degree = std::numbers::pi / 180.0;

    int cx;
    int cy;
    double centreLatitude;
    double centreLongitude;
    double centreY;
    double scale;
    double pixelsPerMetreX;
    double pixelsPerMetreY;
    double cosine;
};
