// A panel laid out against the chart's edges goes with the chart when the main
// window moves, as the window manager's frame moves it, though the window
// system still reports the panel at a place the program asked for before (a
// manager answers the program's asks in turn, late on a loaded desktop); a
// place the program never asked for is somebody else's, and holds. A late
// answer that leaves the panel at an older ask while the chart stays puts it
// back to its place once the reports are over, a few times at most. The rules
// are installed for the whole process: this program holds these cases only.
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace {

const QRect MainWindow(0, 0, 1600, 900);
const QSize PanelSize(160, 90);
// Where the panel first showed, and where the first start's layout then put it
// (from the chart's top left corner).
const QPoint ShownAt(700, 500);
const QPoint LaidOutAt(0, 40);
const QPoint FrameMovesBy(0, 37);

// What the window system reports of the panel after the layout.
enum class Reported { TheLaidOutPlace, ThePlaceWhereItFirstShowed, APlaceNeverAskedFor };

// Once for the whole process, whichever case comes first.
void installTheRules() {
    static const bool installed = (zelvo::platform::installOwnedWindowRules(), true);
    (void)installed;
}

class PanelWhenTheChartMoves : public testing::TestWithParam<Reported> {
protected:
    static void SetUpTestSuite() { installTheRules(); }
};

class PanelAnsweredLate : public testing::Test {
protected:
    static void SetUpTestSuite() { installTheRules(); }
};

// The main window with its chart, and a panel that first showed at ShownAt and
// was then laid out by the program against the chart's edges.
struct LaidOutPanel {
    LaidOutPanel() {
        main.setCentralWidget(&chart);
        main.setGeometry(MainWindow);
        main.show();
        QCoreApplication::processEvents();
        panel.setGeometry(QRect(ShownAt, PanelSize));
        panel.show();
        QCoreApplication::processEvents();
        chartCorner = chart.mapToGlobal(QPoint(0, 0));
        laidOut = chartCorner + LaidOutAt;
        panel.move(laidOut);
        zelvo::platform::keepAgainstChartEdges(&panel);
    }

    // The window system tells where the panel is, as a manager's answer does.
    void report(const QPoint& place) {
        panel.windowHandle()->setGeometry(QRect(place, PanelSize));
        QCoreApplication::processEvents();
    }

    QMainWindow main;
    QWidget chart;
    QWidget panel{&main, Qt::Tool | Qt::FramelessWindowHint};
    QPoint chartCorner;
    QPoint laidOut;
};

QPoint placeReported(Reported reported, const QPoint& laidOut) {
    return reported == Reported::TheLaidOutPlace              ? laidOut
           : reported == Reported::ThePlaceWhereItFirstShowed ? ShownAt
                                                               : QPoint(300, 300);
}

TEST_P(PanelWhenTheChartMoves, GoesWithTheChartUnlessSomebodyElseMovedIt) {
    LaidOutPanel windows;
    const QPoint reported = placeReported(GetParam(), windows.laidOut);
    windows.report(reported);
    ASSERT_EQ(windows.panel.pos(), reported);

    windows.main.move(MainWindow.topLeft() + FrameMovesBy);
    QCoreApplication::processEvents();
    ASSERT_EQ(windows.chart.mapToGlobal(QPoint(0, 0)), windows.chartCorner + FrameMovesBy);
    // A place the program asked for, reported late, is no move of anybody
    // else's; one it never asked for is.
    EXPECT_EQ(windows.panel.pos(),
              GetParam() == Reported::APlaceNeverAskedFor ? reported : windows.laidOut + FrameMovesBy);
}

// Runs the event loop until the condition holds or the span is over; whether it holds.
bool processEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (!condition() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Longer than the window system is left quiet before a panel is put back.
constexpr std::chrono::milliseconds ReportsOver{1500};

TEST_P(PanelWhenTheChartMoves, StandsAtItsPlaceOnceTheLateReportsAreOver) {
    LaidOutPanel windows;
    const QPoint reported = placeReported(GetParam(), windows.laidOut);
    windows.report(reported);
    const QPoint expected = GetParam() == Reported::APlaceNeverAskedFor ? reported : windows.laidOut;
    processEventsUntil([&] { return windows.panel.pos() != reported; }, ReportsOver);
    EXPECT_EQ(windows.panel.pos(), expected);
}

// A window manager that answers every ask with the older place has its way
// after a few asks, rather than the two trading moves without end.
TEST_F(PanelAnsweredLate, IsAskedBackAFewTimesAtMost) {
    LaidOutPanel windows;
    int askedBack = 0;
    for (int answer = 0; answer < 4; ++answer) {
        windows.report(ShownAt);
        if (processEventsUntil([&] { return windows.panel.pos() == windows.laidOut; }, ReportsOver)) ++askedBack;
    }
    EXPECT_GE(askedBack, 1);
    EXPECT_LE(askedBack, 2);
    EXPECT_EQ(windows.panel.pos(), ShownAt);
}

INSTANTIATE_TEST_SUITE_P(Reports, PanelWhenTheChartMoves,
                         testing::Values(Reported::TheLaidOutPlace,
                                         // An answer to the ask before the layout's, come late.
                                         Reported::ThePlaceWhereItFirstShowed,
                                         // The navigator put it there through the window manager.
                                         Reported::APlaceNeverAskedFor),
                         [](const testing::TestParamInfo<Reported>& info) {
                             switch (info.param) {
                             case Reported::TheLaidOutPlace: return std::string("TheLaidOutPlace");
                             case Reported::ThePlaceWhereItFirstShowed: return std::string("ThePlaceWhereItFirstShowed");
                             case Reported::APlaceNeverAskedFor: break;
                             }
                             return std::string("APlaceNeverAskedFor");
                         });

} // namespace
