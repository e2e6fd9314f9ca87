// The tools on the chart window: the order in which destination markers,
// rubber rulers and area selectors are offered events, what they consume, and
// how leaving the window and destroying it reach them.
#include "ChartWindowFixture.h"
#include "ChartToolDoubles.h"
#include "Vessel/DestinationMarker.h"

#include <QPainter>

using namespace charttest;
using ::testing::_;
using ::testing::Return;

namespace {

// Puts stub rulers, stub selectors and a real destination marker on one chart window and counts
// which of them hear each mouse event. A press is offered to the marker first, then to the rulers,
// then to the selectors, and one that is consumed goes no further than its own group. Rulers are
// attached and detached by the tests, while selectors do both themselves. The window outlives the
// local stubs except where a test destroys it on purpose.
class ChartTools : public ChartWindowFixture {};

TEST_F(ChartTools, DestinationMarkerTakesTheLeftPressBeforeRulersAndSelectors) {
    DestinationMarker marker(1, nullptr);
    marker.resetEditState();
    marker.setDestination(window->client2Geo(QPoint(400, 300)));
    // The window finds the marker through its host, so nothing is attached to the window itself.
    ON_CALL(host, getDestinationMarker(1)).WillByDefault(Return(&marker));
    StubRuler ruler;
    window->attachRubberRuler(&ruler);
    StubAreaSelector selector(window.get(), AreaSelector::Complete);
    const QPoint near = window->geo2Client(marker.getDestination()) + QPoint(2, 1);
    move(near);
    press(Qt::LeftButton, near);
    EXPECT_EQ(marker.getEditState(), DestinationMarker::DraggingDestination);
    EXPECT_EQ(ruler.downs, 0);
    EXPECT_EQ(selector.downs, 0);
    // The press was used up before click and drag tracking began, so it cannot turn into a chart
    // click or a chart drag later.
    EXPECT_EQ(window->getLeftTracker().getState(), ClickDragTracker::Idle);
    move(QPoint(1200, 300));  // out of the window, button held: leaving ends the drag
    EXPECT_EQ(marker.getEditState(), DestinationMarker::Idle);
    release(Qt::LeftButton, QPoint(1200, 300));
    // The ruler is a local and goes before the fixture's window does, so it is taken off the
    // window's list first.
    window->detachRubberRuler(&ruler);
}

TEST_F(ChartTools, EveryRulerIsAskedAndAConsumingOneKeepsTheSelectorsOut) {
    StubRuler first(6, true);
    StubRuler second(6, false);
    window->attachRubberRuler(&first);
    window->attachRubberRuler(&second);
    StubAreaSelector selector(window.get(), AreaSelector::Complete);
    EXPECT_CALL(input, leftMouseButtonClickedAt(_, _)).Times(0);
    click(Qt::LeftButton, QPoint(300, 300));
    // The second ruler hears press and release although the first one consumes them; only the
    // selectors are cut off.
    EXPECT_EQ(second.downs, 1);
    EXPECT_EQ(second.ups, 1);
    EXPECT_EQ(selector.downs + selector.ups, 0);
    // The other logical buttons never reach the rulers.
    click(Qt::RightButton, QPoint(300, 300));
    click(Qt::MiddleButton, QPoint(300, 300));
    // Still the one press and one release of the left click.
    EXPECT_EQ(first.downs + first.ups, 2);
    window->detachRubberRuler(&first);
    window->detachRubberRuler(&second);
}

TEST_F(ChartTools, LeavingCompletesWhatIsBeingDraggedOrDrawn) {
    StubRuler dragging(5);
    StubRuler placed(6);
    window->attachRubberRuler(&dragging);
    window->attachRubberRuler(&placed);
    // A selector in state 1 stands for one still being drawn, against the finished one below.
    StubAreaSelector drawing(window.get(), 1);
    StubAreaSelector done(window.get(), AreaSelector::Complete);
    window->mouseLeave();
    EXPECT_EQ(dragging.completions, 1);
    EXPECT_EQ(placed.completions, 0);
    EXPECT_EQ(drawing.completions, 1);
    EXPECT_EQ(done.completions, 0);
    window->detachRubberRuler(&dragging);
    window->detachRubberRuler(&placed);
}

TEST_F(ChartTools, SelectorsAttachThemselvesAndTheGoingWindowLetsThemForget) {
    StubRuler ruler;
    window->attachRubberRuler(&ruler);
    {
        StubAreaSelector passing(window.get(), AreaSelector::Complete);
        EXPECT_EQ(window->getAreaSelectors().size(), 1u);
    }
    EXPECT_TRUE(window->getAreaSelectors().empty());
    StubAreaSelector staying(window.get(), AreaSelector::Complete);
    // The ruler is deliberately still attached here, so the window has to tell both tools to
    // forget it as it goes.
    window.reset();
    EXPECT_EQ(staying.getMCW(), nullptr);
    EXPECT_TRUE(ruler.forgotten);
}

} // namespace
