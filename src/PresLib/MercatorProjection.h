#pragma once
// A plain Mercator projection of the sphere about a centre, north up, at a
// scale on a screen of known pixels per metre. Chart-engine libraries fall
// back on it when their engine could not be set up, so the user plots and
// tools still line up on the empty chart.
#include "Vector2D/GeoPos.h"
#include "Vector2D/Vector2D.h"

#include <QPoint>

class MercatorProjection {
public:
    void set(const GeoPos& centre, double scale, double pixelsPerMetreX, double pixelsPerMetreY);
    // Client points about the client centre.
    QPoint toClient(double latitude, double longitude, const QPoint& clientCentre) const;
    GeoPos toGeo(const QPoint& clientPoint, const QPoint& clientCentre) const;

private:
    Vector2D origin;
    double cosine = 1.0;
    double scale = 1.0;
    double pixelsPerMetreX = 1.0;
    double pixelsPerMetreY = 1.0;
};

// The projection about one client centre.
struct CentredMercatorProjection {
    MercatorProjection projection;
    QPoint clientCentre;

    QPoint toClient(double latitude, double longitude) const {
        return projection.toClient(latitude, longitude, clientCentre);
    }
    GeoPos toGeo(const QPoint& clientPoint) const { return projection.toGeo(clientPoint, clientCentre); }
};
