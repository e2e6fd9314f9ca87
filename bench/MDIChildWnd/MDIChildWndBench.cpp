// Speeds of the chart window at 1920 x 1080 on a Mercator view, with the own
// ship, 200 targets and a shown user map of 10,000 points and 100 lines of
// 1,000 points: a frame while the chart is clean, a full rebuild with the user
// map painted in, and projection round trips (client pixel to position and back);
// the navigation layers with everything they can show at once (hover label,
// labelled grid, EBL/VRM and two rulers on the great circle, the safety
// picture, 50 light sectors), and a great-circle ruler following the pointer.
//
// Everything lives in a temporary folder (settings store, program folder, base
// folder of the maps) that is removed at exit.
#include "AISReceiver/ArpaTarget.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/GlyphSprites.h"
#include "FastPlot/PlotTextLayouts.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "BenchChartHost.h"
#include "MDIChildWnd/ChartKernel.h"
#include "MDIChildWnd/ChartLayers.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/RubberRuler.h"
#include "PresLib/Mercator.h"
#include "Registry/SettingsPaths.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "platform/ScreenMetrics.h"
#include "support/BenchEnv.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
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

// What the layers draw of the kernel: the ship and the targets; the grid
// only while the layers are timed with everything on.
class BenchLayerSource : public ChartLayerSource {
public:
    Vessel* getVessel() override { return vessel; }
    bool getArpaTargets(std::vector<ArpaTarget*>& list) override {
        list.clear();
        for (const auto& t : *targets) list.push_back(t.get());
        return true;
    }
    ArpaCursor* getArpaCursor() override { return nullptr; }
    SARPattern* getActiveSARPattern() override { return nullptr; }
    void paintActiveTracks(QPainter&, const PresLib&) override {}
    bool getShowGridLines() const override { return everything; }
    bool getShowGridValues() const override { return everything; }
    UserLineAttributes getGridLineAttributes() const override {
        return UserLineAttributes(0, UserLineAttributes::Thin, ColorRGBA(60, 60, 60));
    }
    COLORREF getGridValueColor() const override { return RGB(0, 0, 128); }
    LogFont getGridValueFont() const override {
        LogFont font;
        font.lfHeight = -14;
        std::strcpy(font.lfFaceName, "Arial");
        return font;
    }
    bool getShowUserMapProgress() const override { return false; }

    Vessel* vessel = nullptr;
    std::vector<std::unique_ptr<Target>>* targets = nullptr;
    bool everything = false;
};

// A Mercator view that finds 50 sectored lights round the ship while the
// layers are timed with everything on.
class LightsLibrary : public Mercator {
public:
    using Mercator::Mercator;
    void getLightSectors(std::vector<LightSector>& out) override {
        out.clear();
        if (!lights) return;
        const GeoPos ship(57.0, 12.0);
        for (int i = 0; i < 50; ++i) {
            // Each light sees the ship inside its sector and range.
            const double bearing = i * 7.2;
            const GeoPos light = ship.greatCircleDestination(bearing, 0.5 + 0.05 * i);
            const double back = std::fmod(bearing + 180.0, 360.0);
            out.push_back(LightSector{light, back - 20.0, back + 20.0, 6.0, 1 + i % 4});
        }
    }
    bool lights = false;
};

void fillUserMap(const std::string& map) {
    // Filled as an import fills a map: one sync per file, at the end.
    SyncBatch batch;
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
        kernel.ownVessel = vessel.get();
        std::mt19937 random(11);
        std::uniform_real_distribution<double> lat(56.92, 57.08);
        std::uniform_real_distribution<double> lon(11.75, 12.25);
        for (int i = 0; i < 200; ++i)
            targets.push_back(std::make_unique<Target>(219000000 + i, GeoPos(lat(random), lon(random)), i * 1.8));

        window = std::make_unique<MCW>(kKey);
        layers.vessel = vessel.get();
        layers.targets = &targets;
        window->setKernal(ChartKernel{&kernel, nullptr, nullptr, &layers});
        window->setCursorPositionSource([this] { return cursor; });
        auto library = std::make_unique<LightsLibrary>(kKey, &kernel, 520, 320);
        library->setMapScaleAndCentre(50000.0, GeoPos(57.0, 12.0));
        lights = library.get();
        window->setPresLib(std::move(library));
        window->resize(kWidth, kHeight);
        window->show();
    }

    // One paint of the window, as the screen would get it.
    void paint() { window->render(&screen); }

    zelvo::platform::ScopedScreenPixelsOverride pixels{kWidth, kHeight};
    BenchChartHost kernel;
    BenchLayerSource layers;
    LightsLibrary* lights = nullptr;
    QPoint cursor{1400, 300};
    std::unique_ptr<Vessel> vessel;
    std::vector<std::unique_ptr<Target>> targets;
    std::unique_ptr<MCW> window;
    QImage screen{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
};

// Two rulers on the great circle across the chart, and the layers with
// everything on; the chart rebuilt so the lights are found.
struct EverythingShown {
    explicit EverythingShown(Session& s) {
        KernalSettings* settings = KernalSettings::getInstance();
        settings->setMapCursorLineType(2);
        settings->setEblVrmGreatCircleMode(true);
        settings->setRubberRuler1GCMode(true);
        settings->setRubberRuler2GCMode(true);
        settings->setSafetyDepthShowDangerObjects(true);
        settings->setSafetyDepthShowDangerSectors(true);
        settings->setSafetyDepthShowGuardZone(true);
        settings->setShowLightSectors(true);
        s.layers.everything = true;
        s.lights->lights = true;
        SafetyNavInfo info;
        info.origin = GeoPos(57.0, 12.0);
        info.course = 30.0;
        info.range = 1.5;
        for (int i = 0; i < 20; ++i) info.dangerObjects.push_back(info.origin.rhumbDestination(i * 18.0, 0.8));
        info.dangerSectors.addSector(10.0, 60.0);
        info.dangerSectors.addSector(200.0, 320.0);
        s.window->setSafetyNavInfo(info);
        for (auto* ruler : {&first, &second}) {
            *ruler = std::make_unique<RubberRuler>(s.window.get(), ruler == &first ? 0 : 1);
            const int y = ruler == &first ? 200 : 900;
            (*ruler)->leftButtonUp(QPoint(100, y));
            (*ruler)->leftButtonUp(QPoint(1800, y + 50));
        }
        s.window->mouseHover(s.window->geo2Client(s.targets[0]->getPosition()) + QPoint(3, 3));
        s.window->forceRepaintOfAllObjects();
        s.paint();
        while (s.window->singleStep()) {
        }
    }
    std::unique_ptr<RubberRuler> first;
    std::unique_ptr<RubberRuler> second;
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
    state.counters["glyph_pictures"] = static_cast<double>(GlyphSprites::kept());
}
BENCHMARK(BM_PaintNextFastMap)->Unit(benchmark::kMillisecond);

// The same with nothing kept from earlier paints (text layouts, glyph
// pictures): the first paint of a map after the program starts.
void BM_PaintNextFastMapFirstTime(benchmark::State& state) {
    Session& s = session();
    for (auto _ : state) {
        state.PauseTiming();
        s.window->repaintChartBitmap();
        PlotTextLayouts::forget();
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.window->paintNextFastMap());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintNextFastMapFirstTime)->Unit(benchmark::kMillisecond);

// The navigation layers alone, everything on, into a 1920 x 1080 picture.
void BM_DynamicLayersEverythingOn(benchmark::State& state) {
    Session& s = session();
    EverythingShown shown(s);
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    for (auto _ : state)
        s.window->getLayers().paint(ChartLayerSlot::LightSectors, ChartLayerSlot::SafetyNavInfo, picture, *s.window);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DynamicLayersEverythingOn)->Unit(benchmark::kMillisecond);

// One of those layers alone (the argument is its slot), to see where the time
// of the whole goes.
void BM_DynamicLayerAlone(benchmark::State& state) {
    Session& s = session();
    EverythingShown shown(s);
    const auto slot = static_cast<ChartLayerSlot>(state.range(0));
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    for (auto _ : state) s.window->getLayers().paint(slot, slot, picture, *s.window);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DynamicLayerAlone)
    ->DenseRange(static_cast<int>(ChartLayerSlot::LightSectors), static_cast<int>(ChartLayerSlot::SafetyNavInfo))
    ->Unit(benchmark::kMicrosecond);


// A great-circle ruler whose end follows the pointer: one move recalculates
// the line and tells the panel.
void BM_GreatCircleRulerPointerMove(benchmark::State& state) {
    Session& s = session();
    KernalSettings::getInstance()->setRubberRuler1GCMode(true);
    RubberRuler ruler(s.window.get(), 0);
    ruler.leftButtonUp(QPoint(100, 100));
    int x = 0;
    for (auto _ : state) {
        ruler.mouseMove(QPoint(1000 + (x * 37) % 900, 500 + (x * 17) % 500));
        ++x;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GreatCircleRulerPointerMove)->Unit(benchmark::kMicrosecond);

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
