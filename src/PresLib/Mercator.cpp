#include "PresLib/Mercator.h"

#include "Utility/NumericHelpers.h"
#include "Vector2D/Mercator.h"
#include "platform/ScreenMetrics.h"

#include <QImage>

#include <cmath>

namespace {
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

double pixelsPerMetre(int pixels, int millimetres) {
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
    refreshProjection();
    return accepted;
}

void Mercator::refreshProjection() {
    const GeoPos held = getMapCentre();
    cosineFactor = std::cos(held.getLat() * kDegreesToRadians);
    nudgeAwayFromZero(cosineFactor);
    origin = held.getMercator();
}

namespace {

// The projection of a Mercator view at one moment.
class FrozenMercator : public PlotView {
public:
    FrozenMercator(const QRect& rect, const RECT& r, const Vector2D& centre, double perMetreX, double perMetreY,
                   double scaleFactor)
        : clientRect(rect), cx((r.left + r.right) / 2), cy((r.top + r.bottom) / 2), origin(centre), x(perMetreX),
          y(perMetreY), factor(scaleFactor) {}
    QPoint geo2Client(const GeoPos& position) const override {
        return project(position, cx, cy, origin, x, y, factor);
    }
    QRect getClientRect() const override { return clientRect; }
    bool intersectsView(const GeoPosRect&) const override { return true; }
    std::unique_ptr<PlotView> frozenCopy() const override { return std::make_unique<FrozenMercator>(*this); }

    static QPoint project(const GeoPos& position, int cx, int cy, const Vector2D& origin, double x, double y,
                          double factor) {
        const Vector2D& point = position.getMercator();
        return QPoint(cx + static_cast<int>((point.x - origin.x) * x * factor),
                      cy + static_cast<int>((origin.y - point.y) * y * factor));
    }

private:
    QRect clientRect;
    int cx;
    int cy;
    Vector2D origin;
    double x;
    double y;
    double factor;
};

} // namespace

QPoint Mercator::latLon2Client(double latitude, double longitude) const {
    const RECT r = getClientRECT();
    const double factor = cosineFactor * (1.0 / getMapScale());
    return FrozenMercator::project(GeoPos(latitude, longitude), (r.left + r.right) / 2, (r.top + r.bottom) / 2, origin,
                                   pixelsPerMetreX, pixelsPerMetreY, factor);
}

std::unique_ptr<PlotView> Mercator::frozenCopy() const {
    const double factor = cosineFactor * (1.0 / getMapScale());
    return std::make_unique<FrozenMercator>(getClientRect(), getClientRECT(), origin, pixelsPerMetreX, pixelsPerMetreY,
                                            factor);
}

GeoPos Mercator::client2Geo(const QPoint& p) const {
    const RECT r = getClientRECT();
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    const double scale = getMapScale();
    const double x = origin.x + scale * ((p.x() - cx) / pixelsPerMetreX / cosineFactor);
    const double y = origin.y + scale * ((cy - p.y()) / pixelsPerMetreY / cosineFactor);
    return GeoPos(Vector2D(x, y));
}
