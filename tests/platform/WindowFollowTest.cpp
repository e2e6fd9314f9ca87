// A panel laid out against the chart's edges, on a desktop whose window
// manager the test plays: it tells the program's rules what a manager tells
// through the window system (taken up, framed, let go, another manager's
// turn) and reports where the panel stands as a manager's answers do. The
// panel goes with the chart when the main window moves; a report at another
// place once its frame is known and the program's ask answered is somebody
// else's move (the navigator's through the manager), and that place holds,
// even one the program had asked for earlier; reports while a manager takes
// the panel up, and its answer to an ask, are nobody's move. The rules are
// installed for the whole process: this program holds these cases only.
#include "platform/WindowPlacement.h"

#include "platform/PlacedWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace {

const QRect MainWindow(0, 0, 1600, 900);
const QSize PanelSize(160, 90);
// Where the panel first showed, and where the first start's layout then put
// it (from the chart's top left corner).
const QPoint ShownAt(700, 500);
const QPoint LaidOutAt(0, 40);
const QPoint ChartMovesBy(60, 40);
const QMargins MainFrame(0, 20, 0, 0);

// Once for the whole process, whichever case comes first.
zelvo::platform::WindowSystemEvents& theRules() {
    static const bool installed = (zelvo::platform::installOwnedWindowRules(), true);
    (void)installed;
    return *zelvo::platform::ownedWindowRules();
}

// The main window with its chart, and a frameless panel that first showed at
// ShownAt and was then laid out by the program against the chart's edges,
// both taken up by the manager the test plays.
class Desktop : public testing::Test {
protected:
    void SetUp() override {
        rules.managerChanged(true);
        rules.managerNamed("Test");
        main.setCentralWidget(&chart);
        main.setGeometry(MainWindow);
        main.show();
        panel.setGeometry(QRect(ShownAt, PanelSize));
        panel.show();
        QCoreApplication::processEvents();
        takeUp(main, MainFrame);
        takeUp(panel, QMargins());
        // The chart tells the size it took, as the chart window does.
        zelvo::platform::followTheChart();
        laidOut = chartCorner() + LaidOutAt;
        panel.move(laidOut);
        zelvo::platform::keepAgainstChartEdges(&panel);
        report(laidOut);
    }

    QPoint chartCorner() const { return chart.mapToGlobal(QPoint(0, 0)); }

    void takeUp(QWidget& window, const QMargins& frame) {
        rules.reparented(window.winId(), true);
        rules.frameTold(window.winId(), frame);
        rules.managerState(window.winId(), true);
        QCoreApplication::processEvents();
    }

    // The window system tells where the panel is, as a manager's answer does,
    // and the panel stands there.
    void report(const QPoint& place) {
        rules.configured(panel.winId(), QRect(place, PanelSize), ++sequence, true);
        panel.windowHandle()->setGeometry(QRect(place, PanelSize));
        QCoreApplication::processEvents();
    }

    // The main window moves, its size kept: the chart with it.
    void moveTheChart(const QPoint& by) {
        main.move(main.pos() + by);
        QCoreApplication::processEvents();
    }

    zelvo::platform::WindowSystemEvents& rules = theRules();
    QMainWindow main;
    QWidget chart;
    QWidget panel{&main, Qt::Tool | Qt::FramelessWindowHint};
    QPoint laidOut;
    std::uint32_t sequence = 0;
};

TEST_F(Desktop, ThePanelGoesWithTheChart) {
    moveTheChart(ChartMovesBy);
    EXPECT_EQ(panel.pos(), laidOut + ChartMovesBy);
    // Its ask answered where asked, it goes on with the chart.
    report(laidOut + ChartMovesBy);
    moveTheChart(-ChartMovesBy);
    EXPECT_EQ(panel.pos(), laidOut);
}

// The navigator moves the panel through the manager back where the program
// had it before the chart moved: there it stays when the chart moves on.
TEST_F(Desktop, APanelMovedOntoAPlaceTheProgramAskedForEarlierStaysThere) {
    moveTheChart(ChartMovesBy);
    report(laidOut + ChartMovesBy);
    report(laidOut);
    moveTheChart(ChartMovesBy);
    EXPECT_EQ(panel.pos(), laidOut);
}

// The manager answers the program's ask at another place (it keeps windows
// on the screen, say): that is nobody's move, and the panel goes on with the
// chart.
TEST_F(Desktop, AnAnswerElsewhereIsNoMoveOfAnybodys) {
    moveTheChart(ChartMovesBy);
    report(laidOut + ChartMovesBy + QPoint(0, 5));
    moveTheChart(ChartMovesBy);
    EXPECT_EQ(panel.pos(), laidOut + 2 * ChartMovesBy);
}

// Another manager takes the desktop: where it puts the panel while it takes
// it up is no move of anybody's, and the panel goes back to its place against
// the chart once taken up, though the chart moved meanwhile.
TEST_F(Desktop, AnotherManagerPutsThePanelBackAtItsPlace) {
    rules.reparented(panel.winId(), false);
    rules.reparented(main.winId(), false);
    rules.managerChanged(true);
    report(ShownAt);
    moveTheChart(ChartMovesBy);
    EXPECT_EQ(panel.pos(), ShownAt) << "moved while the manager took it up";
    takeUp(main, MainFrame);
    takeUp(panel, QMargins());
    EXPECT_EQ(panel.pos(), laidOut + ChartMovesBy);
}

// A framed window the program withdraws and maps anew (another manager's
// rule gives it another type) while its ask is out: the answer comes while it
// is withdrawn, and the place it is then sent to reaches it only as it shows
// again, before the manager has framed it anew. That move is the program's
// own: the window goes on with the chart.
TEST_F(Desktop, AWindowSentToItsPlaceWhileWithdrawnGoesOnWithTheChart) {
    // Not the frame Qt would guess for it.
    const QMargins frame(1, 20, 1, 5);
    const QSize size(300, 120);
    QWidget list{&main, Qt::Tool};
    const QPoint shown = chartCorner() + QPoint(0, 400) + QPoint(frame.left(), frame.top());
    list.setGeometry(QRect(shown, size));
    list.show();
    QCoreApplication::processEvents();
    takeUp(list, frame);
    zelvo::platform::keepAgainstChartEdges(&list);
    const auto answer = [&](const QPoint& client) {
        rules.configured(list.winId(), QRect(client, size), ++sequence, true);
        QCoreApplication::processEvents();
    };
    // Asked to go with the chart; the chart moves on before the answer.
    moveTheChart(ChartMovesBy);
    ASSERT_EQ(list.geometry().topLeft(), shown + ChartMovesBy);
    moveTheChart(ChartMovesBy);
    list.hide();
    answer(shown + ChartMovesBy);
    rules.reparented(list.winId(), false);
    rules.managerState(list.winId(), false);
    list.show();
    QCoreApplication::processEvents();
    takeUp(list, frame);
    EXPECT_EQ(list.geometry().topLeft(), shown + 2 * ChartMovesBy);
    moveTheChart(ChartMovesBy);
    EXPECT_EQ(list.geometry().topLeft(), shown + 3 * ChartMovesBy) << "the window no longer goes with the chart";
}

// The chart as the test's guide gives it: the chart widget where it stands,
// and the own ship at a place on the screen.
class ShipAt : public zelvo::platform::PlacementGuide {
public:
    ShipAt(const QWidget& chart, const QPoint& ship) : m_chart(chart), m_ship(ship) {}
    std::optional<QRect> chartArea() const override {
        return QRect(m_chart.mapToGlobal(QPoint(0, 0)), m_chart.size());
    }
    zelvo::platform::KeepClear keepClear() const override {
        return {zelvo::platform::ClearBand{m_ship, m_ship, 40.0, zelvo::platform::ClearBand::OwnShip}};
    }

private:
    const QWidget& m_chart;
    const QPointF m_ship;
};

// The manager that holds the desktop gives it up to another, and as it goes
// restores the main window to a small size for a moment, where the window's
// place against the chart's nearer edges lies over the own ship (and another
// place would not). That is no chart to place the
// window anew in: once the next manager has the main window at its own size
// (its frame a little taller), the window stands where it stood against the
// chart's nearer edges.
TEST_F(Desktop, AManagerLeavingLeavesTheWindowsInTheChartWhereTheyStood) {
    const ShipAt guide(chart, chartCorner() + QPoint(400, 300));
    const zelvo::platform::PlacementGuide* before = zelvo::platform::setPlacementGuide(&guide);
    const QSize size(300, 200);
    QWidget alarm{&main, Qt::Tool | Qt::FramelessWindowHint};
    alarm.resize(size);
    alarm.show();
    QCoreApplication::processEvents();
    takeUp(alarm, QMargins());
    const QRect placed = alarm.geometry(), placedChart = *guide.chartArea();

    rules.managerLeaving();
    main.resize(500, 420);
    QCoreApplication::processEvents();
    zelvo::platform::followTheChart();
    // The manager leaving answers the program's ask.
    rules.configured(alarm.winId(), alarm.geometry(), ++sequence, true);
    rules.reparented(alarm.winId(), false);
    rules.reparented(main.winId(), false);
    rules.managerChanged(true);
    main.resize(MainWindow.width(), MainWindow.height() - 20);
    QCoreApplication::processEvents();
    zelvo::platform::followTheChart();
    takeUp(main, MainFrame);
    takeUp(alarm, QMargins());
    EXPECT_EQ(alarm.geometry(), zelvo::platform::againstChartEdges(placed, size, placedChart, *guide.chartArea()));
    zelvo::platform::setPlacementGuide(before);
}

} // namespace
