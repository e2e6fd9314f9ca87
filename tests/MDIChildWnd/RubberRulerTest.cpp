// The rubber ruler driven through the chart window's mouse events: placing it
// with two clicks, grabbing an end (the end first), the drag threshold, leaving
// the window, and what its observers are told.
#include "ChartWindowFixture.h"
#include "FastPlot/FastLine.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/RubberRuler.h"

#include <cmath>
#include <vector>

using namespace charttest;
using ::testing::_;

namespace {

// Drives real rubber rulers with mouse events on a chart window and checks their state, their ends
// and what observers are told. RecordingObserver gathers the callbacks into one Report per
// notification, opened by the start point and completed by the end point, bearing and distance.
// Most tests begin with place(), which takes a ruler from NotPlaced through StartPlaced to
// Complete, and go on to grab, drag, swap or repaint it. Positions are compared with client2Geo()
// of the same pixel, so both sides carry the same rounding.
struct Report {
    GeoPos start;
    GeoPos end;
    double bearing = 0.0;
    double distance = 0.0;
};

// Leaves the ruler it watches when it goes first, as the ruler panels do.
class RecordingObserver : public RubberRulerObserver {
public:
    // Passing a ruler only makes the observer remember it; the tests still call attachObserver()
    // to be told anything.
    explicit RecordingObserver(ObservedRubberRuler* observed = nullptr) : RubberRulerObserver(observed) {}
    ~RecordingObserver() override {
        // The pointer is null once the ruler has gone first, so only a living ruler is asked to
        // let go.
        if (ruler) ruler->detachObserver(this);
    }
    // Opens a new report. The other two callbacks write into the last one, so the start point has
    // to come first in each notification; back() on an empty list is undefined.
    void newStartPoint(const GeoPos& position) override { reports.push_back(Report{position, {}, 0.0, 0.0}); }
    void newEndPoint(const GeoPos& position) override { reports.back().end = position; }
    void newDistanceAndBearing(double bearing, double distance) override {
        reports.back().bearing = bearing;
        reports.back().distance = distance;
    }
    std::vector<Report> reports;
};

class RulerOnChart : public ChartWindowFixture {
protected:
    QPoint at(const GeoPos& position) const { return window->geo2Client(position); }
    // A complete ruler from a to b, placed by two clicks.
    void place(RubberRuler& ruler, const QPoint& a, const QPoint& b) {
        move(a);
        click(Qt::LeftButton, a);
        move(b);
        click(Qt::LeftButton, b);
        ASSERT_EQ(ruler.getState(), RubberRuler::Complete);
    }
};

TEST_F(RulerOnChart, TwoClicksPlaceItAndTheObserverHearsEveryStep) {
    RubberRuler ruler(window.get(), 0);
    RecordingObserver observer(&ruler);
    ruler.attachObserver(&observer);
    // Attaching reports the current state at once, here a ruler that has not been placed.
    ASSERT_EQ(observer.reports.size(), 1u);
    EXPECT_EQ(observer.reports[0].start, GeoPos());
    EXPECT_EQ(observer.reports[0].end, GeoPos());
    EXPECT_EQ(observer.reports[0].distance, 0.0);
    ruler.attachObserver(&observer);
    EXPECT_EQ(observer.reports.size(), 2u) << "told again, kept once";
    // Leaves one report, so a single move must bring the count to two. An observer kept twice
    // would make it three.
    observer.reports.erase(observer.reports.begin());

    // Before the first click the ruler is a point following the pointer.
    move(QPoint(200, 300));
    EXPECT_EQ(ruler.getState(), RubberRuler::NotPlaced);
    EXPECT_EQ(observer.reports.size(), 2u) << "one report a move";
    EXPECT_EQ(observer.reports.back().start, observer.reports.back().end);
    EXPECT_EQ(observer.reports.back().distance, 0.0);
    // The ruler consumes both placing clicks, so the kernel must not hear of them.
    EXPECT_CALL(input, leftMouseButtonClickedAt(_, _)).Times(0);
    click(Qt::LeftButton, QPoint(200, 300));
    EXPECT_EQ(ruler.getState(), RubberRuler::StartPlaced);
    move(QPoint(400, 300));
    click(Qt::LeftButton, QPoint(400, 300));
    EXPECT_EQ(ruler.getState(), RubberRuler::Complete);

    const Report& last = observer.reports.back();
    EXPECT_EQ(last.start, window->client2Geo(QPoint(200, 300)));
    EXPECT_EQ(last.end, window->client2Geo(QPoint(400, 300)));
    double course = 0.0;
    double distance = 0.0;
    // The expected distance is computed from the reported ends. Both lie on the same pixel row,
    // hence the bearing of 90.
    last.start.rhumbCourseDistanceTo(last.end, course, distance);
    EXPECT_NEAR(last.bearing, 90.0, 0.01);
    EXPECT_DOUBLE_EQ(last.distance, distance);
    EXPECT_GT(last.distance, 0.1);
}

// Offsets on either side of the grab radius, which is compared as a square: (3, 4) gives 25 and
// grabs, (1, 5) gives 26 and does not.
struct GrabCase {
    const char* name;
    QPoint pressOffset;  // from the end
    bool grabsEnd;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const GrabCase& c, std::ostream* os) { *os << c.name; }

class RulerGrab : public RulerOnChart, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(RulerGrab, PressWithinFivePixelsOfAnEndGrabsIt) {
    const GrabCase& c = GetParam();
    RubberRuler ruler(window.get(), 0);
    place(ruler, QPoint(200, 300), QPoint(400, 300));
    const GeoPos end = ruler.getEnd();
    const QPoint pressAt = at(end) + c.pressOffset;
    press(Qt::LeftButton, pressAt);
    if (c.grabsEnd) {
        EXPECT_EQ(ruler.getState(), RubberRuler::EndGrabbed);
        // The end takes the press position at once, without waiting for a drag.
        EXPECT_EQ(ruler.getEnd(), window->client2Geo(pressAt)) << "the end jumps to the press";
    } else {
        EXPECT_EQ(ruler.getState(), RubberRuler::Complete);
        EXPECT_EQ(ruler.getEnd(), end);
    }
    release(Qt::LeftButton, pressAt);
    EXPECT_EQ(ruler.getState(), RubberRuler::Complete);
}

INSTANTIATE_TEST_SUITE_P(Table, RulerGrab,
                         ::testing::Values(GrabCase{"onTheEnd", QPoint(0, 0), true},
                                           GrabCase{"squared25", QPoint(3, 4), true},
                                           GrabCase{"fiveStraight", QPoint(0, -5), true},
                                           GrabCase{"squared26", QPoint(1, 5), false},
                                           GrabCase{"sixStraight", QPoint(6, 0), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulerOnChart, EndsCloseTogetherAreGrabbedByTheEnd) {
    RubberRuler ruler(window.get(), 1);
    // The ends are 3 pixels apart, so a press right on the start is within reach of both, and the
    // end has to win.
    place(ruler, QPoint(300, 300), QPoint(303, 300));
    const GeoPos start = ruler.getStart();
    press(Qt::LeftButton, at(start));
    EXPECT_EQ(ruler.getState(), RubberRuler::EndGrabbed);
    EXPECT_EQ(ruler.getStart(), start);
    release(Qt::LeftButton, at(start));
}

TEST_F(RulerOnChart, GrabbedEndFollowsOnlyFromTenPixelsOn) {
    RubberRuler ruler(window.get(), 0);
    place(ruler, QPoint(200, 300), QPoint(400, 300));
    const QPoint grab = at(ruler.getEnd());
    press(Qt::LeftButton, grab);
    const GeoPos grabbed = ruler.getEnd();

    // Short of the threshold: the move reaches the kernel, the end stays.
    EXPECT_CALL(input, mouseMovingAt(_, _)).Times(1);
    // 36 + 49 = 85, short of the 100 that ten pixels make when squared.
    move(grab + QPoint(6, 7));  // squared 85
    EXPECT_EQ(ruler.getState(), RubberRuler::EndGrabbed);
    EXPECT_EQ(ruler.getEnd(), grabbed);
    ::testing::Mock::VerifyAndClearExpectations(&input);

    // At ten pixels the ruler takes the move but does not move the end yet.
    EXPECT_CALL(input, mouseMovingAt(_, _)).Times(0);
    // 36 + 64 = 100, so the threshold itself already counts as a drag. The earlier expectation was
    // verified and cleared first, so this move is judged by the new one alone.
    move(grab + QPoint(6, 8));  // squared 100
    EXPECT_EQ(ruler.getState(), RubberRuler::DraggingEnd);
    EXPECT_EQ(ruler.getEnd(), grabbed);
    move(grab + QPoint(40, 30));
    EXPECT_EQ(ruler.getEnd(), window->client2Geo(grab + QPoint(40, 30)));
    // Released at a spot no move has reported, which shows that the release itself sets the final
    // end.
    release(Qt::LeftButton, grab + QPoint(50, 30));
    EXPECT_EQ(ruler.getState(), RubberRuler::Complete);
    EXPECT_EQ(ruler.getEnd(), window->client2Geo(grab + QPoint(50, 30)));
}

TEST_F(RulerOnChart, LeavingWhileDraggingCompletesAtTheLastPosition) {
    RubberRuler ruler(window.get(), 0);
    place(ruler, QPoint(200, 300), QPoint(400, 300));
    const QPoint grab = at(ruler.getStart());
    press(Qt::LeftButton, grab);
    EXPECT_EQ(ruler.getState(), RubberRuler::StartGrabbed);
    // The first move only crosses the threshold and starts the drag; it takes the second to shift
    // the start.
    move(grab + QPoint(0, 20));
    move(grab + QPoint(0, 60));
    const GeoPos last = ruler.getStart();
    window->mouseLeave();
    // No release is sent after leaving, so the fixture's record of held buttons is cleared by
    // hand.
    held = Qt::NoButton;
    EXPECT_EQ(ruler.getState(), RubberRuler::Complete);
    // Compared as pixels, so a tiny difference in the position does not matter.
    EXPECT_EQ(at(ruler.getStart()), at(last));
}

TEST_F(RulerOnChart, GreatCircleSettingTakesEffectAtTheNextPaint) {
    RubberRuler ruler(window.get(), 0);
    place(ruler, QPoint(100, 100), QPoint(900, 700));
    // Attached after the placing, so the report made on attaching is the only one so far.
    RecordingObserver observer(&ruler);
    ruler.attachObserver(&observer);
    const Report rhumb = observer.reports.back();
    ASSERT_FALSE(ruler.isGreatCircleMode());
    // A rhumb line is straight on a Mercator chart, so its two ends are enough to draw it.
    EXPECT_EQ(ruler.getLine()->getNumberOfPoints(), 2);

    KernalSettings::getInstance()->setRubberRuler1GCMode(true);
    EXPECT_EQ(observer.reports.size(), 1u) << "nothing before the paint";
    // The ruler picks the setting up while painting, so the grab is what switches the mode and
    // tells the observer.
    window->grab();
    ASSERT_EQ(observer.reports.size(), 2u);
    EXPECT_TRUE(ruler.isGreatCircleMode());
    double course = 0.0;
    double distance = 0.0;
    ruler.getStart().greatCircleCourseDistanceTo(ruler.getEnd(), course, distance);
    EXPECT_DOUBLE_EQ(observer.reports.back().bearing, course);
    EXPECT_DOUBLE_EQ(observer.reports.back().distance, distance);
    EXPECT_NE(observer.reports.back().bearing, rhumb.bearing);
    // A further paint with the mode unchanged must stay silent, or observers would be told at
    // every frame.
    window->grab();
    EXPECT_EQ(observer.reports.size(), 2u) << "told once";
}

TEST_F(RulerOnChart, SwappedRhumbRulerTurnsItsBearingAndKeepsItsDistance) {
    RubberRuler ruler(window.get(), 0);
    place(ruler, QPoint(100, 100), QPoint(700, 500));
    const double bearing = ruler.getBearing();
    const double distance = ruler.getDistance();
    ruler.swapPoints();
    // Wraps the opposite bearing into the circle: 270 + 180 = 450 becomes 90.
    EXPECT_NEAR(ruler.getBearing(), std::fmod(bearing + 180.0, 360.0), 1e-9);
    EXPECT_NEAR(ruler.getDistance(), distance, 1e-9);
}

TEST_F(RulerOnChart, GoingRulerLeavesItsObserversAndItsWindow) {
    // Declared outside the block so that it outlives the ruler.
    RecordingObserver observer;
    {
        RubberRuler ruler(window.get(), 0);
        ruler.attachObserver(&observer);
        // The observer was made without a ruler, so the link back is set separately. The ruler
        // must clear it on going, or the observer's destructor would call into a dead object.
        observer.setRubberRuler(&ruler);
        ASSERT_EQ(window->getRubberRulers().size(), 1u);
    }
    EXPECT_EQ(observer.getRubberRuler(), nullptr);
    EXPECT_TRUE(window->getRubberRulers().empty());
}

TEST_F(RulerOnChart, EndsAreMarkedOnlyAfterAHoverQueryFoundOne) {
    RubberRuler ruler(window.get(), 0);
    place(ruler, QPoint(200, 300), QPoint(400, 300));
    const QImage plain = window->grab().toImage();
    // The query also changes what is painted: a hit marks the ends from the next paint on, and the
    // miss further down takes the marks away again.
    EXPECT_TRUE(ruler.isNearEndPoint(window->client2Geo(at(ruler.getStart()) + QPoint(2, 2))));
    const QImage marked = window->grab().toImage();
    // Off the ruler's own line, which runs level to the right from the start, so a change in this
    // pixel can only come from the mark.
    const QPoint mark = at(ruler.getStart()) + QPoint(5, -5);
    EXPECT_NE(plain.pixelColor(mark), marked.pixelColor(mark));
    EXPECT_GT(marked.pixelColor(mark).blue() - marked.pixelColor(mark).red(), 50) << "blue";
    EXPECT_FALSE(ruler.isNearEndPoint(window->client2Geo(QPoint(300, 500))));
    EXPECT_EQ(window->grab().toImage().pixelColor(mark), plain.pixelColor(mark));
}

} // namespace
