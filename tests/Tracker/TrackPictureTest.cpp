// The chart's picture of the recorded tracks draws each track where the ship
// went, as the fixes came: as its stored line with the position now appended
// is drawn whole, within a pixel and in its colours, however long the track,
// however it lies, in every view the chart moves or zooms to and after the
// program starts again. Drawn aside, a picture of a moved view replaces the
// last one, shown moved meanwhile, once it is done.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "ColorGrades/ColorGradeParams.h"
#include "ColorGrades/ColorGradesManager.h"
#include "FastPlot/UserPlotSettings.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/TrackLayer.h"
#include "Tracker/TrackPoints.h"
#include "Tracker/VesselTracker.h"
#include "TrackerTestSupport.h"
#include "TrackerViewSupport.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "support/ImageDifference.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace trackertest;
using zelvo::platform::ScopedClockOverride;

namespace {

constexpr double kLat = 56.0;
constexpr double kLon = 8.0;
// 2,500 pixels a degree: the station's 0.08 degrees fill the 300 x 200 view.
constexpr double kScale = 2500.0;

class TrackPictureTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        UserPlotSettings::setTransparencyPercent(40);
        UserPlotSettings::setUserPlotTypeShown(UPT_ARPA_TRACKS | UPT_AIS_TRACKS, true);
        // Blue to red from 0 to 15 knots; a speed that is no number is red.
        ASSERT_TRUE(setTrackSpeedColorGrade(ColorGradeParams{0.0f, 15.0f, 2.0f, 1}));
        arpa = std::make_unique<Arpa>(nullptr, ArpaRegistryKey);
        arpa->newPosition(GeoPos(kLat, kLon));
    }
    void TearDown() override {
        trackers.clear();
        targets.clear();
        arpa.reset();
        UserPlotSettings::setTrackColorMode(0);
        StoreTest::TearDown();
    }

    ArpaTargetTracker& addShip(int width, int style = UserLineAttributes::Solid) {
        targets.push_back(std::make_unique<ArpaTarget>(static_cast<int>(targets.size()) + 1, arpa.get()));
        targets.back()->targetType = ArpaTarget::AISTarget;
        trackers.push_back(std::make_unique<ArpaTargetTracker>(ArpaTrackerRegistryKey, map, targets.back().get()));
        TrackLineSettings everyFix;
        everyFix.setSeconds(0);
        everyFix.setFathoms(0);
        everyFix.setLineAttributes(UserLineAttributes(style, width, ColorRGBA(0, 0, 200, 255)));
        trackers.back()->setLineSettings(everyFix);
        return *trackers.back();
    }
    std::vector<Tracker*> all() const {
        std::vector<Tracker*> list;
        for (const auto& tracker : trackers) list.push_back(tracker.get());
        return list;
    }

    // The blank chart on a device of that many pixels to a unit.
    static QImage blankAt(double pixelRatio) {
        if (pixelRatio == 1.0) return blank();
        QImage image(QSize(static_cast<int>(300 * pixelRatio), static_cast<int>(200 * pixelRatio)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(blank().pixel(0, 0));
        return image;
    }
    QImage paint(TrackLayer& layer, const PlotView& view, double pixelRatio = 1.0) {
        QImage chart = blankAt(pixelRatio);
        QPainter painter(&chart);
        layer.paint(painter, view, all());
        return chart;
    }
    // What the stored lines with the positions now appended paint whole.
    QImage stored(const PlotView& view, double pixelRatio = 1.0) {
        QImage expected = blankAt(pixelRatio);
        QPainter painter(&expected);
        EXPECT_TRUE(paintStoredLines(painter, map, trackers, view));
        return expected;
    }
    // The chart draws the stored lines within a pixel, in their colours: a
    // pixel drawn by one of them alone lies next to one the other draws, and
    // a pixel both draw is of one colour in both, to a shade of the scale.
    void expectAsStored(const QImage& chart, const PlotView& view, const std::string& what) {
        const QImage expected = stored(view, chart.devicePixelRatio());
        const zelvo::test::DrawnApart apart =
            zelvo::test::drawnApart(chart, expected, blank().pixel(0, 0), trackColourShade());
        EXPECT_LE(apart.farthest, 1) << what << ": " << apart.drawnByOneOnly << " pixels drawn by one alone";
        EXPECT_EQ(apart.inOtherColours, 0) << what << ": first at " << apart.firstInOtherColour;
        EXPECT_GT(apart.drawnByExpected, 200) << what << ": the tracks are in the view";
    }

    std::unique_ptr<Arpa> arpa;
    std::vector<std::unique_ptr<ArpaTarget>> targets;
    std::vector<std::unique_ptr<ArpaTargetTracker>> trackers;
};

// How a ship on station sails and what it reports.
struct Station {
    const char* what;
    int colourMode;
    int width;
    // Out of the view and back every few fixes.
    bool inAndOut;
    bool nanSpeeds;
};

// The k-th fix of a ship searching an area to and fro, a fix every 10 s: legs
// of 275 pixels 6 pixels apart, weaving, each pass 3 pixels beside the last,
// so that the lines lie apart on the chart. In and out: every 50 fixes it
// leaves the view for three. The positions are as a GPS position parses, to
// the full precision of a double, on no grid of the chart's.
GeoPos stationFix(std::mt19937& random, int k, bool inAndOut) {
    std::normal_distribution<double> noise(0.0, 0.3 / kScale);
    if (inAndOut && k % 50 >= 47) return GeoPos(kLat + 0.2 + noise(random), kLon + 0.01 * (k % 50 - 47));
    const int leg = k / 72;
    double along = (k % 72) / 71.0;
    if (leg % 2 == 1) along = 1.0 - along;
    const double pixelsDown = 6.0 * (leg % 19) + 3.0 * ((leg / 19) % 2) + 3.0 * std::sin(along * 2.0 * M_PI * 7.0);
    return GeoPos(kLat + 0.03 - pixelsDown / kScale + noise(random), kLon - 0.055 + along * 0.11 + noise(random));
}

// The speed over ground with the k-th fix, as a GPS gives it, to a tenth of
// a knot: 1 to 13 knots, each fix at another speed.
double stationSpeed(int k) { return (10 * (1 + k % 13) + k % 7) / 10.0; }

} // namespace

TEST_F(TrackPictureTest, AShipOnStationForHoursIsDrawnWhereItWentInEveryViewAndAfterARestart) {
    const Station stations[] = {
        {"plain, thin", 0, UserLineAttributes::Thin, false, false},
        {"plain, thick", 0, UserLineAttributes::Thick, false, false},
        {"speed colours", 1, UserLineAttributes::Medium, false, false},
        {"speed colours, in and out of the view", 1, UserLineAttributes::Medium, true, false},
        {"speed colours, speeds not a number", 1, UserLineAttributes::Thin, false, true},
        {"plain, in and out of the view", 0, UserLineAttributes::Medium, true, false},
    };
    for (const Station& station : stations) {
        SCOPED_TRACE(station.what);
        ScopedClockOverride clock(100000);
        UserPlotSettings::setTrackColorMode(station.colourMode);
        ArpaTargetTracker& ship = addShip(station.width);
        std::mt19937 random(5);
        MovableView view(kLon - 0.06, kLat + 0.04, kScale);
        TrackLayer layer;
        // Four hours, the chart painted at every fifth fix.
        for (int k = 0; k < 1440; ++k) {
            clock.advance(10000);
            ship.newSpeedMadeGood(station.nanSpeeds ? std::numeric_limits<double>::quiet_NaN() : stationSpeed(k));
            ship.newPosition(stationFix(random, k, station.inAndOut));
            if (k % 5 == 0) paint(layer, view);
        }
        ASSERT_GE(ship.getDrawing().getPointCount(), 1440u);
        expectAsStored(paint(layer, view), view, "four hours recorded");
        view.move(kLon - 0.06 + 10.0 / kScale, kLat + 0.04, kScale);
        expectAsStored(paint(layer, view), view, "panned 10 pixels");
        view.move(kLon - 0.03, kLat + 0.02, 2.0 * kScale);
        expectAsStored(paint(layer, view), view, "zoomed in");
        view.move(kLon - 0.12, kLat + 0.08, kScale / 2.0);
        expectAsStored(paint(layer, view), view, "zoomed out");
        // The program starts again: the recorder reads its stored line.
        view.move(kLon - 0.06, kLat + 0.04, kScale);
        ship.setLineSettings(ship.getLineSettings());
        TrackLayer started;
        expectAsStored(paint(started, view), view, "after a restart");
        trackers.clear();
        targets.clear();
    }
}

// A fix a hair beside the edge of a pixel, with the grid of the track's
// compact points on the other side of that edge, is drawn on the pixel its
// stored point is drawn on, by either recorder. (The next pixel is two
// pixels off on a device of two pixels to a unit; a dash pattern or a
// shading would run on shifted from there.)
TEST_F(TrackPictureTest, AFixAHairBesideAPixelsEdgeIsDrawnWhereItsStoredPointIs) {
    // A longitude on the grid, a pixel's edge a fifth of the grid's step west
    // of it, and the fix as far west of the edge, on the way of a ship
    // sailing south along that longitude.
    const double onGrid = 8.0002;
    const double gridStep = 1.0 / TrackPoint::kUnitsPerDegree;
    const double edge = onGrid - 0.2 * gridStep;
    MovableView view(edge - 150.5 / kScale, kLat + 0.04, kScale);
    const GeoPos fixes[] = {GeoPos(kLat + 0.034, onGrid), GeoPos(kLat, edge - 0.2 * gridStep),
                            GeoPos(kLat - 0.034, onGrid)};
    ASSERT_EQ(view.geo2Client(fixes[1]).x(), 150);
    ASSERT_EQ(view.geo2Client(GeoPos(kLat, onGrid)).x(), 151);

    Vessel vessel(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    VesselTracker own(OwnShipTrackerRegistryKey, map, &vessel);
    ArpaTargetTracker& target = addShip(UserLineAttributes::Thin);
    own.setLineSettings(target.getLineSettings());
    const struct {
        const char* what;
        Tracker& recorder;
        std::function<void(const GeoPos&)> record;
    } recorders[] = {
        {"the own ship's recorder", own, [&](const GeoPos& fix) { vessel.notifyPosition(fix); }},
        {"a target's recorder", target, [&](const GeoPos& fix) { target.newPosition(fix); }},
    };
    for (const auto& recorder : recorders) {
        SCOPED_TRACE(recorder.what);
        ScopedClockOverride clock(100000);
        for (const GeoPos& fix : fixes) {
            clock.advance(10000);
            recorder.record(fix);
        }
        const std::vector<Tracker*> track{&recorder.recorder};
        TrackLayer layer;
        QImage chart = blankAt(2.0);
        QImage expected = blankAt(2.0);
        {
            QPainter painter(&chart);
            layer.paint(painter, view, track);
        }
        {
            QPainter painter(&expected);
            ASSERT_TRUE(paintStoredLines(painter, map, track, view));
        }
        const zelvo::test::DrawnApart apart = zelvo::test::drawnApart(chart, expected, blank().pixel(0, 0));
        EXPECT_LE(apart.farthest, 1) << apart.drawnByOneOnly << " pixels drawn by one alone";
        EXPECT_GT(apart.drawnByExpected, 200) << "the track is in the view";
    }
}

TEST_F(TrackPictureTest, AfterAPanTheChartShowsTheLastPictureMovedUntilTheWholeOneIsDrawnAside) {
    ScopedClockOverride clock(100000);
    std::mt19937 random(9);
    for (int ship = 0; ship < 3; ++ship) addShip(UserLineAttributes::Medium);
    for (int k = 0; k < 1000; ++k) {
        clock.advance(10000);
        for (std::size_t ship = 0; ship < trackers.size(); ++ship)
            trackers[ship]->newPosition(stationFix(random, k + 400 * static_cast<int>(ship), false));
    }
    AsideTrackLayer aside;
    TrackLayer& layer = aside.layer;
    MovableView view(kLon - 0.06, kLat + 0.04, kScale);
    const auto paintUntilWhole = [&](const std::string& what) {
        expectAsStored(aside.paintUntilWhole([&] { return paint(layer, view); }, what), view, what);
    };
    paintUntilWhole("the first paint");

    // Moved by whole pixels, the last picture moved is the tracks within a pixel.
    view.move(kLon - 0.06 + 12.0 / kScale, kLat + 0.04 - 7.0 / kScale, kScale);
    const QImage moved = paint(layer, view);
    if (!layer.showedCurrentPicture()) expectAsStored(moved, view, "the last picture moved");
    paintUntilWhole("panned");

    // A view left before its picture is done: the picture of the view now is shown.
    view.move(kLon - 0.03, kLat + 0.02, 2.0 * kScale);
    paint(layer, view);
    view.move(kLon - 0.05, kLat + 0.03, 1.5 * kScale);
    paintUntilWhole("zoomed twice");

    // Points recorded since are drawn into the picture.
    for (int k = 0; k < 20; ++k) {
        clock.advance(10000);
        for (std::size_t ship = 0; ship < trackers.size(); ++ship)
            trackers[ship]->newPosition(stationFix(random, 1000 + k + 400 * static_cast<int>(ship), false));
    }
    paintUntilWhole("twenty more fixes");
}

// A track in any pen, on a device of any pixel ratio, drawn into the picture
// a few fixes at each paint, after a pan and after a zoom, lies where its
// stored line drawn whole lies: the dash pattern runs on from piece to piece
// as along the whole line, and the picture has the device's own pixels. A
// paint works through only the fixes recorded since the last, however long
// the track.
TEST_F(TrackPictureTest, EveryPenIsDrawnInPiecesAsTheWholeLineOnAnyPixelRatio) {
    struct Pen {
        const char* what;
        int style;
        int width;
        int colourMode;
        double pixelRatio;
        bool inAndOut;
        bool closed = false;
    };
    const Pen pens[] = {
        {"dashed, thin", UserLineAttributes::Dash, UserLineAttributes::Thin, 0, 1.0, false},
        {"dotted, medium", UserLineAttributes::Dot, UserLineAttributes::Medium, 0, 1.0, false},
        {"dash-dot, thick", UserLineAttributes::DashDot, UserLineAttributes::Thick, 0, 1.0, false},
        {"dash-dot-dot, thin, in and out of the view", UserLineAttributes::DashDotDot, UserLineAttributes::Thin, 0,
         1.0, true},
        {"dashed, thick, in and out of the view", UserLineAttributes::Dash, UserLineAttributes::Thick, 0, 1.0, true},
        {"dashed, speed colours", UserLineAttributes::Dash, UserLineAttributes::Medium, 1, 1.0, false},
        {"solid, thin, pixel ratio 2", UserLineAttributes::Solid, UserLineAttributes::Thin, 0, 2.0, false},
        {"dashed, medium, pixel ratio 2, in and out", UserLineAttributes::Dash, UserLineAttributes::Medium, 0, 2.0,
         true},
        {"dotted, thin, pixel ratio 1.5", UserLineAttributes::Dot, UserLineAttributes::Thin, 0, 1.5, false},
        {"dash-dot, thick, pixel ratio 1.5", UserLineAttributes::DashDot, UserLineAttributes::Thick, 0, 1.5, false},
        {"speed colours, thick, pixel ratio 1.5", UserLineAttributes::Solid, UserLineAttributes::Thick, 1, 1.5, false},
        {"dash-dot, speed colours, pixel ratio 2", UserLineAttributes::DashDot, UserLineAttributes::Thin, 1, 2.0,
         true},
        {"closed, dashed, speed colours", UserLineAttributes::Dash, UserLineAttributes::Medium, 1, 1.0, false, true},
        // Filled, a closed line in its pen's colour is drawn whole at every paint.
        {"closed, dotted, thick, pixel ratio 2", UserLineAttributes::Dot, UserLineAttributes::Thick, 0, 2.0, false,
         true},
    };
    std::mt19937 random0(1);
    for (const Pen& pen : pens) {
        SCOPED_TRACE(pen.what);
        ScopedClockOverride clock(100000);
        UserPlotSettings::setTrackColorMode(pen.colourMode);
        ArpaTargetTracker& ship = addShip(pen.width, pen.style);
        if (pen.closed) {
            // The navigator closes the line in the store, as the line editor does.
            ship.newPosition(stationFix(random0, 0, false));
            FastLineAttributeUpdate close;
            close.closeLine = true;
            ASSERT_TRUE(FastPlotDB::updateFastLineAttributes(map, ship.getLineId(), close));
            ship.reloadFastLine();
        }
        std::mt19937 random(3);
        MovableView view(kLon - 0.06, kLat + 0.04, kScale);
        TrackLayer layer;
        int k = 0;
        // Fixes recorded with the chart painted at every fifth.
        const auto sail = [&](int fixes) {
            for (const int last = k + fixes; k < last; ++k) {
                clock.advance(10000);
                ship.newSpeedMadeGood(stationSpeed(k));
                ship.newPosition(stationFix(random, k, pen.inAndOut));
                if (k % 5 == 0) paint(layer, view, pen.pixelRatio);
            }
        };
        sail(900);
        expectAsStored(paint(layer, view, pen.pixelRatio), view, "two and a half hours recorded");

        // A repaint of a fix more projects that fix and the position now.
        for (int round = 0; round < 3; ++round) {
            clock.advance(10000);
            ship.newPosition(stationFix(random, k++, pen.inAndOut));
            view.projections = 0;
            paint(layer, view, pen.pixelRatio);
            if (pen.closed && pen.colourMode == 0) continue;
            EXPECT_TRUE(layer.showedCurrentPicture());
            EXPECT_LE(view.projections, 4) << "a fix more on a track of " << k << " fixes";
        }

        view.move(kLon - 0.06 + 10.0 / kScale, kLat + 0.04 - 3.0 / kScale, kScale);
        expectAsStored(paint(layer, view, pen.pixelRatio), view, "panned");
        sail(60);
        expectAsStored(paint(layer, view, pen.pixelRatio), view, "panned, then more fixes");
        view.move(kLon - 0.03, kLat + 0.02, 2.0 * kScale);
        expectAsStored(paint(layer, view, pen.pixelRatio), view, "zoomed in");
        sail(60);
        expectAsStored(paint(layer, view, pen.pixelRatio), view, "zoomed in, then more fixes");
        view.move(kLon - 0.12, kLat + 0.08, kScale / 2.0);
        sail(30);
        expectAsStored(paint(layer, view, pen.pixelRatio), view, "zoomed out, then more fixes");
        trackers.clear();
        targets.clear();
    }
}
