/*
 * Converts between positions and client pixels by way of Mercator coordinates relative to the map
 * centre. The constructor fixes the pixel density of the screen, and each centre change refreshes
 * the origin and the cosine correction. Drawing positions and frozen copies share one projection
 * value built from the current state, while the way back from pixels undoes the same arithmetic.
 */
#include "PresLib/Mercator.h"

#include "PresLib/FrozenView.h"
#include "Utility/NumericHelpers.h"
#include "Vector2D/Mercator.h"
#include "platform/ScreenMetrics.h"

#include <QImage>

#include <cmath>

namespace {
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

double pixelsPerMetre(int pixels, int millimetres) {
    // 1920 pixels over 480 mm give 4000 pixels per metre. The result is kept off zero because
    // client2Geo divides by it.
    double ppm = pixels / PresLib::usableScreenMm(millimetres, pixels) * 1000.0;
    nudgeAwayFromZero(ppm);
    return ppm;
}
} // namespace

Mercator::Mercator(std::string registryKey, PresLibHost* kernel, int screenWidthMm, int screenHeightMm,
                   std::unique_ptr<TidalStreamManager> tidalStreams)
    : PresLib(std::move(registryKey), kernel, screenWidthMm, screenHeightMm, std::move(tidalStreams)) {
    const zelvo::platform::ScreenPixels pixels = zelvo::platform::primaryScreenPixels();
    pixelsPerMetreX = pixelsPerMetre(pixels.width, screenWidthMm);
    pixelsPerMetreY = pixelsPerMetre(pixels.height, screenHeightMm);
    origin = getMapCentre().getMercator();
}

QImage Mercator::createLogoBitmap() { return QImage(); }

MapObjectInfoNode Mercator::getMapObjectInfo(const GeoPos&) {
    return MapObjectInfoNode("Presentation Library", "Basic Mercator projection");
}

bool Mercator::setMapCentre(const GeoPos& centre) {
    const bool accepted = PresLib::setMapCentre(centre);
    // This runs even when the base dropped the centre: the refresh reads the centre the base
    // holds, so a refused one never reaches the projection.
    refreshProjection();
    return accepted;
}

void Mercator::refreshProjection() {
    const GeoPos held = getMapCentre();
    cosineFactor = std::cos(held.getLat() * kDegreesToRadians);
    nudgeAwayFromZero(cosineFactor);
    origin = held.getMercator();
}

// The projection of a Mercator view at one moment.
struct MercatorViewProjection {
    int cx;
    int cy;
    Vector2D origin;
    double x;
    double y;
    double factor;

    QPoint toClient(double latitude, double longitude) const {
        const Vector2D point = GeoPos(latitude, longitude).getMercator();
        // The cast cuts towards zero, so offsets of -0.9 and 0.9 both land on the centre pixel.
        // Client y grows downwards, hence the swapped subtraction for y.
        return QPoint(cx + static_cast<int>((point.x - origin.x) * x * factor),
                      cy + static_cast<int>((origin.y - point.y) * y * factor));
    }
};

MercatorViewProjection Mercator::projection() const {
    const RECT r = getClientRECT();
    // The cosine undoes Mercator's stretching at the centre's latitude. At latitude 60 a true 1000
    // m spans about 2000 projected metres; with 4000 pixels per metre and scale 10000 that is 2000
    // * 4000 * 0.5 / 10000 = 400 pixels.
    return MercatorViewProjection{(r.left + r.right) / 2, (r.top + r.bottom) / 2, origin, pixelsPerMetreX,
                                  pixelsPerMetreY, cosineFactor * (1.0 / getMapScale())};
}

QPoint Mercator::latLon2Client(double latitude, double longitude) const {
    return projection().toClient(latitude, longitude);
}

std::unique_ptr<PlotView> Mercator::frozenCopy() const {
    return std::make_unique<FrozenView<MercatorViewProjection>>(projection(), getClientRect());
}

GeoPos Mercator::client2Geo(const QPoint& p) const {
    const RECT r = getClientRECT();
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    const double scale = getMapScale();
    // The centre is halved in integers exactly as in projection(), so both directions agree on the
    // centre pixel.
    const double x = origin.x + scale * ((p.x() - cx) / pixelsPerMetreX / cosineFactor);
    const double y = origin.y + scale * ((cy - p.y()) / pixelsPerMetreY / cosineFactor);
    return GeoPos(Vector2D(x, y));
}
