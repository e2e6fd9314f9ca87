// 1000 targets on station with their tracks recorded for 24 hours (a point
// every 15 s, as the recorders store ships at 24 kn), painted into the chart
// views themselves: the terrain view, the CM93 view without its chart engine
// and the NT/MAX view without its components (the plain projections they
// keep then, as they have in a program without those engines), and the
// Mercator view beside them. Measured after the view moved a mile east or
// back: the first paint (what it holds the GUI thread) and the time until the
// chart shows the whole picture of the moved view.
//
// The view shows 16 x 10 nm round 56 N 10 E, a hundredth of a mile a pixel,
// on a screen of 4000 pixels a metre; each ship sails to and fro in it.
// Everything lives in a temporary folder that is removed at exit.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "CM93e2/CM93e2PresLib.h"
#include "Cmntmax/CMNTMaxPresLib.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "PresLib/Mercator.h"
#include "Registry/SettingsPaths.h"
#include "TerrainBase/TerrainBase.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/TrackLayer.h"
#include "platform/Clock.h"
#include "platform/ScreenMetrics.h"
#include "support/BenchEnv.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kTargets = 1000;
constexpr int kHours = 24;
constexpr double kKnots = 24.0;
constexpr long kPointMs = 15000;
constexpr double kCentreLat = 56.0;
constexpr double kCentreLon = 10.0;
constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
// A hundredth of a mile a pixel on a screen of 4000 pixels a metre.
constexpr double kScale = 18.52 * 4000.0;
constexpr char kViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";

enum Kind { Terrain, Cm93, NtMax, PlainMercator };

std::unique_ptr<PresLib> makeView(Kind kind) {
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

// A ship on station: it turns back at the edges of an 8 x 5 nm box.
struct Ship {
    double lat = 0.0;
    double lon = 0.0;
    double course = 0.0;

    void sail(double seconds, std::mt19937& random) {
        std::normal_distribution<double> turn(0.0, 3.0);
        course += turn(random) * seconds / 15.0;
        const double miles = kKnots * seconds / 3600.0;
        lat += miles * std::cos(course * M_PI / 180.0) / 60.0;
        lon += miles * std::sin(course * M_PI / 180.0) / 60.0 / std::cos(lat * M_PI / 180.0);
        const double dLat = (lat - kCentreLat) * 60.0;
        const double dLon = (lon - kCentreLon) * 60.0 * std::cos(kCentreLat * M_PI / 180.0);
        if (std::abs(dLon) > 8.0) course = -course;
        if (std::abs(dLat) > 5.0) course = 180.0 - course;
    }
    GeoPos position() const { return GeoPos(lat, lon); }
};

// The day's tracks, recorded once for every view kind.
class Station {
public:
    static Station& get() {
        static Station* station = new Station();
        return *station;
    }

    void paint(QImage& image, const PlotView& view) {
        QPainter painter(&image);
        layer.paint(painter, view, all);
    }
    // Paints until the chart shows the whole picture of the view.
    void paintWhole(QImage& image, const PlotView& view) {
        paint(image, view);
        while (!layer.showedCurrentPicture()) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait_for(lock, std::chrono::seconds(60), [this] { return pictureReady; });
                pictureReady = false;
            }
            paint(image, view);
        }
    }

private:
    Station() {
        const auto& root = zelvo::bench::benchFolder();
        zelvo::bench::startOffscreenApplication("ChartViewTracksBench", false);
        setFastPlotPath((root / "Plot").string() + "/");
        FastPlotDB::getInstance();
        UserPlotSettings::setUserPlotTypeShown(UPT_AIS_TRACKS, true);
        FastPlotDB::createNewMap("OnStation", 0);
        FastPlotDB::setARPAMap("OnStation");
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
        for (int t = 0; t < kTargets; ++t) {
            Ship ship;
            ship.lat = kCentreLat + across(random) * 5.0 / 60.0;
            ship.lon = kCentreLon + across(random) * 8.0 / 60.0 / std::cos(kCentreLat * M_PI / 180.0);
            ship.course = heading(random);
            targets.push_back(std::make_unique<ArpaTarget>(t + 1, arpa.get()));
            targets.back()->targetType = ArpaTarget::AISTarget;
            trackers.push_back(
                std::make_unique<ArpaTargetTracker>(ArpaTrackerRegistryKey, "OnStation", targets.back().get()));
            trackers.back()->setLineSettings(recorder);
            trackers.back()->newPosition(ship.position());
            // The day written at once as the recorder's appends leave the file.
            std::unique_ptr<FastLine> line = FastPlotDB::getFastLine("OnStation", trackers.back()->getLineId());
            for (int k = 0; k < kHours * 3600000 / kPointMs; ++k) {
                ship.sail(kPointMs / 1000.0, random);
                FastLinePointData point(ship.position());
                point.setSpeed(kKnots);
                line->appendPointData(point);
            }
            std::FILE* file = std::fopen(FastPlotDB::getArpaTrackFilePath("OnStation", t + 1).c_str(), "wb");
            if (file == nullptr || !line->write(file)) std::abort();
            std::fclose(file);
            ships.push_back(ship);
        }
        clock.advance(static_cast<long>(kHours) * 3600000);
        for (int t = 0; t < kTargets; ++t) {
            trackers[t]->reloadFastLine();
            trackers[t]->newPosition(ships[t].position());
            all.push_back(trackers[t].get());
        }
    }

    zelvo::platform::ScopedClockOverride clock{1000000};
    std::mt19937 random{57};
    std::unique_ptr<Arpa> arpa;
    std::vector<Ship> ships;
    std::vector<std::unique_ptr<ArpaTarget>> targets;
    std::vector<std::unique_ptr<ArpaTargetTracker>> trackers;
    std::vector<Tracker*> all;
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

// The view moved a mile east, or back; whole: timed until the chart shows the
// whole picture, else the first paint alone.
void paintAfterTheViewMoved(benchmark::State& state, Kind kind, bool whole) {
    zelvo::platform::ScopedScreenPixelsOverride screen(1000, 800);
    Station& station = Station::get();
    const std::unique_ptr<PresLib> view = makeView(kind);
    QImage image = chart();
    station.paintWhole(image, *view);
    const double mile = 1.0 / 60.0 / std::cos(kCentreLat * M_PI / 180.0);
    bool east = true;
    for (auto _ : state) {
        state.PauseTiming();
        view->setMapScaleAndCentre(kScale, GeoPos(kCentreLat, kCentreLon + (east ? mile : 0.0)));
        east = !east;
        state.ResumeTiming();
        if (whole)
            station.paintWhole(image, *view);
        else
            station.paint(image, *view);
        state.PauseTiming();
        station.paintWhole(image, *view);
        state.ResumeTiming();
    }
}

const bool registered = [] {
    const std::pair<Kind, const char*> kinds[] = {
        {Terrain, "Terrain"}, {Cm93, "CM93"}, {NtMax, "NTMax"}, {PlainMercator, "Mercator"}};
    for (const auto& [kind, name] : kinds) {
        benchmark::RegisterBenchmark((std::string("BM_PaintAfterTheViewMoved/OnStation/hours:24/") + name).c_str(),
                                     paintAfterTheViewMoved, kind, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(4);
        benchmark::RegisterBenchmark(
            (std::string("BM_WholePictureAfterTheViewMoved/OnStation/hours:24/") + name).c_str(),
            paintAfterTheViewMoved, kind, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(4);
    }
    return true;
}();

} // namespace
