// The chart's picture of the recorded tracks, drawn into a bit at a time,
// paints what the tracks' stored lines paint whole, within a pixel, through
// whatever happens to them; and a repaint with nothing new draws nothing into
// it again.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "ColorGrades/ColorGradeParams.h"
#include "ColorGrades/ColorGradesManager.h"
#include "FastPlot/PlotView.h"
#include "FastPlot/UserPlotSettings.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/TrackLayer.h"
#include "TrackerTestSupport.h"
#include "TrackerViewSupport.h"
#include "platform/Clock.h"
#include "support/ImageDifference.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace trackertest;
using zelvo::platform::ScopedClockOverride;

namespace {

// Targets with recorded tracks, half of them AIS, half radar targets.
class Fleet {
public:
    // Numbers run on from firstNumber. For six ships from 1, targets 1, 3 and 5 are AIS and 2, 4
    // and 6 radar, so hiding one kind leaves the other in the picture.
    Fleet(Arpa& arpa, const std::string& map, int firstNumber, int count) {
        TrackLineSettings everyPosition;
        everyPosition.setSeconds(0);
        everyPosition.setFathoms(0);
        everyPosition.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Medium, ColorRGBA(0, 0, 200, 255)));
        for (int k = 0; k < count; ++k) {
            targets.push_back(std::make_unique<ArpaTarget>(firstNumber + k, &arpa));
            targets.back()->targetType = k % 2 == 0 ? ArpaTarget::AISTarget : ArpaTarget::RadarTarget;
            trackers.push_back(std::make_unique<ArpaTargetTracker>(ArpaTrackerRegistryKey, map, targets.back().get()));
            trackers.back()->setLineSettings(everyPosition);
        }
    }
    // Leaves out the slots whose recorder has ended. The pointers are borrowed and hold until that
    // tracker is reset.
    std::vector<Tracker*> all() const {
        std::vector<Tracker*> list;
        for (const auto& tracker : trackers)
            if (tracker) list.push_back(tracker.get());
        return list;
    }

    // Declared before the trackers, so it is destroyed after them: a tracker never outlives its
    // target here.
    std::vector<std::unique_ptr<ArpaTarget>> targets;
    std::vector<std::unique_ptr<ArpaTargetTracker>> trackers;
};

class TrackLayerTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        UserPlotSettings::setUserPlotTypeShown(UPT_ARPA_TRACKS | UPT_AIS_TRACKS, true);
        arpa = std::make_unique<Arpa>(nullptr, ArpaRegistryKey);
        arpa->newPosition(GeoPos(56.0, 8.0));
        cached = std::make_unique<Fleet>(*arpa, map, 1, kShips);
        for (int k = 0; k < kShips; ++k) positions.emplace_back(lane(k), 7.86);
    }
    // The colour mode and the shown types are static settings that outlast a test, so they are put
    // back for the next one.
    void TearDown() override {
        UserPlotSettings::setTrackColorMode(0);
        UserPlotSettings::setUserPlotTypeShown(UPT_ARPA_TRACKS | UPT_AIS_TRACKS, true);
        cached.reset();
        arpa.reset();
        StoreTest::TearDown();
    }

    // Each ship keeps to a lane of its own.
    static double lane(int ship) { return 56.095 - 0.03 * ship; }

    // Every ship moves on eastwards, weaving, and stores the fix.
    void sail(ScopedClockOverride& clock, int fixes) {
        for (int fix = 0; fix < fixes; ++fix) {
            clock.advance(1000);
            // Counts on across calls, so each ship's weave continues where the last call left it.
            ++fixesSailed;
            for (int k = 0; k < kShips; ++k) {
                // Lanes are 0.03 degrees apart and the weave is 0.006 to either side, 30 and 6
                // pixels at 1000 pixels a degree, so the tracks keep clear of each other.
                positions[k] = GeoPos(lane(k) + 0.006 * std::sin(fixesSailed / 4.0 + k) + step(random) * 0.0003,
                                      positions[k].getLon() + 0.0015 + step(random) * 0.0005);
                // Speeds run from 2 to 10: ship 3 at fix 7 gets 2 + 10 % 9 = 3.
                const double speed = 2.0 + (fix + k) % 9;
                // Skipped only after the position is worked out, so the random numbers drawn for
                // the other ships do not depend on which recorders have ended.
                if (!cached->trackers[k]) continue;
                // The speed goes first, so that the point stored by the next call carries it.
                cached->trackers[k]->newSpeedMadeGood(speed);
                cached->trackers[k]->newPosition(positions[k]);
            }
            // The chart repaints at every fix.
            QPainter painter(&chart);
            layer.paint(painter, view, cached->all());
        }
    }

    // What the chart shows now, and what the stored lines with the targets'
    // positions now appended paint whole: the same line within a pixel, in
    // its colours.
    void expectAsStored(const std::string& what) {
        // Earlier paints have left their lines on the chart; the comparison needs this paint
        // alone.
        chart = blank();
        {
            QPainter painter(&chart);
            layer.paint(painter, view, cached->all());
        }
        // One paint must be enough here. A failed assertion leaves only this helper, and the test
        // goes on to its next stage.
        ASSERT_TRUE(layer.showedCurrentPicture()) << what;
        QImage expected = blank();
        {
            QPainter painter(&expected);
            ASSERT_TRUE(paintStoredLines(painter, map, cached->all(), view)) << what;
        }
        const zelvo::test::DrawnApart apart =
            zelvo::test::drawnApart(chart, expected, blank().pixel(0, 0), trackColourShade());
        ASSERT_LE(apart.farthest, 1) << what << ": " << apart.drawnByOneOnly << " pixels drawn by one alone";
        ASSERT_EQ(apart.inOtherColours, 0) << what << ": first at " << apart.firstInOtherColour;
        // Guards against two blank images passing as the same.
        ASSERT_GT(apart.drawnByExpected, 0) << what;
    }

    static constexpr int kShips = 6;
    std::unique_ptr<Arpa> arpa;
    std::unique_ptr<Fleet> cached;
    std::vector<GeoPos> positions;
    int fixesSailed = 0;
    // A fixed seed, so a run repeats the same tracks.
    std::mt19937 random{11};
    std::normal_distribution<double> step{0.0, 1.0};
    MovableView view{7.85, 56.1, 1000.0};
    TrackLayer layer;
    QImage chart = blank();
};

} // namespace

// One layer goes through all the stages, each starting from the picture the last one left, so
// anything stale or missing shows up as a difference at that stage.
TEST_F(TrackLayerTest, ThePictureDrawnBitByBitPaintsWhatTheStoredLinesPaint) {
    ScopedClockOverride clock(100000);
    sail(clock, 30);
    expectAsStored("30 fixes");
    sail(clock, 20);
    expectAsStored("50 fixes");

    UserPlotSettings::setUserPlotTypeShown(UPT_ARPA_TRACKS, false);
    expectAsStored("radar targets' tracks hidden");
    // These fixes are recorded while the radar tracks are hidden and must be there when the tracks
    // are shown again.
    sail(clock, 10);
    UserPlotSettings::setUserPlotTypeShown(UPT_ARPA_TRACKS, true);
    expectAsStored("shown again");

    // Empties the slot but keeps its place, so the other ships keep their index, lane and weave.
    cached->trackers[2].reset();
    expectAsStored("a target's recorder ended");

    // Only the pen is set; the storing limits are the defaults of TrackLineSettings, not the zeros
    // the fleet started with.
    TrackLineSettings red;
    red.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Thick, ColorRGBA(200, 0, 0, 255)));
    cached->trackers[0]->setLineSettings(red);
    sail(clock, 5);
    expectAsStored("a track's pen changed");

    UserPlotSettings::setTrackColorMode(1);
    expectAsStored("tracks in speed colours");
    sail(clock, 15);
    expectAsStored("more fixes in speed colours");
    // The colour mode stays the same while its scale changes, so points already drawn need new
    // colours.
    ASSERT_TRUE(setTrackSpeedColorGrade(ColorGradeParams{0.0f, 30.0f, 3.0f, 2}));
    expectAsStored("the speed colour scale changed");
    UserPlotSettings::setTrackColorMode(0);
    expectAsStored("plain again");

    view.move(7.8, 56.15, 800.0);
    expectAsStored("the view moved");
    sail(clock, 10);
    expectAsStored("more fixes in the moved view");
}

TEST_F(TrackLayerTest, ARepaintDrawsIntoThePictureOnlyWhatWasAddedSince) {
    ScopedClockOverride clock(100000);
    sail(clock, 40);
    // The count runs on over the layer's life, so the checks compare differences.
    const std::size_t before = layer.getSegmentsDrawn();
    QPainter painter(&chart);
    layer.paint(painter, view, cached->all());
    EXPECT_EQ(layer.getSegmentsDrawn(), before) << "nothing changed";
    // Ended because sail opens a painter of its own on the same image, and an image takes one
    // painter at a time.
    painter.end();

    // Each ship stores a point: what was the newest segment of its track goes
    // into the picture.
    sail(clock, 1);
    // At most one segment a ship, six in all; drawing the tracks afresh would take over 200.
    EXPECT_LE(layer.getSegmentsDrawn() - before, static_cast<std::size_t>(kShips));
    EXPECT_GT(layer.getSegmentsDrawn(), before);
}
