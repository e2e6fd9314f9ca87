// Fixes per second through the own vessel's position filter, and the chart
// drawing of the own vessel's symbol with its trail.
#include "KernalSettings/KernalSettings.h"
#include "Vessel/ChartView.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "support/BenchEnv.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// The benchmark keeps its settings store and program folder in a temporary
// folder of its own, never the user's.
const bool isolated = !zelvo::bench::benchFolder().empty();

// A chart of 10 m a pixel around a position, north up.
class FlatView : public ChartView {
public:
    explicit FlatView(const GeoPos& c) : centre(c) {}
    QPoint geo2Client(const GeoPos& p) const override {
        // A degree of latitude counts as 111111.12 m and one of longitude as 0.55 of that. The
        // casts cut fractions off: 0.001 degrees north of the centre gives 300 - 11.11, so y is
        // 288.
        const double metres = 60.0 * 1851.852;
        return QPoint(static_cast<int>(400 + (p.getLon() - centre.getLon()) * metres * 0.55 / 10.0),
                      static_cast<int>(300 - (p.getLat() - centre.getLat()) * metres / 10.0));
    }
    // Inverse of geo2Client with the same factors, so a change to one must be made in both. A
    // round trip can still be off by part of a pixel, as geo2Client cuts to whole pixels.
    GeoPos client2Geo(const QPoint& c) const override {
        const double metres = 60.0 * 1851.852;
        return GeoPos(centre.getLat() - (c.y() - 300) * 10.0 / metres,
                      centre.getLon() + (c.x() - 400) * 10.0 / (metres * 0.55));
    }
    QRect getClientRect() const override { return QRect(0, 0, 800, 600); }
    // Nothing is ever reported as outside the view, so a paint that asks cannot skip a part on
    // that ground.
    bool intersectsView(const GeoPosRect&) const override { return true; }
    double getUpDir() const override { return 0.0; }
    double getMetresPerPixel() const override { return 10.0; }
    const MovingObject* getKernelVessel() const override { return nullptr; }

private:
    GeoPos centre;
};

void BM_PositionFilter(benchmark::State& state) {
    KernalSettings::getInstance()->setPositionFilterDistance(static_cast<int>(state.range(0)));
    Vessel vessel(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    double lat = 56.0;
    for (auto _ : state) {
        // About 1.1 m further north each time, so the filter never gets the same fix twice.
        lat += 0.00001;
        benchmark::DoNotOptimize(vessel.filterPosition(GeoPos(lat, 8.0)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PositionFilter)->Arg(10)->Arg(100);

void BM_PaintOwnShip(benchmark::State& state) {
    KernalSettings::getInstance()->setOwnShipBlinkStatus(false);
    Vessel vessel(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A copy, so the symbol type set for this run stays out of the shared settings.
    MovingObjectSettings settings = StaticMovingObjectSettings::getInstance()->getOwnShipSettings();
    settings.symbolType = static_cast<int>(state.range(0));
    vessel.createSymbol(settings);
    for (int i = 0; i < 20; ++i) {
        // Each round moves on from the last known position before a trail point is added.
        vessel.notifyPosition(vessel.getOwnPosition().lastKnown().rhumbDestination(10.0, 0.01));
        vessel.addPastHistoryPoint();
    }
    // Made after the moves, so the vessel's last known position falls on pixel (400, 300).
    const FlatView view(vessel.getOwnPosition().lastKnown());
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The painter is made and ended within each pass, so its cost is part of the time.
        QPainter painter(&image);
        vessel.paint(painter, view);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintOwnShip)->Arg(0)->Arg(1)->Arg(2);

} // namespace
