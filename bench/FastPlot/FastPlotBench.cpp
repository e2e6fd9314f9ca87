// Speeds of the user-map store on one map: adding one point as a user edit (on
// the disk when the store returns), adding 100,000 points one by one inside one
// sync batch and in batches of 4,096, reading them back, adding 1,000 lines of 1,000 points, reading
// 300, 1,000 and 3,000 such lines back by id beside a plain read of the file, and
// painting a map of 10,000 points and 100 lines into a 1920 x 1080 chart picture;
// an expanding-square search route of 100 loops (400 legs) with every decoration
// drawn afresh, as when the chart window changes size (the route's pictures
// and, to compare, the route drawn straight into the chart picture; square to
// the screen and turned 30 degrees);
// the tracks of 1,000 targets: a round of points appended, and their end at the
// close one by one and together.
//
// Everything lives in a temporary folder (settings store, program folder, base
// folder of the maps) that is removed at exit.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPlotFile.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/RouteDrawing.h"
#include "FastPlot/RoutePicture.h"
#include "FastPlot/UserPlotSettings.h"
#include "Registry/SettingsPaths.h"
#include "platform/Clock.h"
#include "support/BenchEnv.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The temporary world and the GUI application the painting needs; made once.
void setUpEnvironment() {
    static bool made = false;
    if (made) return;
    made = true;
    const fs::path& root = zelvo::bench::benchFolder();
    zelvo::bench::startOffscreenApplication("FastPlotBench", false);
    setFastPlotPath((root / "Plot").string() + "/");
    FastPlotDB::getInstance();
    UserPlotSettings::getInstance();
}

// A chart of the Kattegat: 1920 x 1080 pixels over 4 x 2.25 degrees.
class BenchView : public PlotView {
public:
    QPoint geo2Client(const GeoPos& p) const override {
        return QPoint(static_cast<int>((p.getLon() - west) * scale), static_cast<int>((north - p.getLat()) * scale));
    }
    QRect getClientRect() const override { return QRect(0, 0, 1920, 1080); }
    bool intersectsView(const GeoPosRect& r) const override {
        return r.getTopLeft().getLon() <= west + 4.0 && r.getBottomRight().getLon() >= west &&
               r.getBottomRight().getLat() <= north && r.getTopLeft().getLat() >= north - 2.25;
    }

private:
    double west = 9.0;
    double north = 58.0;
    double scale = 480.0;
};

FastPoint randomPoint(std::mt19937& random) {
    std::uniform_real_distribution<double> lat(55.75, 58.0);
    std::uniform_real_distribution<double> lon(9.0, 13.0);
    FastPoint p;
    p.setPosition(GeoPos(lat(random), lon(random)));
    const int kind = static_cast<int>(random() % 3);
    p.attributes.symbolActive = kind != 2;
    p.attributes.symbol = static_cast<std::uint8_t>(random() % 256);
    p.attributes.textActive = kind == 1;
    p.setText("Garn " + std::to_string(random() % 1000));
    p.attributes.depthActive = kind == 2;
    p.attributes.depth = 5.0 + (random() % 400) / 10.0;
    return p;
}

// A track-like line wandering across the chart.
FastLine randomLine(std::mt19937& random, int points) {
    std::normal_distribution<double> step(0.0, 0.002);
    double lat = 55.9 + (random() % 1000) / 1000.0 * 2.0;
    double lon = 9.1 + (random() % 1000) / 1000.0 * 3.8;
    FastLine line;
    for (int i = 0; i < points; ++i) {
        lat = std::clamp(lat + step(random), 55.76, 57.99);
        lon = std::clamp(lon + step(random) + 0.0005, 9.01, 12.99);
        FastLinePointData p(GeoPos(lat, lon));
        p.setDepth(10.0 + i % 30);
        line.appendPointData(p);
    }
    return line;
}

std::string freshMap(const char* name) {
    FastPlotDB::deleteMap(name);
    return FastPlotDB::createNewMap(name, 0);
}

// Filled as an import fills a map: one sync per file, at the end.
void fillPoints(const std::string& map, int count, unsigned seed) {
    SyncBatch batch;
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        FastPoint p = randomPoint(random);
        if (!FastPlotDB::addFastPoint(map, p)) std::abort();
    }
}

void fillLines(const std::string& map, int count, int points, unsigned seed) {
    SyncBatch batch;
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        FastLine line = randomLine(random, points);
        if (!FastPlotDB::addFastLine(map, line)) std::abort();
    }
}

// ---- points ------------------------------------------------------------------------

void BM_AddPoints(benchmark::State& state) {
    setUpEnvironment();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string map = freshMap("AddPoints");
        state.ResumeTiming();
        fillPoints(map, count, 1);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddPoints)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One point placed by the navigator: written and synced to the disk before the
// store answers, in a map of 10,000 points.
void BM_AddOnePointDurably(benchmark::State& state) {
    setUpEnvironment();
    const std::string map = freshMap("AddOnePoint");
    fillPoints(map, 10000, 8);
    std::mt19937 random(9);
    for (auto _ : state) {
        FastPoint p = randomPoint(random);
        if (!FastPlotDB::addFastPoint(map, p)) std::abort();
    }
}
BENCHMARK(BM_AddOnePointDurably)->Unit(benchmark::kMillisecond)->Iterations(200);

// The batch form the importers use: 4096 points per open of the file.
void BM_AddPointsInBatches(benchmark::State& state) {
    setUpEnvironment();
    const int count = static_cast<int>(state.range(0));
    std::mt19937 random(1);
    std::vector<FastPoint> points;
    for (int i = 0; i < count; ++i) points.push_back(randomPoint(random));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string map = freshMap("AddPointsInBatches");
        state.ResumeTiming();
        for (int first = 0; first < count; first += 4096) {
            std::vector<FastPoint> batch(points.begin() + first, points.begin() + std::min(count, first + 4096));
            if (!FastPlotDB::addFastPoints(map, batch)) std::abort();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddPointsInBatches)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading every point back: one pass over the map's points.
void BM_ReadAllPoints(benchmark::State& state) {
    setUpEnvironment();
    const int count = static_cast<int>(state.range(0));
    const std::string map = freshMap("ReadPoints");
    fillPoints(map, count, 2);
    const BenchView view;
    for (auto _ : state) {
        std::int32_t id = -1;
        int distance = 0;
        FastPlotDB::findNearestFastPoint(map, QPoint(960, 540), view, id, distance, UPT_ALL);
        benchmark::DoNotOptimize(id);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReadAllPoints)->Arg(100000)->Unit(benchmark::kMillisecond);

// One point by its id: the scan up to the last record of the file.
void BM_GetLastPoint(benchmark::State& state) {
    setUpEnvironment();
    const int count = static_cast<int>(state.range(0));
    const std::string map = freshMap("LastPoint");
    fillPoints(map, count, 3);
    for (auto _ : state) {
        auto point = FastPlotDB::getFastPoint(map, count - 1);
        if (!point) std::abort();
        benchmark::DoNotOptimize(point.get());
    }
}
BENCHMARK(BM_GetLastPoint)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- lines --------------------------------------------------------------------------

void BM_AddLines(benchmark::State& state) {
    setUpEnvironment();
    const int count = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        const std::string map = freshMap("AddLines");
        state.ResumeTiming();
        fillLines(map, count, points, 4);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * (84 + 56 * points));
}
BENCHMARK(BM_AddLines)->Args({1000, 1000})->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor of reading lines back: the bytes of "lines.dat" read into memory in
// large pieces, nothing decoded. Milliseconds, the best of five.
double plainReadMilliseconds(const std::string& path) {
    double best = 1e300;
    std::vector<char> buffer(1 << 20);
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::size_t total = 0;
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) total += n;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Every line read back: the id list, then each line by its id; beside it the plain
// read of the file ("floor_ms") and the ratio of the best runs of the two.
void BM_ReadAllLines(benchmark::State& state) {
    setUpEnvironment();
    const int count = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    const std::string map = freshMap("ReadLines");
    fillLines(map, count, points, 5);
    const double floor = plainReadMilliseconds(FastPlotDB::getLinesFilePath(map));
    double best = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::size_t read = 0;
        for (std::int32_t id : FastPlotDB::getFastLines(map)) {
            auto line = FastPlotDB::getFastLine(map, id);
            if (!line) std::abort();
            read += static_cast<std::size_t>(line->getNumberOfPoints());
        }
        if (read != static_cast<std::size_t>(count) * static_cast<std::size_t>(points)) std::abort();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // Both the best of their runs, so that other work on the machine weighs least.
    state.counters["best_ms"] = best;
    state.counters["floor_ms"] = floor;
    state.counters["x_floor"] = best / floor;
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * (84 + 56 * points));
}
BENCHMARK(BM_ReadAllLines)->Args({300, 1000})->Args({1000, 1000})->Args({3000, 1000})->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- painting ------------------------------------------------------------------------

void BM_PaintMap(benchmark::State& state) {
    setUpEnvironment();
    const int pointCount = static_cast<int>(state.range(0));
    const int lineCount = static_cast<int>(state.range(1));
    const std::string map = freshMap("Paint");
    fillPoints(map, pointCount, 6);
    fillLines(map, lineCount, 500, 7);
    const BenchView view;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        FastPlotDB::paintFastBitmaps(map, painter, view);
        FastPlotDB::paintFastLines(map, painter, view);
        FastPlotDB::paintFastPoints(map, painter, view);
    }
    state.SetItemsProcessed(state.iterations() * (pointCount + lineCount));
}
BENCHMARK(BM_PaintMap)->Args({10000, 100})->Unit(benchmark::kMillisecond);

// ---- a long route ---------------------------------------------------------------------

// The chart window at 1:200,000 round 55.5 N, 11.25 E (35 pixels to the mile),
// the datum at its centre; its height and serial as the window's size makes them.
class WindowView : public PlotView {
public:
    WindowView(int height, std::uint64_t serial) : height(height), serial(serial) {}
    QPoint geo2Client(const GeoPos& p) const override {
        return QPoint(static_cast<int>(std::lround(960.0 + (p.getLon() - kLon) * kPerDegree * kCosine)),
                      static_cast<int>(std::lround(height / 2.0 - (p.getLat() - kLat) * kPerDegree)));
    }
    QRect getClientRect() const override { return QRect(0, 0, 1920, height); }
    bool intersectsView(const GeoPosRect&) const override { return true; }
    std::uint64_t getViewSerial() const override { return serial; }

private:
    static constexpr double kLat = 55.5, kLon = 11.25, kPerDegree = 35.0 * 60.0;
    const double kCosine = std::cos(kLat * std::numbers::pi / 180.0);
    int height;
    std::uint64_t serial;
};

// Legs of s, s, 2s, 2s, ... from the datum, the first on the course given,
// each turning right.
FastLine expandingSquare(int loops, double spacingNm, double firstCourse) {
    FastLine route;
    route.setId(7);
    route.setLineType(LINE_TYPE_ROUTE);
    route.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Medium, ColorRGBA(0, 0, 255)));
    GeoPos at(55.5, 11.25);
    route.appendPoint(at);
    for (int leg = 0; leg < 4 * loops; ++leg) {
        at = at.rhumbDestination(firstCourse + 90.0 * (leg % 4), spacingNm * (leg / 2 + 1));
        route.appendPoint(at);
    }
    return route;
}

class SailedRoute : public RouteDrawingSource {
public:
    SailedRoute() {
        state.activeRoute = 7;
        state.prevWp = 0;
        state.nextWp = 1;
        settings.alarmDistPen =
            UserLineAttributes(UserLineAttributes::Dot, UserLineAttributes::Medium, ColorRGBA(70, 70, 255, 255)).createPen();
        settings.nextWpLinePen =
            UserLineAttributes(UserLineAttributes::Solid, UserLineAttributes::Thin, ColorRGBA(255, 0, 0, 127)).createPen();
        settings.portXteLimitPen =
            UserLineAttributes(UserLineAttributes::Dash, UserLineAttributes::Medium, ColorRGBA(240, 0, 0, 255)).createPen();
        settings.stbXteLimitPen =
            UserLineAttributes(UserLineAttributes::Dash, UserLineAttributes::Medium, ColorRGBA(96, 196, 0, 255)).createPen();
        settings.labelFont = QFont(QStringLiteral("Arial"));
        settings.labelFont.setPixelSize(16);
        settings.labelBrush = QBrush(QColor(255, 0, 0));
    }
    RouteDrawingState getNavigationState() const override { return state; }
    RouteDrawingSettings getDrawingSettings() const override { return settings; }

private:
    RouteDrawingState state;
    RouteDrawingSettings settings;
};

// Each iteration the window takes the other of two heights (maximised and not),
// so the whole route and its decorations are drawn afresh; with pictures
// (first argument 1) as the chart window keeps them, else straight into the
// chart picture; the pattern's first leg north or on the course of the second
// argument (its legs then slant across the rows of pixels).
void BM_SearchRouteAtNewWindowSize(benchmark::State& state) {
    setUpEnvironment();
    const FastLine route = expandingSquare(100, 0.1, static_cast<double>(state.range(1)));
    const SailedRoute source;
    setRouteDrawingSource(&source);
    const bool kept = state.range(0) != 0;
    RoutePictures pictures;
    // The chart pictures of both sizes, made before: the route's drawing is measured.
    QImage images[2] = {QImage(1920, 1042, QImage::Format_ARGB32_Premultiplied),
                        QImage(1920, 1061, QImage::Format_ARGB32_Premultiplied)};
    for (QImage& image : images) image.fill(Qt::white);
    std::uint64_t serial = 0;
    for (auto _ : state) {
        ++serial;
        QImage& image = images[serial % 2];
        const WindowView view(image.height(), serial);
        image.fill(Qt::white);
        QPainter painter(&image);
        route.paint(painter, view, false, false, kept ? &pictures : nullptr);
    }
    setRouteDrawingSource(nullptr);
}
BENCHMARK(BM_SearchRouteAtNewWindowSize)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 30})
    ->Unit(benchmark::kMillisecond);

// ---- tracks of a harbour full of targets --------------------------------------------

constexpr int kTrackedTargets = 1000;

// Starts the tracks of the targets, each with points points.
void startTargetTracks(const std::string& map, int points) {
    for (int n = 1; n <= kTrackedTargets; ++n) {
        const GeoPos start(56.0 + n * 1e-3, 11.0);
        if (FastPlotDB::startArpaTracking(map, n, FastLinePointData(start), LINE_TYPE_AIS_TRACK) == -1) std::abort();
        for (int i = 1; i < points; ++i)
            if (!FastPlotDB::addArpaTrackPoint(map, n, FastLinePointData(GeoPos(start.getLat(), 11.0 + i * 1e-4))))
                std::abort();
    }
    FastPlotDB::syncTrackFiles(true);
}

// One round of the harbour: a point appended to each target's track, then the
// heartbeat's call, with the program's clock a second on each round; the syncs
// come due as they do at sea (the calling thread's share of them is measured).
void BM_AppendTrackPointsOfAThousandTargets(benchmark::State& state) {
    setUpEnvironment();
    const std::string map = freshMap("Harbour");
    zelvo::platform::ScopedClockOverride clock(1000);
    startTargetTracks(map, 1);
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int n = 1; n <= kTrackedTargets; ++n)
            if (!FastPlotDB::addArpaTrackPoint(map, n, FastLinePointData(GeoPos(56.0 + n * 1e-3, 11.0 + round * 1e-4))))
                std::abort();
        FastPlotDB::syncTrackFiles();
        clock.advance(1000);
    }
    state.counters["targets"] = kTrackedTargets;
    FastPlotDB::syncTrackFiles(true);
    FastPlotDB::endAllArpaTracking(map);
}
BENCHMARK(BM_AppendTrackPointsOfAThousandTargets)->Unit(benchmark::kMillisecond)->Iterations(30);

// The close of the program with a thousand targets tracked (30 points each):
// their tracks moved into "lines.dat" one target after the other, and together.
void endTracksOfAThousandTargets(benchmark::State& state, bool together) {
    setUpEnvironment();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string map = freshMap("Closing");
        startTargetTracks(map, 30);
        state.ResumeTiming();
        if (together) {
            FastPlotDB::endAllArpaTracking(map);
        } else {
            for (int n = 1; n <= kTrackedTargets; ++n) FastPlotDB::endArpaTracking(map, n);
        }
        state.PauseTiming();
        if (!FastPlotDB::getTrackFilePaths(map).empty() || FastPlotDB::getFastLines(map).size() != kTrackedTargets)
            std::abort();
        state.ResumeTiming();
    }
    state.counters["targets"] = kTrackedTargets;
}

void BM_EndTracksOfAThousandTargetsOneByOne(benchmark::State& state) { endTracksOfAThousandTargets(state, false); }
BENCHMARK(BM_EndTracksOfAThousandTargetsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EndTracksOfAThousandTargetsTogether(benchmark::State& state) { endTracksOfAThousandTargets(state, true); }
BENCHMARK(BM_EndTracksOfAThousandTargetsTogether)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
