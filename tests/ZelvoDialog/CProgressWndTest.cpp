/*
 * Drives a progress window through a fake clock, scripted message boxes and events posted to the
 * application queue, so estimates and cancelling can be checked without waiting or a user. A
 * position set on the window leads to a percent in the caption and, at intervals, a time-left text
 * computed from the elapsed time. Pumping handles Escape and a requested program end, and both
 * lead to the same lasting cancelled flag and a hidden window. The program-end request is shared
 * by the whole process, so the test that raises it must also withdraw it.
 */
#include "ZelvoDialog/CProgressWnd.h"

#include "platform/MessageBox.h"
#include "platform/ProgramEnd.h"
#include "platform/dialogs/DialogTesting.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A clock that moves only when told. At 1000 ticks a second, setSeconds(3) stores 3000. The window
// keeps using the counter it was given, so a test declares the clock first and lets it outlive the
// window.
class FakeCounter : public PerformanceCounter {
public:
    bool queryFrequency(std::int64_t& ticks) const override {
        ticks = 1000;
        return true;
    }
    std::int64_t queryCounter() const override { return now; }
    void setSeconds(double s) { now = static_cast<std::int64_t>(s * 1000); }
    std::int64_t now = 0;
};

// The event must come from new, because postEvent takes ownership and the queue deletes it after
// delivery. Nothing happens until something pumps the queue.
void postEscape(QWidget* target) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}

} // namespace

// Small remainders are dropped, not rounded up: 100 s is 1 minute 40 but reads 1 minute 30, and 47
// s reads 45. From an hour on the seconds vanish too, and 200000 s, which is 2 days and over 7
// hours, reads 2 days 6 hours. Zero and negative times leave just the last word. The leading blank
// belongs to the expected text.
TEST(CProgressWnd, TimeLeftTextIsCoarsened) {
    const std::pair<long long, const char*> cases[] = {
        {90, " 1 minut 30 sekunder tilbage"}, {60, " 1 minut tilbage"},     {3725, " 1 time tilbage"},
        {47, " 45 sekunder tilbage"},        {90061, "1 dag tilbage"},     {200000, "2 dage 6 timer tilbage"},
        {100, " 1 minut 30 sekunder tilbage"}, {7325, " 2 timer tilbage"}, {4, " tilbage"},
        {0, " tilbage"},                     {-3600, " tilbage"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(CProgressWnd::formatTimeLeft(seconds), text) << seconds;
}

TEST(CProgressWnd, CaptionShowsThePercentAndTheEstimateComesEveryFiveSeconds) {
    FakeCounter clock;
    CProgressWnd progress(nullptr, "Import", true, clock);
    ASSERT_TRUE(progress.hasWindow());
    EXPECT_TRUE(progress.window()->isVisible());
    EXPECT_EQ(progress.caption(), "Import");
    // The button exists from the start but stays hidden, as no cancel question has been set.
    EXPECT_EQ(progress.window()->findChild<QWidget*>("cancel")->isVisible(), false);
    progress.setRange(0, 100, 1);
    clock.setSeconds(3);
    progress.setPos(0);
    EXPECT_EQ(progress.caption(), "Import");  // 0 % keeps the plain title
    EXPECT_EQ(progress.timeLeftText(), "");   // no estimate before 5 s
    clock.setSeconds(30);
    // setPos returns the position it replaces. After 30 s at 25 % the remaining 75 % needs 30 * 75
    // / 25 = 90 s.
    EXPECT_EQ(progress.setPos(25), 0);
    EXPECT_EQ(progress.caption(), "Import [25% færdig]");
    EXPECT_EQ(progress.timeLeftText(), " 1 minut 30 sekunder tilbage");
    clock.setSeconds(33);
    progress.setPos(80);
    EXPECT_EQ(progress.timeLeftText(), " 1 minut 30 sekunder tilbage");  // less than 5 s since the last
    clock.setSeconds(60);
    // Going backwards is accepted. At 60 s and 50 % as much time remains as has passed, and 30 s
    // since the last estimate is enough for a new one.
    EXPECT_EQ(progress.setPos(50), 80);
    EXPECT_EQ(progress.timeLeftText(), " 1 minut tilbage");
    EXPECT_EQ(progress.getPos(), 50);
}

TEST(CProgressWnd, LargeRangeUsesTheWholePercent) {
    FakeCounter clock;
    CProgressWnd progress(nullptr, "Tiles", true, clock);
    progress.setRange(0, 10000, 1);
    clock.setSeconds(100);
    // 5000 of 10000 is 50 %, so 100 s remain, which the coarsening shows as 1 minute 30.
    progress.setPos(5000);
    EXPECT_EQ(progress.caption(), "Tiles [50% færdig]");
    EXPECT_EQ(progress.timeLeftText(), " 1 minut 30 sekunder tilbage");
    clock.setSeconds(110);
    progress.setPos(12000);  // beyond the range: nothing left to wait for
    EXPECT_EQ(progress.timeLeftText(), " tilbage");
}

TEST(CProgressWnd, EscapeCancelsOnlyWhenAllowedAndAfterYes) {
    FakeCounter clock;
    CProgressWnd progress(nullptr, "Job", true, clock);
    // The answers are used in order, No for the first question and Yes for the second. A box that
    // appeared too early would raise the count checked after each pump.
    zelvo::platform::ScriptedMessageBoxes boxes({IDNO, IDYES});
    // Escape is posted to an unrelated widget, so the pump has to notice the key whichever widget
    // it is meant for.
    QWidget other;
    // Not allowed: Escape does nothing.
    postEscape(&other);
    EXPECT_FALSE(progress.peekAndPump(true));
    EXPECT_EQ(boxes.count(), 0u);
    progress.setCancelQuestion(true, "Vil du afbryde import?");
    // Allowed but pumped without Escape handling.
    postEscape(&other);
    EXPECT_FALSE(progress.peekAndPump(false));
    EXPECT_EQ(boxes.count(), 0u);
    // Allowed: the question; No keeps going.
    postEscape(&other);
    EXPECT_FALSE(progress.peekAndPump(true));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Vil du afbryde import?");
    EXPECT_EQ(boxes.boxes()[0].caption, "");
    EXPECT_EQ(boxes.boxes()[0].type, MB_YESNO | MB_DEFBUTTON2 | MB_SYSTEMMODAL);
    EXPECT_TRUE(progress.window()->isVisible());
    // Yes cancels for good and hides the window.
    postEscape(&other);
    EXPECT_TRUE(progress.peekAndPump(true));
    EXPECT_TRUE(progress.cancelled);
    EXPECT_FALSE(progress.window()->isVisible());
    // Once cancelled, each further pump reports it without asking again: the count below is still
    // 2.
    EXPECT_TRUE(progress.peekAndPump(true));
    EXPECT_EQ(boxes.count(), 2u);
    // A later position shows the window again; the flag stays.
    progress.setPos(10);
    EXPECT_TRUE(progress.window()->isVisible());
    EXPECT_TRUE(progress.cancelled);
}

// A termination signal that arrives while a job pumps ends the job as Cancel
// would, without the question nobody is there to answer, whether cancelling
// was offered or not.
TEST(CProgressWnd, TheProgramsEndCancelsARunningJobWithoutAQuestion) {
    // Both settings must end alike, since a program end does not depend on the user being allowed
    // to cancel.
    for (const bool cancelAllowed : {false, true}) {
        SCOPED_TRACE(cancelAllowed);
        CProgressWnd progress(nullptr, "Import");
        progress.setCancelQuestion(cancelAllowed, "Vil du afbryde import?");
        zelvo::platform::ScriptedMessageBoxes boxes;
        EXPECT_FALSE(progress.peekAndPump());
        // The signal is taken by the event loop the job pumps.
        QObject receiver;
        QTimer::singleShot(0, &receiver, [] { zelvo::platform::requestProgramEnd(); });
        zelvo::platform::processEventsFor(1);
        EXPECT_TRUE(progress.peekAndPump());
        EXPECT_TRUE(progress.cancelled);
        EXPECT_FALSE(progress.window()->isVisible());
        EXPECT_EQ(boxes.count(), 0u);
        // Without this the request would still stand in the second round, and its first pump would
        // already report a cancel.
        zelvo::platform::forgetProgramEndRequest();
    }
    // A job that starts pumping after the request ends at its first pump.
    zelvo::platform::requestProgramEnd();
    CProgressWnd later(nullptr, "Export");
    EXPECT_TRUE(later.peekAndPump());
    zelvo::platform::forgetProgramEndRequest();
}

TEST(CProgressWnd, APumpFromInsideAPumpDoesNotPumpAgain) {
    CProgressWnd progress(nullptr, "Job");
    // Each callback records how many callbacks are on the stack. If the inner pump delivered the
    // second timer, the result would be 1, 2 instead of 1, 1.
    std::vector<int> depths;
    int depth = 0;
    // Declared after the variables the callbacks capture, so it is destroyed before them and takes
    // any undelivered timer with it.
    QObject receiver;
    for (int i = 0; i < 2; ++i)
        QTimer::singleShot(0, &receiver, [&] {
            ++depth;
            depths.push_back(depth);
            progress.peekAndPump(true);  // would run the second event nested
            --depth;
        });
    zelvo::platform::processEventsFor(1);  // let the timers become due
    progress.peekAndPump(true);
    zelvo::platform::processEventsFor(1);
    EXPECT_EQ(depths, (std::vector<int>{1, 1}));
}

TEST(CProgressWnd, CallsAfterTheWindowIsGoneChangeNothing) {
    CProgressWnd progress(nullptr, "Job");
    progress.setPos(30);
    progress.setText("file %d of %d", 3, 7);
    EXPECT_EQ(progress.text(), "file 3 of 7");
    delete progress.window();  // destroyed by something else
    EXPECT_FALSE(progress.hasWindow());
    // With the window gone setPos still returns the last position, 30, but does not store the new
    // one.
    EXPECT_EQ(progress.setPos(60), 30);
    EXPECT_EQ(progress.getPos(), 30);
    progress.setRange(0, 10, 1);
    progress.setText("ignored");
    EXPECT_EQ(progress.text(), "");
    EXPECT_FALSE(progress.peekAndPump(true));
    progress.DestroyWindow();
}

TEST(CProgressWnd, LongTextsAreCutToTheBufferAtACharacterBoundary) {
    CProgressWnd progress(nullptr, "Job");
    // Each ø takes two bytes in UTF-8, so the text has 516. A plain cut at 511 would keep half of
    // the first ø; the cut therefore falls back to 510.
    const std::string longText = std::string(510, 'a') + "øøø";
    progress.setText("%s", longText.c_str());
    const std::string shown = progress.text();
    EXPECT_LE(shown.size(), 511u);
    EXPECT_EQ(shown, std::string(510, 'a'));
}
