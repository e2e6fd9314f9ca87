// 1000 targets with their tracks recorded for 1, 6 and 24 hours, a point at
// the recorders' least time and distance (10 s and 0.1 nm) for ships at 24 kn:
// a point every 15 s, 240 an hour. Measured: a repaint of every recorder's
// track into the chart (1600 x 1000 pixels) through the picture of their older
// parts the chart keeps, as the half-second step has it (each target has moved
// half a second, a thirtieth of them store a point), the first paint after the
// view moved (what it holds the GUI thread: the picture of the tracks is drawn
// aside, as the chart has it) and the time until the chart shows the whole
// picture of the moved view, and the memory the recorders and that picture
// hold (counters held_MB, held_MB_per_hour for the growth, and
// bytes_per_point, the recorders' points alone as the heap counts them).
//
// Two harbours: targets under way, each on its own course, whose tracks leave
// the view as they grow; and targets on station, each sailing to and fro within
// the view, so that the whole day's tracks stay on the screen. The view shows
// 16 x 10 nm round 56 N 10 E (a hundredth of a mile a pixel). A third harbour
// has the targets on station recorded in a dashed pen, for 24 hours.
//
// The targets on station at 24 hours are also painted into the chart views
// themselves, moved a mile east or back: the terrain view, the CM93 view
// without its chart engine and the NT/MAX view without its components (the
// plain projections they keep then, as they have in a program without those
// engines), and the Mercator view beside them (a screen of 4000 pixels a
// metre).
//
// Everything lives in a temporary folder (settings store, program folder, base
// folder of the maps) that is removed at exit.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "CM93e2/CM93e2PresLib.h"
#include "Cmntmax/CMNTMaxPresLib.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "PresLib/Mercator.h"
#include "Registry/SettingsPaths.h"
#include "TerrainBase/TerrainBase.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/TrackLayer.h"
#include "Tracker/TrackPoints.h"
#include "platform/Clock.h"
#include "platform/ScreenMetrics.h"
#include "support/BenchEnv.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTargets = 1000;
constexpr double kKnots = 24.0;
constexpr long kPointMs = 15000;
constexpr long kPaintMs = 500;
constexpr int kPointsPerHour = 3600000 / kPointMs;
constexpr double kCentreLat = 56.0;
constexpr double kCentreLon = 10.0;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr double kMilesPerPixel = 0.01;

// A Mercator-like view: longitude and latitude scaled to a hundredth of a mile
// a pixel at 56 N, centred on the harbour or moved by a mile.
class HarbourView : public PlotView {
public:
    QPoint geo2Client(const GeoPos& p) const override {
        return QPoint(kWidth / 2 + static_cast<int>((p.getLon() - lon) * 60.0 * std::cos(kCentreLat * M_PI / 180.0) /
                                                     kMilesPerPixel),
                      kHeight / 2 + static_cast<int>((lat - p.getLat()) * 60.0 / kMilesPerPixel));
    }
    QRect getClientRect() const override { return QRect(0, 0, kWidth, kHeight); }
    bool intersectsView(const GeoPosRect& r) const override {
        const double halfLat = kHeight / 2 * kMilesPerPixel / 60.0;
        const double halfLon = kWidth / 2 * kMilesPerPixel / 60.0 / std::cos(kCentreLat * M_PI / 180.0);
        const double top = std::max(r.getTopLeft().getLat(), r.getBottomRight().getLat());
        const double bottom = std::min(r.getTopLeft().getLat(), r.getBottomRight().getLat());
        const double left = std::min(r.getTopLeft().getLon(), r.getBottomRight().getLon());
        const double right = std::max(r.getTopLeft().getLon(), r.getBottomRight().getLon());
        return left <= lon + halfLon && right >= lon - halfLon && bottom <= lat + halfLat && top >= lat - halfLat;
    }
    std::uint64_t getViewSerial() const override { return serial; }
    std::unique_ptr<PlotView> frozenCopy() const override { return std::make_unique<HarbourView>(*this); }
    // A mile east and back, in turns.
    void move() {
        lon += (serial % 2 == 0 ? 1.0 : -1.0) / 60.0 / std::cos(kCentreLat * M_PI / 180.0);
        ++serial;
    }

private:
    double lat = kCentreLat;
    double lon = kCentreLon;
    std::uint64_t serial = 0;
};

// The bytes the heap has handed out and not taken back.
std::size_t heapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

enum Harbour { UnderWay = 0, OnStation = 1, OnStationDashed = 2 };

const char* nameOf(Harbour harbour) {
    switch (harbour) {
    case UnderWay: return "UnderWay";
    case OnStation: return "OnStation";
    case OnStationDashed:
    default: return "OnStationDashed";
    }
}

// A ship's run: under way it turns a little now and then; on station it
// turns back at the edges of an 8 x 5 nm box round the harbour.
struct Ship {
    double lat = 0.0;
    double lon = 0.0;
    double course = 0.0;

    void sail(double seconds, Harbour harbour, std::mt19937& random) {
        std::normal_distribution<double> turn(0.0, harbour == UnderWay ? 0.5 : 3.0);
        course += turn(random) * seconds / 15.0;
        const double miles = kKnots * seconds / 3600.0;
        lat += miles * std::cos(course * M_PI / 180.0) / 60.0;
        lon += miles * std::sin(course * M_PI / 180.0) / 60.0 / std::cos(lat * M_PI / 180.0);
        if (harbour != UnderWay) {
            const double dLat = (lat - kCentreLat) * 60.0;
            const double dLon = (lon - kCentreLon) * 60.0 * std::cos(kCentreLat * M_PI / 180.0);
            if (std::abs(dLon) > 8.0) course = -course;
            if (std::abs(dLat) > 5.0) course = 180.0 - course;
        }
    }
    GeoPos position() const { return GeoPos(lat, lon); }
};

class Harbours {
public:
    // The harbour with its tracks recorded for at least that many hours. The
    // harbours are never ended: ending 1000 tracks of a day would only slow
    // the exit. The harbour made last is the ARPA map, where recorders store.
    static Harbours& of(Harbour harbour, int hours) {
        static std::map<int, Harbours*> made;
        Harbours*& h = made[harbour];
        if (h == nullptr) h = new Harbours(harbour);
        h->growTo(hours);
        return *h;
    }

    // Half a second for every ship; the recorders store what is due.
    void step() {
        clock.advance(kPaintMs);
        for (int t = 0; t < kTargets; ++t) {
            ships[t].sail(kPaintMs / 1000.0, harbour, random);
            trackers[t]->newPosition(ships[t].position());
        }
    }
    void paint(QImage& image) { paint(image, view); }
    void paint(QImage& image, const PlotView& into) {
        QPainter painter(&image);
        std::vector<Tracker*> all;
        for (const auto& tracker : trackers) all.push_back(tracker.get());
        layer.paint(painter, into, all);
    }
    // Paints until the chart shows the whole picture of the view.
    void paintWhole(QImage& image) { paintWhole(image, view); }
    void paintWhole(QImage& image, const PlotView& into) {
        paint(image, into);
        while (!layer.showedCurrentPicture()) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait_for(lock, std::chrono::seconds(60), [this] { return pictureReady; });
                pictureReady = false;
            }
            paint(image, into);
        }
    }
    // The heap's bytes a point of the recorders' points: a copy of each
    // track's, built as its recorder builds them, measured on the heap. The
    // copies are kept until all are built: the heap counts memory freed into
    // its per-thread caches as in use, and a block taken from there again as
    // nothing.
    double bytesPerPoint() const {
        std::vector<TrackPoints> copies(trackers.size());
        double points = 0.0;
        const std::size_t before = heapInUse();
        for (std::size_t t = 0; t < trackers.size(); ++t) {
            const TrackPoints& held = trackers[t]->getDrawing().getPoints();
            copies[t].clear(trackers[t]->getDrawing().colourModeNow() != 0);
            for (std::size_t i = 0; i < held.size(); ++i) {
                const TrackPoint point = held[i];
                copies[t].append(point.latitude(), point.longitude(), point.value);
            }
            points += static_cast<double>(held.size());
        }
        return static_cast<double>(heapInUse() - before) / points;
    }
    double heldMegabytes() const {
        double bytes = static_cast<double>(layer.heldBytes());
        for (const auto& tracker : trackers) bytes += static_cast<double>(tracker->getDrawing().heldBytes());
        return bytes / 1e6;
    }

    HarbourView view;
    int hours = 0;

private:
    explicit Harbours(Harbour kind) : harbour(kind), map(nameOf(kind)) {
        const auto& root = zelvo::bench::benchFolder();
        zelvo::bench::startOffscreenApplication("TrackRecordersBench", false);
        setFastPlotPath((root / "Plot").string() + "/");
        FastPlotDB::getInstance();
        UserPlotSettings::setUserPlotTypeShown(UPT_AIS_TRACKS, true);
        FastPlotDB::createNewMap(map, 0);
        FastPlotDB::setARPAMap(map);
        layer.drawAside([this] {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                pictureReady = true;
            }
            ready.notify_all();
        });
        arpa = std::make_unique<Arpa>(nullptr, ArpaRegistryKey);
        std::uniform_real_distribution<double> across(-1.0, 1.0);
        std::uniform_real_distribution<double> heading(0.0, 360.0);
        TrackLineSettings recorder;
        recorder.setSeconds(10);
        recorder.setFathoms(100);
        if (kind == OnStationDashed)
            recorder.setLineAttributes(
                UserLineAttributes(UserLineAttributes::Dash, UserLineAttributes::Medium, ColorRGBA(0, 0, 200, 255)));
        for (int t = 0; t < kTargets; ++t) {
            Ship ship;
            ship.lat = kCentreLat + across(random) * 5.0 / 60.0;
            ship.lon = kCentreLon + across(random) * 8.0 / 60.0 / std::cos(kCentreLat * M_PI / 180.0);
            ship.course = heading(random);
            ships.push_back(ship);
            targets.push_back(std::make_unique<ArpaTarget>(t + 1, arpa.get()));
            targets.back()->targetType = ArpaTarget::AISTarget;
            trackers.push_back(std::make_unique<ArpaTargetTracker>(ArpaTrackerRegistryKey, map, targets.back().get()));
            trackers.back()->setLineSettings(recorder);
            trackers.back()->newPosition(ship.position());
        }
    }

    // The stored tracks grow by whole hours at once: each track file is
    // written anew with its one line, as the recorders' appends leave it, and
    // the recorders read them back.
    void growTo(int wanted) {
        if (hours >= wanted) return;
        const int points = (wanted - hours) * kPointsPerHour;
        for (int t = 0; t < kTargets; ++t) {
            std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, trackers[t]->getLineId());
            for (int k = 0; k < points; ++k) {
                ships[t].sail(kPointMs / 1000.0, harbour, random);
                FastLinePointData point(ships[t].position());
                point.setSpeed(kKnots);
                line->appendPointData(point);
            }
            std::FILE* file = std::fopen(FastPlotDB::getArpaTrackFilePath(map, t + 1).c_str(), "wb");
            if (file == nullptr || !line->write(file)) std::abort();
            std::fclose(file);
        }
        clock.advance(static_cast<long>(wanted - hours) * 3600000);
        for (int t = 0; t < kTargets; ++t) {
            trackers[t]->reloadFastLine();
            trackers[t]->newPosition(ships[t].position());
        }
        hours = wanted;
    }

    Harbour harbour;
    std::string map;
    zelvo::platform::ScopedClockOverride clock{1000000};
    std::mt19937 random{57};
    std::unique_ptr<Arpa> arpa;
    std::vector<Ship> ships;
    std::vector<std::unique_ptr<ArpaTarget>> targets;
    std::vector<std::unique_ptr<ArpaTargetTracker>> trackers;
    std::mutex mutex;
    std::condition_variable ready;
    bool pictureReady = false;
    TrackLayer layer;
};

QImage chart() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(220, 235, 250));
    return image;
}

// Every recorder's track painted after a change to the harbour (not timed);
// whole: until the chart shows the whole picture.
void paintAfter(benchmark::State& state, Harbour harbour, int hours, void (*change)(Harbours&), bool whole = false) {
    Harbours& h = Harbours::of(harbour, hours);
    QImage image = chart();
    h.paintWhole(image);
    for (auto _ : state) {
        state.PauseTiming();
        change(h);
        state.ResumeTiming();
        if (whole)
            h.paintWhole(image);
        else
            h.paint(image);
        state.PauseTiming();
        h.paintWhole(image);
        state.ResumeTiming();
    }
    state.counters["held_MB"] = h.heldMegabytes();
    state.counters["held_MB_per_hour"] = h.heldMegabytes() / h.hours;
    state.counters["bytes_per_point"] = h.bytesPerPoint();
}

// The half-second repaint: every ship moved, some stored a point.
void repaintEveryRecordedTrack(benchmark::State& state, Harbour harbour, int hours) {
    paintAfter(state, harbour, hours, [](Harbours& h) { h.step(); });
}

// The first paint after the view moved a mile.
void paintAfterTheViewMoved(benchmark::State& state, Harbour harbour, int hours) {
    paintAfter(state, harbour, hours, [](Harbours& h) { h.view.move(); });
}

// From the view moving a mile until the chart shows the whole picture.
void wholePictureAfterTheViewMoved(benchmark::State& state, Harbour harbour, int hours) {
    paintAfter(state, harbour, hours, [](Harbours& h) { h.view.move(); }, true);
}

enum ChartView { Terrain, Cm93, NtMax, PlainMercator };

constexpr char kViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";
// A hundredth of a mile a pixel on a screen of 4000 pixels a metre.
constexpr double kScale = 18.52 * 4000.0;

std::unique_ptr<PresLib> makeView(ChartView kind) {
    std::unique_ptr<PresLib> view;
    switch (kind) {
    case Terrain: view = std::make_unique<TerrainBase>(kViewKey, nullptr, 250, 200); break;
    case Cm93: {
        const std::string none = (zelvo::bench::benchFolder() / "no-cm93").string() + "/";
        auto library = std::make_unique<CM93e2PresLib>(kViewKey, nullptr, none, none, none, 250, 200);
        library->createViewer();
        view = std::move(library);
        break;
    }
    case NtMax: view = std::make_unique<CMNTMaxPresLib>(kViewKey, nullptr, 250, 200); break;
    case PlainMercator: view = std::make_unique<Mercator>(kViewKey, nullptr, 250, 200); break;
    }
    view->setClientRect(RECT{0, 0, kWidth, kHeight});
    view->setMapScaleAndCentre(kScale, GeoPos(kCentreLat, kCentreLon));
    return view;
}

// The targets on station at 24 hours in a chart view moved a mile east, or
// back; whole: timed until the chart shows the whole picture, else the first
// paint alone.
void paintAfterTheChartViewMoved(benchmark::State& state, ChartView kind, bool whole) {
    zelvo::platform::ScopedScreenPixelsOverride screen(1000, 800);
    Harbours& h = Harbours::of(OnStation, 24);
    const std::unique_ptr<PresLib> view = makeView(kind);
    QImage image = chart();
    h.paintWhole(image, *view);
    const double mile = 1.0 / 60.0 / std::cos(kCentreLat * M_PI / 180.0);
    bool east = true;
    for (auto _ : state) {
        state.PauseTiming();
        view->setMapScaleAndCentre(kScale, GeoPos(kCentreLat, kCentreLon + (east ? mile : 0.0)));
        east = !east;
        state.ResumeTiming();
        if (whole)
            h.paintWhole(image, *view);
        else
            h.paint(image, *view);
        state.PauseTiming();
        h.paintWhole(image, *view);
        state.ResumeTiming();
    }
}

// Each harbour's tracks grow from 1 to 24 hours, measured on the way; the
// dashed tracks, and the chart views, are measured at 24 hours.
const bool registered = [] {
    for (const Harbour harbour : {UnderWay, OnStation, OnStationDashed})
        for (const int hours : {1, 6, 24}) {
            if (harbour == OnStationDashed && hours != 24) continue;
            const std::string name = std::string(nameOf(harbour)) + "/hours:" + std::to_string(hours);
            benchmark::RegisterBenchmark(("BM_RepaintEveryRecordedTrack/" + name).c_str(), repaintEveryRecordedTrack,
                                         harbour, hours)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            benchmark::RegisterBenchmark(("BM_PaintAfterTheViewMoved/" + name).c_str(), paintAfterTheViewMoved,
                                         harbour, hours)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(4);
            benchmark::RegisterBenchmark(("BM_WholePictureAfterTheViewMoved/" + name).c_str(),
                                         wholePictureAfterTheViewMoved, harbour, hours)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(4);
        }
    const std::pair<ChartView, const char*> views[] = {
        {Terrain, "Terrain"}, {Cm93, "CM93"}, {NtMax, "NTMax"}, {PlainMercator, "Mercator"}};
    for (const auto& [kind, name] : views) {
        benchmark::RegisterBenchmark((std::string("BM_PaintAfterTheViewMoved/OnStation/hours:24/") + name).c_str(),
                                     paintAfterTheChartViewMoved, kind, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(4);
        benchmark::RegisterBenchmark(
            (std::string("BM_WholePictureAfterTheViewMoved/OnStation/hours:24/") + name).c_str(),
            paintAfterTheChartViewMoved, kind, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(4);
    }
    return true;
}();

} // namespace
