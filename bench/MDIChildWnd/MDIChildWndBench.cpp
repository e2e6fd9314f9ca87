// Speeds of the chart window at 1920 x 1080 on a Mercator view, with the own
// ship, 200 targets and a shown user map of 10,000 points and 100 lines of
// 1,000 points: a frame while the chart is clean, a full rebuild with the user
// map painted in, and projection round trips (client pixel to position and back).
//
// Everything lives in a temporary folder (settings store, program folder, base
// folder of the maps) that is removed at exit.
#include "AISReceiver/ArpaTarget.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/ChartKernel.h"
#include "MDIChildWnd/ChartLayers.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/Mercator.h"
#include "Registry/SettingsPaths.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "platform/ScreenMetrics.h"
#include "support/BenchEnv.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class Target : public ArpaTarget {
public:
    Target(std::int32_t id, const GeoPos& at, double course) : ArpaTarget(id, nullptr) {
        position.set(at);
        courseOverGround.set(course);
        speedOverGround = 8.0;
        createSymbol(StaticMovingObjectSettings::getInstance()->getArpaTargetSettings());
    }
};

class BenchKernel : public ChartWindowHost {
public:
    const MovingObject* getOwnVessel() const override { return vessel; }
    void mapScaleChanged(double) override {}
    bool isScreenPtBehindAWindow(const QPoint&) const override { return false; }
    COLORREF getChartWindowBkColor() const override { return RGB(200, 220, 240); }
    int getActiveGPSPosType() const override { return 2; }
    void setActiveGPSPosition(const GeoPos&) override {}
    DestinationMarker* getDestinationMarker(int) override { return nullptr; }
    ArpaTarget* findNearestArpaTarget(const GeoPos&) override { return nullptr; }

    Vessel* vessel = nullptr;
};

// The layers the benchmark stands in for: the own ship and the targets, each
// drawn with its own painter as the layers are.
class ShipLayer : public ChartLayer {
public:
    explicit ShipLayer(Vessel& vessel) : vessel(vessel) {}
    void paint(QImage& target, MCW& window) override {
        QPainter painter(&target);
        vessel.paint(painter, *window.getPresLib());
    }

private:
    Vessel& vessel;
};

class TargetLayer : public ChartLayer {
public:
    explicit TargetLayer(std::vector<std::unique_ptr<Target>>& targets) : targets(targets) {}
    void paint(QImage& image, MCW& window) override {
        QPainter painter(&image);
        for (const auto& target : targets) target->paint(painter, *window.getPresLib());
    }

private:
    std::vector<std::unique_ptr<Target>>& targets;
};

void fillUserMap(const std::string& map) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(56.90, 57.10);
    std::uniform_real_distribution<double> lon(11.80, 12.20);
    for (int i = 0; i < 10000; ++i) {
        FastPoint p;
        p.setPosition(GeoPos(lat(random), lon(random)));
        p.attributes.symbolActive = i % 3 != 2;
        p.attributes.symbol = static_cast<std::uint8_t>(random() % 256);
        p.attributes.textActive = i % 3 == 1;
        p.setText("Garn " + std::to_string(i));
        p.attributes.depthActive = i % 3 == 2;
        p.attributes.depth = 5.0 + i % 40;
        if (!FastPlotDB::addFastPoint(map, p)) std::abort();
    }
    std::normal_distribution<double> step(0.0, 0.0004);
    for (int i = 0; i < 100; ++i) {
        double a = lat(random);
        double o = lon(random);
        FastLine line;
        for (int k = 0; k < 1000; ++k) {
            a += step(random);
            o += step(random);
            line.appendPoint(GeoPos(a, o));
        }
        if (!FastPlotDB::addFastLine(map, line)) std::abort();
    }
}

// The window, its kernel and what it shows; made once.
struct Session {
    Session() {
        const fs::path& root = zelvo::bench::benchFolder();
        zelvo::bench::startOffscreenApplication("MDIChildWndBench", true);
        setFastPlotPath((root / "Plot").string() + "/");
        FastPlotDB::getInstance();
        UserPlotSettings::getInstance();
        const std::string map = FastPlotDB::createNewMap("Bench", 0);
        fillUserMap(map);
        FastPlotDB::setShowMaps({map});
        FastPlotDB::setActiveMap(map);

        vessel = std::make_unique<Vessel>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        vessel->createSymbol(StaticMovingObjectSettings::getInstance()->getOwnShipSettings());
        vessel->notifyPosition(GeoPos(57.0, 12.0));
        kernel.vessel = vessel.get();
        std::mt19937 random(11);
        std::uniform_real_distribution<double> lat(56.92, 57.08);
        std::uniform_real_distribution<double> lon(11.75, 12.25);
        for (int i = 0; i < 200; ++i)
            targets.push_back(std::make_unique<Target>(219000000 + i, GeoPos(lat(random), lon(random)), i * 1.8));

        window = std::make_unique<MCW>(kKey);
        window->setKernal(ChartKernel{&kernel, nullptr, nullptr});
        auto library = std::make_unique<Mercator>(kKey, &kernel, 520, 320);
        library->setMapScaleAndCentre(50000.0, GeoPos(57.0, 12.0));
        window->setPresLib(std::move(library));
        window->getLayers().set(ChartLayerSlot::Vessels, std::make_unique<ShipLayer>(*vessel));
        window->getLayers().set(ChartLayerSlot::ArpaTargets, std::make_unique<TargetLayer>(targets));
        window->resize(kWidth, kHeight);
        window->show();
    }

    // One paint of the window, as the screen would get it.
    void paint() { window->render(&screen); }

    zelvo::platform::ScopedScreenPixelsOverride pixels{kWidth, kHeight};
    BenchKernel kernel;
    std::unique_ptr<Vessel> vessel;
    std::vector<std::unique_ptr<Target>> targets;
    std::unique_ptr<MCW> window;
    QImage screen{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
};

Session& session() {
    static Session* made = new Session;
    return *made;
}

// A frame while the chart is clean: the chart copied, the ship and the
// targets drawn, the result shown.
void BM_FrameChartClean(benchmark::State& state) {
    Session& s = session();
    s.paint();
    while (s.window->singleStep()) {
    }
    for (auto _ : state) s.paint();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameChartClean)->Unit(benchmark::kMillisecond);

// The chart rebuilt and the user map painted into it (one step), then shown.
void BM_FullRebuildWithUserMap(benchmark::State& state) {
    Session& s = session();
    for (auto _ : state) {
        s.window->forceRepaintOfAllObjects();
        s.paint();
        while (s.window->singleStep()) {
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRebuildWithUserMap)->Unit(benchmark::kMillisecond);

// The window's own share of a rebuild: the chart drawn again and shown, the
// user map left queued.
void BM_FullRebuildWithoutUserMap(benchmark::State& state) {
    Session& s = session();
    for (auto _ : state) {
        s.window->forceRepaintOfAllObjects();
        s.paint();
    }
    while (s.window->singleStep()) {
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRebuildWithoutUserMap)->Unit(benchmark::kMillisecond);

// One user map of 10,000 points and 100 lines of 1,000 points painted into
// the chart image: one single step's work.
void BM_PaintNextFastMap(benchmark::State& state) {
    Session& s = session();
    for (auto _ : state) {
        state.PauseTiming();
        s.window->repaintChartBitmap();
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.window->paintNextFastMap());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintNextFastMap)->Unit(benchmark::kMillisecond);

// A client pixel to its position and back through the window.
void BM_ProjectionRoundTrip(benchmark::State& state) {
    Session& s = session();
    const MCW& window = *s.window;
    int x = 0;
    for (auto _ : state) {
        const QPoint p((x * 37) % kWidth, (x * 17) % kHeight);
        ++x;
        benchmark::DoNotOptimize(window.geo2Client(window.client2Geo(p)));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProjectionRoundTrip);

} // namespace
