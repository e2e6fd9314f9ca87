// In every kind of chart view the chart window has, the picture of the
// recorded tracks of a moved view is drawn aside from the view's frozen copy:
// the paint on the GUI thread places a handful of positions, not the tracks'
// points, and the picture shown at last draws each track as the view draws
// its stored line.
#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "CM93e2/CM93e2PresLib.h"
#include "CM93e2/CM93e2Viewer.h"
#include "Cmntmax/CMNTMaxPresLib.h"
#include "Cmntmax/CMNTMaxViewer.h"
#include "FastPlot/UserPlotSettings.h"
#include "PresLib/Mercator.h"
#include "TerrainBase/TerrainBase.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/TrackLayer.h"
#include "TrackerTestSupport.h"
#include "TrackerViewSupport.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/ScreenMetrics.h"
#include "support/ImageDifference.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace trackertest;
using zelvo::platform::ScopedClockOverride;

namespace {

// All four kinds of chart view are built with this one key.
constexpr char kViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";
constexpr double kLat = 56.0;
constexpr double kLon = 8.0;
// About 25 m a pixel on a screen of 4000 pixels a metre: the ships' area
// fills the 300 x 200 view.
constexpr double kScale = 100000.0;

// The chart view as the track layer is given it, counting the positions
// placed through it (on the GUI thread); its frozen copy is the view's own.
class CountingView : public PlotView {
public:
    // Keeps a reference, so the chart view has to outlive this object.
    explicit CountingView(const PresLib& view) : library(view) {}
    QPoint geo2Client(const GeoPos& position) const override {
        ++placed;
        return library.geo2Client(position);
    }
    QRect getClientRect() const override { return library.getClientRect(); }
    bool intersectsView(const GeoPosRect& rect) const override { return library.intersectsView(rect); }
    std::uint64_t getViewSerial() const override { return library.getViewSerial(); }
    // The copy comes from the chart view itself, so positions placed through it leave the count
    // alone. That is what separates drawing done aside from drawing done in the paint call.
    std::unique_ptr<PlotView> frozenCopy() const override { return library.frozenCopy(); }

    // Mutable because geo2Client is const and still has to count.
    mutable long placed = 0;

private:
    const PresLib& library;
};

// A name for the failure trace and a function that builds a new view of that kind.
struct Kind {
    const char* what;
    std::function<std::unique_ptr<PresLib>()> make;
};

// An empty folder stands in for all three paths, so no engine is found there; the null map
// confirms that the view runs without one.
std::unique_ptr<PresLib> cm93WithoutEngine() {
    const std::string none = zelvo::test::freshDir("no-cm93").string() + "/";
    auto library = std::make_unique<CM93e2PresLib>(kViewKey, nullptr, none, none, none, 250, 200);
    library->createViewer();
    EXPECT_EQ(library->getViewer()->getMap(), nullptr);
    return library;
}

// The null view confirms that the components are absent, so the case tests what its name says.
std::unique_ptr<PresLib> ntMaxWithoutComponents() {
    auto library = std::make_unique<CMNTMaxPresLib>(kViewKey, nullptr, 250, 200);
    EXPECT_EQ(library->getViewer()->getView(), nullptr);
    return library;
}

class TrackLayerChartViewsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        UserPlotSettings::setTransparencyPercent(40);
        UserPlotSettings::setUserPlotTypeShown(UPT_ARPA_TRACKS | UPT_AIS_TRACKS, true);
        arpa = std::make_unique<Arpa>(nullptr, ArpaRegistryKey);
        arpa->newPosition(GeoPos(kLat, kLon));
        TrackLineSettings everyFix;
        // With both limits at zero every fix is stored, which the count of points in the test
        // relies on.
        everyFix.setSeconds(0);
        everyFix.setFathoms(0);
        everyFix.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Medium, ColorRGBA(0, 0, 200, 255)));
        for (int ship = 0; ship < 3; ++ship) {
            targets.push_back(std::make_unique<ArpaTarget>(ship + 1, arpa.get()));
            targets.back()->targetType = ArpaTarget::AISTarget;
            // The tracker takes the target's raw pointer. The vector holds unique_ptrs, so the
            // target stays where it is when the vector grows.
            trackers.push_back(std::make_unique<ArpaTargetTracker>(ArpaTrackerRegistryKey, map, targets.back().get()));
            trackers.back()->setLineSettings(everyFix);
        }
    }
    // Trackers go before the targets they watch, and targets before their Arpa. Ending a tracker
    // moves its track into the map, so all of this comes before the store's own teardown.
    void TearDown() override {
        trackers.clear();
        targets.clear();
        arpa.reset();
        StoreTest::TearDown();
    }

    // Hours of fixes every 10 s: each ship weaves to and fro across the view.
    void record(ScopedClockOverride& clock, int fixes) {
        // Fixes go straight to the trackers, past the targets' bearing and range. 1000 fixes 10 s
        // apart make 10000 s, or about 2.8 hours. The phase shift of 2.1 a ship keeps the three
        // tracks from lying on one another.
        for (int k = 0; k < fixes; ++k) {
            clock.advance(10000);
            for (std::size_t ship = 0; ship < trackers.size(); ++ship) {
                const double phase = static_cast<double>(ship) * 2.1;
                trackers[ship]->newPosition(GeoPos(kLat + 0.012 * std::sin(k / 37.0 + phase),
                                                   kLon + 0.05 * std::sin(k / 113.0 + phase) +
                                                       0.004 * std::sin(k / 7.0)));
            }
        }
    }
    std::size_t storedPoints() const {
        std::size_t points = 0;
        for (const auto& tracker : trackers) points += tracker->getDrawing().getPointCount();
        return points;
    }

    // Starts from a blank image each time, so nothing of an earlier paint can pass for part of
    // this one.
    QImage paint(TrackLayer& layer, const PlotView& view) {
        QImage chart = blank();
        QPainter painter(&chart);
        std::vector<Tracker*> all;
        for (const auto& tracker : trackers) all.push_back(tracker.get());
        layer.paint(painter, view, all);
        return chart;
    }
    // The chart draws the stored lines with the positions now appended, as
    // the view draws them, within a pixel, in their colour.
    void expectAsStored(const QImage& chart, const PlotView& view, const std::string& what) {
        QImage expected = blank();
        {
            // The inner block ends the painter before the image is compared.
            QPainter painter(&expected);
            ASSERT_TRUE(paintStoredLines(painter, map, trackers, view)) << what;
        }
        const zelvo::test::DrawnApart apart = zelvo::test::drawnApart(chart, expected, blank().pixel(0, 0));
        EXPECT_LE(apart.farthest, 1) << what << ": " << apart.drawnByOneOnly << " pixels drawn by one alone";
        EXPECT_EQ(apart.inOtherColours, 0) << what << ": first at " << apart.firstInOtherColour;
        // Two blank images would agree perfectly, so the expected one must hold more than 200
        // drawn pixels.
        EXPECT_GT(apart.drawnByExpected, 200) << what << ": the tracks are in the view";
    }

    std::unique_ptr<Arpa> arpa;
    std::vector<std::unique_ptr<ArpaTarget>> targets;
    std::vector<std::unique_ptr<ArpaTargetTracker>> trackers;
};

} // namespace

TEST_F(TrackLayerChartViewsTest, AMovedViewsPictureIsDrawnAsideInEveryKindOfChartView) {
    // 1000 by 800 pixels over the 250 by 200 millimetres given to the views is 4 pixels a
    // millimetre, the 4000 a metre that kScale is reckoned with.
    zelvo::platform::ScopedScreenPixelsOverride screen(1000, 800);
    zelvo::platform::ScriptedMessageBoxes boxes;
    ScopedClockOverride clock(100000);
    // Recorded once and shared by all the kinds: 3 ships times 1000 fixes give the 3000 points
    // asserted next.
    record(clock, 1000);
    ASSERT_GE(storedPoints(), 3000u);

    const Kind kinds[] = {
        {"terrain", [] { return std::make_unique<TerrainBase>(kViewKey, nullptr, 250, 200); }},
        {"CM93 without its engine", cm93WithoutEngine},
        {"NT/MAX without its components", ntMaxWithoutComponents},
        {"Mercator", [] { return std::make_unique<Mercator>(kViewKey, nullptr, 250, 200); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const std::unique_ptr<PresLib> library = kind.make();
        library->setClientRect(RECT{0, 0, 300, 200});
        library->setMapScaleAndCentre(kScale, GeoPos(kLat, kLon));
        const CountingView view(*library);

        // A new layer for each kind, so no picture drawn for one view is carried over to the next.
        AsideTrackLayer aside;
        TrackLayer& layer = aside.layer;
        // Repaints through the counting view until the picture is whole, then compares it with the
        // stored lines drawn through the chart view directly.
        const auto paintUntilWhole = [&](const std::string& what) {
            expectAsStored(aside.paintUntilWhole([&] { return paint(layer, view); }, what), *library, what);
        };
        paintUntilWhole("the first paint");

        // The pan is about 9 pixels north and 17 east at 25 m a pixel, so most of the old picture
        // is still in view. A smaller scale number zooms in: 100000 / 1.6 is 62500.
        const struct Move {
            const char* what;
            double scale;
            double latitude;
            double longitude;
        } moves[] = {
            {"panned", kScale, kLat - 0.002, kLon + 0.007},
            {"zoomed in", kScale / 1.6, kLat + 0.003, kLon - 0.01},
            {"zoomed out", kScale * 1.3, kLat, kLon},
        };
        for (const Move& move : moves) {
            library->setMapScaleAndCentre(move.scale, GeoPos(move.latitude, move.longitude));
            // Reset after the move, so the count covers just the one paint that follows. The image
            // that paint returns is not looked at.
            view.placed = 0;
            paint(layer, view);
            // With 3000 points the limit is 150 positions; a paint that placed the points itself
            // would go far beyond it.
            EXPECT_LT(view.placed, static_cast<long>(storedPoints() / 20))
                << move.what << ": the paint after the move placed the tracks' points itself";
            paintUntilWhole(move.what);
        }
    }
}
