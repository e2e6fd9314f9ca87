// A panel laid out against the chart's edges goes with the chart when the main
// window moves, as the window manager's frame moves it, though the window
// system still reports the panel at a place the program asked for before (a
// manager answers the program's asks in turn, late on a loaded desktop); a
// place the program never asked for is somebody else's, and holds. The rules
// are installed for the whole process: this program holds these cases only.
#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QWindow>
#include <gtest/gtest.h>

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

class PanelWhenTheChartMoves : public testing::TestWithParam<Reported> {
protected:
    static void SetUpTestSuite() { zelvo::platform::installOwnedWindowRules(); }
};

TEST_P(PanelWhenTheChartMoves, GoesWithTheChartUnlessSomebodyElseMovedIt) {
    QMainWindow main;
    QWidget chart;
    main.setCentralWidget(&chart);
    main.setGeometry(MainWindow);
    main.show();
    QCoreApplication::processEvents();
    QWidget panel(&main, Qt::Tool | Qt::FramelessWindowHint);
    panel.setGeometry(QRect(ShownAt, PanelSize));
    panel.show();
    QCoreApplication::processEvents();
    const QPoint chartCorner = chart.mapToGlobal(QPoint(0, 0));
    const QPoint laidOut = chartCorner + LaidOutAt;
    panel.move(laidOut);
    zelvo::platform::keepAgainstChartEdges(&panel);

    // The window system tells where the panel is, as a manager's answer does.
    const QPoint reported = GetParam() == Reported::TheLaidOutPlace              ? laidOut
                            : GetParam() == Reported::ThePlaceWhereItFirstShowed ? ShownAt
                                                                                 : QPoint(300, 300);
    panel.windowHandle()->setGeometry(QRect(reported, PanelSize));
    QCoreApplication::processEvents();
    ASSERT_EQ(panel.pos(), reported);

    main.move(MainWindow.topLeft() + FrameMovesBy);
    QCoreApplication::processEvents();
    ASSERT_EQ(chart.mapToGlobal(QPoint(0, 0)), chartCorner + FrameMovesBy);
    // A place the program asked for, reported late, is no move of anybody
    // else's; one it never asked for is.
    EXPECT_EQ(panel.pos(), GetParam() == Reported::APlaceNeverAskedFor ? reported : laidOut + FrameMovesBy);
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
