// What recording one more point of a long track costs: the recorder stores
// it and the chart's next paint draws it (a paint of a 800 x 600 chart after
// each point). Measured for tracks of 2,000, 32,000 and 128,000 points already
// recorded, of shapes that once made a point cost more as the track grew:
// - ColouredInAndOut: a track in speed colours leaving the view and coming
//   back every few points;
// - NaNSpeeds: in speed colours, every speed not a number;
// - FarPoints: a plain track wandering far outside the view;
// - Ferry: a plain track crossing the view from side to side (450 crossings
//   in 32,000 points).
// Counter bytes_per_point: the memory the recorder's points take, their
// blocks included, a point (plain or in speed colours as the shape has it).
//
// Everything lives in a temporary folder that is removed at exit.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "Registry/SettingsPaths.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/TrackLayer.h"
#include "Tracker/TrackPoints.h"
#include "platform/Clock.h"
#include "support/BenchEnv.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr double kLat = 56.0;
constexpr double kLon = 10.0;
constexpr double kPixelsPerDegree = 4000.0;

// Longitude and latitude mapped linearly, round 56 N 10 E.
class PlainView : public PlotView {
public:
    QPoint geo2Client(const GeoPos& p) const override {
        return QPoint(static_cast<int>(std::lround(kWidth / 2 + (p.getLon() - kLon) * kPixelsPerDegree)),
                      static_cast<int>(std::lround(kHeight / 2 + (kLat - p.getLat()) * kPixelsPerDegree)));
    }
    QRect getClientRect() const override { return QRect(0, 0, kWidth, kHeight); }
    bool intersectsView(const GeoPosRect& r) const override {
        const double halfLat = kHeight / 2 / kPixelsPerDegree;
        const double halfLon = kWidth / 2 / kPixelsPerDegree;
        const double top = std::max(r.getTopLeft().getLat(), r.getBottomRight().getLat());
        const double bottom = std::min(r.getTopLeft().getLat(), r.getBottomRight().getLat());
        const double left = std::min(r.getTopLeft().getLon(), r.getBottomRight().getLon());
        const double right = std::max(r.getTopLeft().getLon(), r.getBottomRight().getLon());
        return left <= kLon + halfLon && right >= kLon - halfLon && bottom <= kLat + halfLat && top >= kLat - halfLat;
    }
};

enum Shape { ColouredInAndOut, NaNSpeeds, FarPoints, Ferry };

// The k-th point of a shape, and its speed.
GeoPos pointOf(Shape shape, long k, double& speed) {
    const double wobble = 0.01 * std::sin(k * 0.37) + 0.003 * std::cos(k * 1.3);
    speed = 2.0 + static_cast<double>(k % 11);
    switch (shape) {
    case ColouredInAndOut:
        // Three points in the view, two a degree away.
        return k % 5 < 3 ? GeoPos(kLat + wobble, kLon + wobble * 1.5) : GeoPos(kLat + 1.0 + wobble, kLon + wobble);
    case NaNSpeeds:
        speed = std::numeric_limits<double>::quiet_NaN();
        return GeoPos(kLat + wobble, kLon + 1.5 * std::sin(k * 0.011));
    case FarPoints:
        return GeoPos(kLat + 3.0 + std::sin(k * 0.001) + wobble, kLon + 5.0 * std::cos(k * 0.0007) + wobble);
    case Ferry:
    default: {
        // 71 points a crossing, there and back.
        const long step = k % 142;
        const double across = (step < 71 ? step : 142 - step) / 70.0;
        return GeoPos(kLat + wobble * 0.2, kLon - 0.15 + 0.3 * across);
    }
    }
}

const char* nameOf(Shape shape) {
    switch (shape) {
    case ColouredInAndOut: return "ColouredInAndOut";
    case NaNSpeeds: return "NaNSpeeds";
    case FarPoints: return "FarPoints";
    case Ferry:
    default: return "Ferry";
    }
}

class Recording {
public:
    Recording(Shape kind, int points) : shape(kind) {
        static int made = 0;
        const auto& root = zelvo::bench::benchFolder();
        zelvo::bench::startOffscreenApplication("TrackPointCostBench", false);
        if (made == 0) {
            setFastPlotPath((root / "Plot").string() + "/");
            FastPlotDB::getInstance();
            UserPlotSettings::setUserPlotTypeShown(UPT_AIS_TRACKS, true);
        }
        map = FastPlotDB::createNewMap("Cost" + std::to_string(++made), 0);
        FastPlotDB::setARPAMap(map);
        arpa = std::make_unique<Arpa>(nullptr, ArpaRegistryKey);
        target = std::make_unique<ArpaTarget>(1, arpa.get());
        target->targetType = ArpaTarget::AISTarget;
        tracker = std::make_unique<ArpaTargetTracker>(ArpaTrackerRegistryKey, map, target.get());
        TrackLineSettings everyPoint;
        everyPoint.setSeconds(0);
        everyPoint.setFathoms(0);
        tracker->setLineSettings(everyPoint);
        UserPlotSettings::setTrackColorMode(colourMode());
        record();
        // The track up to that length, written as the recorder's appends leave it.
        std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(map, tracker->getLineId());
        for (; next < points; ++next) {
            double speed = 0.0;
            FastLinePointData point(pointOf(shape, next, speed));
            point.setSpeed(speed);
            line->appendPointData(point);
        }
        std::FILE* file = std::fopen(FastPlotDB::getArpaTrackFilePath(map, 1).c_str(), "wb");
        if (file == nullptr || !line->write(file)) std::abort();
        std::fclose(file);
        tracker->reloadFastLine();
        paint();
    }

    int colourMode() const { return shape == ColouredInAndOut || shape == NaNSpeeds ? 1 : 0; }

    // The next point recorded.
    void record() {
        clock.advance(1000);
        double speed = 0.0;
        const GeoPos p = pointOf(shape, next++, speed);
        tracker->newSpeedMadeGood(speed);
        tracker->newPosition(p);
    }
    void paint() {
        QPainter painter(&image);
        layer.paint(painter, view, {tracker.get()});
    }
    double bytesPerPoint() const {
        const TrackPoints& points = tracker->getDrawing().getPoints();
        return static_cast<double>(points.heldBytes()) / static_cast<double>(points.size());
    }

private:
    Shape shape;
    long next = 0;
    std::string map;
    zelvo::platform::ScopedClockOverride clock{1000000};
    std::unique_ptr<Arpa> arpa;
    std::unique_ptr<ArpaTarget> target;
    std::unique_ptr<ArpaTargetTracker> tracker;
    PlainView view;
    TrackLayer layer;
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
};

void recordOnePoint(benchmark::State& state, Shape shape, int points) {
    Recording recording(shape, points);
    UserPlotSettings::setTrackColorMode(recording.colourMode());
    for (auto _ : state) {
        recording.record();
        recording.paint();
    }
    state.counters["bytes_per_point"] = recording.bytesPerPoint();
    UserPlotSettings::setTrackColorMode(0);
}

const bool registered = [] {
    for (const Shape shape : {ColouredInAndOut, NaNSpeeds, FarPoints, Ferry})
        for (const int points : {2000, 32000, 128000})
            benchmark::RegisterBenchmark(
                ("BM_RecordOnePoint/" + std::string(nameOf(shape)) + "/points:" + std::to_string(points)).c_str(),
                recordOnePoint, shape, points)
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(300);
    return true;
}();

} // namespace
