#pragma once
// Pieces the chart-extras tests share: a depth database in a fresh folder, a
// Mercator view that turns with the up direction (a head-up chart), and pixel
// helpers.
#include "ChartWindowFixture.h"
#include "DepthDB/DepthDB.h"
#include "Registry/SettingsPaths.h"
#include "support/TestEnv.h"

#include <QColor>
#include <QImage>

#include <cmath>
#include <numbers>
#include <vector>

namespace chartextras {

// Starts the depth database in a fresh folder with the soundings.
inline void startDepthDB(const std::vector<DepthRecord>& soundings) {
    setDepthPath(zelvo::test::freshDir("depths").string() + "/");
    DepthDB* database = DepthDB::getInstance();
    if (!soundings.empty()) {
        ASSERT_TRUE(database->addDepths(soundings));
    }
}

// A Mercator view whose picture turns about the client centre with the up
// direction, as a chart engine that rotates draws it.
class TurningMercator : public Mercator {
public:
    explicit TurningMercator(PresLibHost* host, std::unique_ptr<TidalStreamManager> tidalStreams = nullptr)
        : Mercator(preslibtest::kMapViewKey, host, preslibtest::kScreenWidthMm, preslibtest::kScreenHeightMm,
                   std::move(tidalStreams)) {}
    bool isPresentationModeSupported(int mode) const override { return mode == 0 || mode == 1; }

    QPoint latLon2Client(double latitude, double longitude) const override {
        const QPointF c = centre();
        const QPointF p = QPointF(Mercator::latLon2Client(latitude, longitude)) - c;
        return (turned(p, -getUpDir()) + c).toPoint();
    }
    GeoPos client2Geo(const QPoint& clientPoint) const override {
        const QPointF c = centre();
        return Mercator::client2Geo((turned(QPointF(clientPoint) - c, getUpDir()) + c).toPoint());
    }

private:
    QPointF centre() const {
        const RECT r = getClientRECT();
        return QPointF((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Clockwise on the screen by the angle in degrees.
    static QPointF turned(const QPointF& p, double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        return QPointF(p.x() * std::cos(a) - p.y() * std::sin(a), p.x() * std::sin(a) + p.y() * std::cos(a));
    }
};

inline bool sameColour(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of the rectangle (clipped to the image) whose colour is not `colour`.
inline int pixelsOtherThan(const QImage& image, const QRect& rect, const QColor& colour) {
    int count = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!sameColour(image.pixelColor(x, y), colour)) ++count;
    return count;
}

// Pixels of the rectangle (clipped to the image) of the colour.
inline int pixelsOf(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 2) {
    int count = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (sameColour(image.pixelColor(x, y), colour, tolerance)) ++count;
    return count;
}

} // namespace chartextras
