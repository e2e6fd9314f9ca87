#pragma once
// Shared pieces of the presentation-library and chart-window tests: a ship the
// test places by hand, a kernel that records what the library tells it, a
// window that counts repaint requests, and a fixed screen.
#include "PresLib/Mercator.h"
#include "PresLib/PresLibHost.h"
#include "Vessel/MovingObject.h"
#include "platform/ScreenMetrics.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <vector>

namespace preslibtest {

inline constexpr char kMapViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";
// 1920 x 1080 pixels on 520 x 320 mm.
inline constexpr int kScreenWidthPixels = 1920;
inline constexpr int kScreenHeightPixels = 1080;
inline constexpr int kScreenWidthMm = 520;
inline constexpr int kScreenHeightMm = 320;

class TestShip : public MovingObject {
public:
    explicit TestShip(const GeoPos& p = GeoPos(56.7125, 8.2152)) : MovingObject(KindOwnVessel, p, 0.0, 0.0, 0.0) {}
    Polygon2D getSymbolOutline() const override { return outline(); }
    Polygon2D getHullOutline() const override { return outline(); }
    void place(const GeoPos& p) { position.set(p); }

private:
    static Polygon2D outline() {
        Polygon2D p;
        p.addPoint(1.0, 0.0);
        p.addPoint(-1.0, 0.5);
        p.addPoint(-1.0, -0.5);
        return p;
    }
};

class RecordingHost : public PresLibHost {
public:
    const MovingObject* getOwnVessel() const override { return vessel; }
    void mapScaleChanged(double scale) override { scaleChanges.push_back(scale); }
    bool isScreenPtBehindAWindow(const QPoint& p) const override { return behindWindow && behindWindow(p); }

    const MovingObject* vessel = nullptr;
    std::vector<double> scaleChanges;
    std::function<bool(const QPoint&)> behindWindow;
};

class CountingWindow : public PresLibWindow {
public:
    void forceRepaintOfAllObjects() override { ++repaints; }
    QPoint clientToScreen(const QPoint& p) const override { return p + screenOffset; }

    int repaints = 0;
    QPoint screenOffset{100, 50};
};

// A Mercator view on the fixed screen, client area width x height, with the
// host and window attached.
struct MercatorFixture {
    explicit MercatorFixture(int width = 1000, int height = 800)
        : screen(kScreenWidthPixels, kScreenHeightPixels),
          library(std::make_unique<Mercator>(kMapViewKey, &host, kScreenWidthMm, kScreenHeightMm)) {
        library->setChartWindow(&window);
        library->setClientRect(RECT{0, 0, width, height});
    }

    zelvo::platform::ScopedScreenPixelsOverride screen;
    RecordingHost host;
    CountingWindow window;
    std::unique_ptr<Mercator> library;
};

} // namespace preslibtest
