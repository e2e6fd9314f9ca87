// One window's state as the window system's events move it, in the orders the
// five window managers send them (read from the X server with each): when
// a manager has taken the window up and what frame it holds it in, and which
// of the window system's reports of where the window stands are somebody
// else's move rather than an answer to the program.
#include "platform/PlacedWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using zelvo::platform::Managed;
using zelvo::platform::PlacedWindow;
using zelvo::platform::Placed;

namespace {

const QMargins Decorated(1, 20, 1, 5);

struct Event {
    const char* what;
    std::function<void(PlacedWindow&)> happen;
};

Event reparented(bool intoFrame) {
    return {intoFrame ? "reparented into a frame" : "reparented onto the root",
            [=](PlacedWindow& w) { w.reparented(intoFrame, true); }};
}
Event stateWritten(bool managed) {
    return {managed ? "WM_STATE normal" : "WM_STATE withdrawn", [=](PlacedWindow& w) { w.managerState(managed); }};
}
Event extents(const QMargins& frame) {
    return {"_NET_FRAME_EXTENTS", [=](PlacedWindow& w) { w.frameTold(frame); }};
}
Event turnOfAnotherManager() {
    return {"another manager's turn", [](PlacedWindow& w) { w.managerChanged(true); }};
}

struct TakeUp {
    const char* name;
    bool frameless;
    std::vector<Event> events;
    // The state after each event, and the frame the window is known to have at the end.
    std::vector<Managed> states;
    std::optional<QMargins> frame;
};

} // namespace

// A window taken up in the order each manager takes it up is framed only once
// the manager has said all it says of it, and then with the frame it told.
TEST(PlacedWindow, IsFramedOnceTheManagerHasTakenItUpWhicheverOrderItTellsIn) {
    const TakeUp cases[] = {
        {"openbox: frame, extents, state",
         false,
         {reparented(true), extents(Decorated), stateWritten(true)},
         {Managed::BeingTakenUp, Managed::BeingTakenUp, Managed::Framed},
         Decorated},
        {"kwin: frame, state, extents",
         false,
         {reparented(true), stateWritten(true), extents(Decorated)},
         {Managed::BeingTakenUp, Managed::BeingTakenUp, Managed::Framed},
         Decorated},
        {"kwin, a frameless panel: a frame of its own, no extents",
         true,
         {reparented(true), stateWritten(true)},
         {Managed::BeingTakenUp, Managed::Framed},
         QMargins()},
        {"metacity, a frameless panel left on the root",
         true,
         {stateWritten(true)},
         {Managed::Framed},
         QMargins()},
        {"metacity, a toolbar it gives no frame",
         false,
         {stateWritten(true)},
         {Managed::Framed},
         QMargins()},
        {"a manager replaced: what the one leaving writes is not the new one's",
         false,
         {reparented(true), extents(Decorated), stateWritten(true), reparented(false), stateWritten(true),
          turnOfAnotherManager(), reparented(true), extents(QMargins(0, 37, 0, 0)), stateWritten(true)},
         {Managed::BeingTakenUp, Managed::BeingTakenUp, Managed::Framed, Managed::LetGo, Managed::Framed,
          Managed::LetGo, Managed::BeingTakenUp, Managed::BeingTakenUp, Managed::Framed},
         QMargins(0, 37, 0, 0)},
    };
    for (const TakeUp& c : cases) {
        SCOPED_TRACE(c.name);
        PlacedWindow window;
        window.setFrameless(c.frameless);
        ASSERT_EQ(c.events.size(), c.states.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            c.events[i].happen(window);
            EXPECT_EQ(window.managed(), c.states[i]) << "after " << c.events[i].what << " (" << i << ")";
            // The frame is known only to a framed window.
            EXPECT_EQ(window.frame(true).has_value(), c.states[i] == Managed::Framed) << i;
        }
        EXPECT_EQ(window.frame(true), c.frame);
    }
}

// Once the program's ask is answered, a report at another place is somebody
// else's move, even at a place the program asked for before; a report from
// before the ask reached the window system is not, and neither is one while
// the manager takes the window up.
TEST(PlacedWindow, OnlyAReportAfterTheAnswerIsSomebodyElsesMove) {
    using Report = PlacedWindow::Report;
    const QRect earlier(100, 100, 160, 90), later(100, 300, 160, 90), elsewhere(500, 500, 160, 90);
    PlacedWindow window;
    window.setFrameless(true);
    window.managerState(true);
    ASSERT_EQ(window.managed(), Managed::Framed);

    window.asked(earlier, earlier.topLeft(), 10);
    EXPECT_EQ(window.reported(earlier, QMargins(), 12, true, true), Report::Answer);
    window.asked(later, later.topLeft(), 20);
    // A report the window system sent before it had the ask.
    EXPECT_EQ(window.reported(earlier, QMargins(), 19, true, true), Report::Earlier);
    EXPECT_TRUE(window.awaitsAnswer());
    EXPECT_EQ(window.reported(later, QMargins(), 22, true, true), Report::Answer);
    EXPECT_FALSE(window.awaitsAnswer());
    // A manager that takes the client's corner as its frame's answers there.
    window.asked(earlier, earlier.topLeft() - QPoint(1, 20), 30);
    EXPECT_EQ(window.reported(earlier.translated(1, 20), QMargins(1, 20, 1, 5), 31, true, true), Report::Answer);
    // One that keeps the window on the screen answers elsewhere.
    window.asked(later, later.topLeft(), 40);
    EXPECT_EQ(window.reported(later.translated(-30, 0), QMargins(), 41, true, true), Report::AnsweredElsewhere);
    EXPECT_FALSE(window.awaitsAnswer());
    // The navigator drags it back where the program had it before.
    EXPECT_EQ(window.reported(earlier, QMargins(), 23, true, true), Report::SomebodyElses);
    // The window system had the ask, but reports a change of the window's
    // own where it stood before the manager it went to answers.
    window.asked(later, later.topLeft(), 50);
    EXPECT_EQ(window.reported(earlier, QMargins(), 52, true, false), Report::Earlier);
    EXPECT_EQ(window.reported(earlier, QMargins(), 53, true, false), Report::Earlier);
    EXPECT_TRUE(window.awaitsAnswer());
    EXPECT_EQ(window.reported(later, QMargins(), 54, true, true), Report::Answer);

    // While another manager takes the window up, it moves it as it pleases.
    window.managerChanged(true);
    EXPECT_EQ(window.reported(elsewhere, QMargins(), 24, true, true), Report::TakingUp);
    // Nobody moves a window where no manager runs.
    EXPECT_EQ(window.reported(elsewhere, QMargins(), 25, false, true), Report::TakingUp);
}

// A manager that turns the program's ask down tells the window where it
// stands (ICCCM): that is its answer, and the navigator's move after it is his.
// Where it stood told by the X server, by a manager that takes the window up,
// or by one that holds it in its frame, is no answer.
TEST(PlacedWindow, AManagersReportWhereTheWindowStoodAnswersTheAsk) {
    using Report = PlacedWindow::Report;
    const QRect stood(100, 100, 160, 90), asked(160, 140, 160, 90), navigators(400, 250, 160, 90);
    PlacedWindow window;
    window.setFrameless(true);
    window.managerState(true);
    ASSERT_EQ(window.managed(), Managed::Framed);
    window.asked(stood, stood.topLeft(), 10);
    ASSERT_EQ(window.reported(stood, QMargins(), 11, true, true), Report::Answer);

    window.asked(asked, asked.topLeft(), 20);
    EXPECT_EQ(window.reported(stood, QMargins(), 21, true, false), Report::Earlier);
    EXPECT_TRUE(window.awaitsAnswer());
    EXPECT_EQ(window.reported(stood, QMargins(), 22, true, true), Report::Declined);
    EXPECT_FALSE(window.awaitsAnswer());
    EXPECT_EQ(window.reported(navigators, QMargins(), 23, true, true), Report::SomebodyElses);

    // While another manager takes the window up, what it sends is no answer.
    window.managerChanged(true);
    window.asked(asked, asked.topLeft(), 30);
    EXPECT_EQ(window.reported(navigators, QMargins(), 31, true, true), Report::Earlier);
    EXPECT_TRUE(window.awaitsAnswer());
    // Of a window it holds in its frame, a manager tells its own moves too
    // (mutter, before it handles the ask): the answer is still to come.
    window.setFrameless(false);
    for (const Event& event : {reparented(true), extents(Decorated), stateWritten(true)}) event.happen(window);
    ASSERT_EQ(window.managed(), Managed::Framed);
    EXPECT_EQ(window.reported(navigators, Decorated, 32, true, true), Report::Earlier);
    EXPECT_TRUE(window.awaitsAnswer());
    EXPECT_EQ(window.reported(asked, Decorated, 33, true, true), Report::Answer);
}

// A manager that takes up a window mapped at the program's place may put its
// frame's corner where the client's was to stand (i3 does): that is its taking
// up, to be put right, not the navigator's move; a move after it is his.
TEST(PlacedWindow, AFrameTakenUpWhereTheClientWasToStandIsNoMoveOfTheNavigators) {
    using Report = PlacedWindow::Report;
    PlacedWindow window;
    window.movedWhileHidden(QPoint(100, 200));
    window.reparented(true, true);
    window.frameTold(Decorated);
    window.managerState(true);
    ASSERT_EQ(window.managed(), Managed::Framed);
    const QRect takenUp(QPoint(100 + Decorated.left(), 200 + Decorated.top()), QSize(160, 90));
    EXPECT_EQ(window.reported(takenUp, Decorated, 5, true, false), Report::TakenUpElsewhere);
    // Told once more (the window system's report, then the manager's own).
    EXPECT_EQ(window.reported(takenUp, Decorated, 6, true, true), Report::TakenUpElsewhere);
    EXPECT_EQ(window.reported(QRect(QPoint(400, 300), QSize(160, 90)), Decorated, 7, true, true),
              Report::SomebodyElses);
    EXPECT_EQ(window.reported(takenUp, Decorated, 8, true, true), Report::SomebodyElses);
}
