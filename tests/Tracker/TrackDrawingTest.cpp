// A recorder paints its track as the stored line with the latest position
// appended is painted, within a pixel, whatever the view does; it keeps 12
// bytes a point on the heap, and a paint of the chart's picture works through only the
// points recorded since the last.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "ColorGrades/ColorGradeParams.h"
#include "ColorGrades/ColorGradesManager.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "HeapCounts.h"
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

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace trackertest;
using zelvo::platform::ScopedClockOverride;

namespace {

class RecordedTrackTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        UserPlotSettings::setTransparencyPercent(40);
        vessel = std::make_unique<Vessel>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        vessel->notifyPosition(position);
        everyPosition.setSeconds(0);
        everyPosition.setFathoms(0);
    }
    void TearDown() override {
        UserPlotSettings::setTrackColorMode(0);
        StoreTest::TearDown();
    }

    // What the recorder paints, and what the line it stored paints with the
    // latest position appended.
    void expectPaintedAsStored(Tracker& tracker, const PlotView& view, const std::string& what) {
        QImage drawn = blank();
        {
            QPainter painter(&drawn);
            ASSERT_TRUE(tracker.paintTrack(painter, view)) << what;
        }
        std::unique_ptr<FastLine> stored = FastPlotDB::getFastLine(map, tracker.getLineId());
        ASSERT_NE(stored, nullptr) << what;
        stored->appendPoint(tracker.getCurrentPosition());
        QImage expected = blank();
        {
            QPainter painter(&expected);
            stored->paint(painter, view, false, false);
        }
        // The same line, within a pixel and in its colours: a pixel drawn by
        // one of them alone lies next to one the other draws, and a pixel both
        // draw is of one colour in both, to a shade of the scale.
        const zelvo::test::DrawnApart apart =
            zelvo::test::drawnApart(drawn, expected, blank().pixel(0, 0), trackColourShade());
        ASSERT_LE(apart.farthest, 1) << what << ": " << apart.drawnByOneOnly << " pixels drawn by one alone";
        ASSERT_EQ(apart.inOtherColours, 0) << what << ": first at " << apart.firstInOtherColour;
        ASSERT_NE(drawn, blank()) << what << ": the track is in the view";
    }

    // The next position of a wandering ship.
    GeoPos wander(double spread) {
        position = GeoPos(position.getLat() + step(random) * spread, position.getLon() + step(random) * spread);
        return position;
    }

    GeoPos position{56.0, 8.0};
    std::unique_ptr<Vessel> vessel;
    TrackLineSettings everyPosition;
    std::mt19937 random{7};
    std::normal_distribution<double> step{0.0, 1.0};
};

} // namespace

TEST_F(RecordedTrackTest, TheRecorderPaintsWhatItsStoredLinePaintsWhateverTheViewDoes) {
    ScopedClockOverride clock(100000);
    VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());
    everyPosition.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Thin, ColorRGBA(0, 0, 200, 255)));
    tracker.setLineSettings(everyPosition);
    // 300 x 200 pixels round the start at 1000 a degree; then zoomed out and
    // moved; a second view of its own beside it.
    MovableView view(7.85, 56.1, 1000.0);
    MovableView other(7.0, 57.0, 100.0);
    std::uniform_real_distribution<double> speeds(2.0, 14.0);
    for (int fix = 1; fix <= 900; ++fix) {
        clock.advance(1000);
        vessel->notifySpeedMadeGood(std::round(speeds(random)));
        if (fix % 3 == 0) vessel->notifyDepth(std::round(speeds(random) * 3.0));
        // Slow stretches put many points on one pixel.
        vessel->notifyPosition(wander(fix % 200 < 100 ? 0.004 : 0.0004));
        if (fix % 150 == 0) UserPlotSettings::setTrackColorMode((fix / 150) % 3);
        if (fix == 400) view.move(7.5, 56.3, 400.0);
        if (fix == 600) view.move(position.getLon() - 0.1, position.getLat() + 0.05, 1500.0);
        if (fix % 25 != 0) continue;
        const std::string what = std::to_string(fix) + " fixes, colour mode " +
                                 std::to_string(UserPlotSettings::getTrackColorMode());
        expectPaintedAsStored(tracker, view, what);
        if (fix % 100 == 0) expectPaintedAsStored(tracker, other, what + ", the other view");
    }
}

TEST_F(RecordedTrackTest, APaintWorksThroughOnlyThePointsRecordedSinceTheLast) {
    ScopedClockOverride clock(100000);
    VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());
    tracker.setLineSettings(everyPosition);
    for (int fix = 0; fix < 2000; ++fix) {
        clock.advance(1000);
        vessel->notifyPosition(wander(0.002));
    }
    MovableView view(position.getLon() - 0.15, position.getLat() + 0.1, 1000.0);
    QImage image = blank();
    QPainter painter(&image);
    TrackLayer layer;
    layer.paint(painter, view, {&tracker});
    for (int round = 0; round < 5; ++round) {
        for (int fix = 0; fix < 3; ++fix) {
            clock.advance(1000);
            vessel->notifyPosition(wander(0.002));
        }
        // Reading the line again finds the points drawn.
        if (round == 2) tracker.reloadFastLine();
        view.projections = 0;
        layer.paint(painter, view, {&tracker});
        // The three new points and the latest position.
        EXPECT_LE(view.projections, 4) << "round " << round << " of a track of 2000 points";
    }
}

TEST_F(RecordedTrackTest, TheRecorderHoldsAtMostTwelveBytesAPoint) {
    ScopedClockOverride clock(100000);
    VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());
    tracker.setLineSettings(everyPosition);
    MovableView view(7.9, 56.1, 1000.0);
    QImage image = blank();
    QPainter painter(&image);
    const std::size_t empty = tracker.getDrawing().heldBytes();
    // Eastwards out of the view and on for 5000 points.
    for (int fix = 1; fix <= 5000; ++fix) {
        clock.advance(1000);
        position = GeoPos(56.0 + 0.01 * std::sin(fix / 50.0), 8.0 + fix * 0.002);
        vessel->notifyPosition(position);
        if (fix % 10 == 0) {
            ASSERT_TRUE(tracker.paintTrack(painter, view));
        }
    }
    const std::size_t points = tracker.getDrawing().getPointCount();
    EXPECT_GE(points, 5000u);
    // The points, and at most one block not yet filled.
    EXPECT_LE(tracker.getDrawing().heldBytes() - empty, 12 * points + TrackPoints::kLargestBlock * sizeof(TrackPoint) + 512)
        << points << " points";
}

TEST_F(RecordedTrackTest, ATargetsTrackInSpeedColoursShowsEachPointsSpeedAtOnce) {
    ScopedClockOverride clock(100000);
    UserPlotSettings::setTrackColorMode(1);
    Arpa arpa(nullptr, ArpaRegistryKey);
    arpa.newPosition(GeoPos(56.0, 8.0));
    ArpaTarget target(12, &arpa);
    target.targetType = ArpaTarget::AISTarget;
    ArpaTargetTracker tracker(ArpaTrackerRegistryKey, map, &target);
    everyPosition.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Thick, ColorRGBA(0, 0, 0, 255)));
    tracker.setLineSettings(everyPosition);
    MovableView view(7.85, 56.1, 1000.0);
    for (int fix = 1; fix <= 40; ++fix) {
        clock.advance(10000);
        tracker.newSpeedMadeGood(2.0 + fix % 7 * 3.0);
        tracker.newPosition(wander(0.004));
    }
    expectPaintedAsStored(tracker, view, "40 fixes at changing speeds");
}

TEST_F(RecordedTrackTest, ALineChangedInTheStoreIsPaintedAsStoredOnceReadAgain) {
    ScopedClockOverride clock(100000);
    VesselTracker tracker(OwnShipTrackerRegistryKey, map, vessel.get());
    tracker.setLineSettings(everyPosition);
    MovableView view(7.85, 56.1, 1000.0);
    for (int fix = 1; fix <= 60; ++fix) {
        clock.advance(1000);
        vessel->notifyPosition(wander(0.004));
    }
    expectPaintedAsStored(tracker, view, "as recorded");
    // A point moved in the store (the line editor's way), a pen and a note set.
    std::unique_ptr<FastLine> stored = FastPlotDB::getFastLine(map, tracker.getLineId());
    ASSERT_NE(stored, nullptr);
    stored->setPointPos(30, GeoPos(56.02, 8.03));
    ASSERT_TRUE(FastPlotDB::updateFastLine(map, *stored));
    FastLineAttributeUpdate update;
    update.lineAttributes = UserLineAttributes(1, UserLineAttributes::Medium, ColorRGBA(0, 150, 0, 255));
    update.noteText = std::string("moved");
    ASSERT_TRUE(FastPlotDB::updateFastLineAttributes(map, tracker.getLineId(), update));
    tracker.reloadFastLine();
    expectPaintedAsStored(tracker, view, "after the change");
}

// A track keeps its points, in speed or depth colours values and all, in at
// most 12 bytes a point as the heap counts them, whatever its blocks and their
// owners' counts take beside them, at every length from a few hours of a busy
// target to days; and what it says it holds is what the heap gave it.
TEST(TrackPointsHeap, ATrackTakesAtMostTwelveBytesAPointFromTheHeap) {
    if (!heapCounts()) GTEST_SKIP() << "malloc is not glibc's: its heap counts nothing";
    // Every track built is kept to the end: the heap counts memory freed into
    // its per-thread caches as in use, and would count a block taken from
    // there again as nothing.
    const std::size_t counts[] = {32000, 48000, 64000, 97000, 128000};
    std::vector<TrackPoints> tracks(2 * std::size(counts));
    auto track = tracks.begin();
    for (const bool coloured : {false, true})
        for (const std::size_t count : counts) {
            SCOPED_TRACE(std::to_string(count) + (coloured ? " points in colours" : " plain points"));
            TrackPoints& points = *track++;
            const std::size_t before = heapInUse();
            points.clear(coloured);
            for (std::size_t i = 0; i < count; ++i)
                points.append(56.0 + 0.01 * std::sin(i / 50.0), 8.0 + i * 0.0001, 3.0f + static_cast<float>(i % 9));
            const std::size_t heap = heapInUse() - before;
            EXPECT_LE(heap, 12 * count) << static_cast<double>(heap) / count << " bytes a point";
            EXPECT_NEAR(static_cast<double>(points.heldBytes()), static_cast<double>(heap), heap / 50.0);
        }
}

// The speed or depth a point is shaded by reads back as recorded to within
// its eleventh significant bit, finer than a colour scale's shades: the
// colours drawn are those of the values recorded. A value that is no number
// stays one, and so does an infinity; negative depths keep their sign.
TEST_F(RecordedTrackTest, ATrackInColoursKeepsItsValuesInTheirColours) {
    ASSERT_TRUE(setTrackSpeedColorGrade(ColorGradeParams{0.0f, 15.0f, 2.0f, 1}));
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInfinity = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f,  0.004f, 0.1f,   1.5f,    7.77f,  14.99f,  15.01f, 23.7f,   33.3f, 99.9f,
                            -0.3f, -2.5f,  -17.25f, 127.3f, 255.9f, 1000.7f, 4321.f, 10994.f, kNaN,  kInfinity};
    TrackPoints points;
    points.clear(true);
    for (const float value : values) points.append(56.0, 8.0, value);
    ASSERT_EQ(points.size(), std::size(values));
    const auto channels = [](COLORREF colour) {
        return std::array<int, 3>{static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                  static_cast<int>((colour >> 16) & 0xFF)};
    };
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const float recorded = values[i];
        const float held = points[i].value;
        SCOPED_TRACE(recorded);
        if (std::isnan(recorded)) {
            EXPECT_TRUE(std::isnan(held));
            continue;
        }
        if (std::isinf(recorded)) {
            EXPECT_EQ(held, recorded);
            continue;
        }
        EXPECT_LE(std::abs(held - recorded), std::abs(recorded) / 2048.0f + 1e-7f) << held;
        EXPECT_EQ(std::signbit(held), std::signbit(recorded));
        for (ColorGradient* grade : {&trackSpeedGradient, &trackSoundingGradient}) {
            const std::array<int, 3> want = channels(grade->getColor(recorded));
            const std::array<int, 3> got = channels(grade->getColor(held));
            for (std::size_t c = 0; c < 3; ++c) EXPECT_LE(std::abs(got[c] - want[c]), 1) << "channel " << c;
        }
    }
}
