// A panel laid out against the chart's edges, on a desktop whose window
// manager the test plays: it hands the desktop's record the facts a manager's
// doings make the X server tell (the window put into a frame, WM_STATE, the
// frame's extents, a window mapped, a ConfigureNotify, another manager's
// turn) and answers the program's asks as a manager does. The panel goes with
// the chart when the main window moves; a move of the panel once it is taken
// up and while no ask of the program's is in flight is somebody else's (the
// navigator's through the manager), and that place holds, even one the
// program had asked for earlier; moves while a manager takes the panel up,
// and its answer to an ask, are nobody's. The rules are installed for the
// whole process: this program holds these cases only.
#include "platform/WindowPlacement.h"

#include "platform/X11WindowManager.h"

#include <QApplication>
#include <QMainWindow>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

using zelvo::platform::DesktopFact;
using zelvo::platform::DesktopWatch;
using zelvo::platform::XId;

namespace {

const QRect MainWindow(0, 0, 1600, 900);
const QSize PanelSize(160, 90);
// Where the panel first showed, and where the first start's layout then put
// it (from the chart's top left corner).
const QPoint ShownAt(700, 500);
const QPoint LaidOutAt(0, 40);
const QPoint ChartMovesBy(60, 40);
const QMargins MainFrame(0, 20, 0, 0);

DesktopWatch& desktop() {
    // Once for the whole process, whichever case comes first.
    static const bool installed = (zelvo::platform::installOwnedWindowRules(), true);
    (void)installed;
    return *DesktopWatch::instance();
}

XId idOf(const QWidget& window) { return static_cast<XId>(window.winId()); }

// The main window with its chart, and a frameless panel that first showed at
// ShownAt and was then laid out by the program against the chart's edges,
// both taken up by the manager the test plays.
class Desktop : public testing::Test {
protected:
    void SetUp() override {
        tell({DesktopFact::Turn, 0, 0, 0, {}, 0, true});
        DesktopFact supported{DesktopFact::Supported};
        supported.values = {static_cast<std::uint32_t>(zelvo::platform::X11Atom::FrameExtents)};
        tell(supported);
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
        report(panel, laidOut);
    }

    QPoint chartCorner() const { return chart.mapToGlobal(QPoint(0, 0)); }

    void tell(DesktopFact fact) {
        fact.sequence = ++sequence;
        desktop().take(fact);
        QCoreApplication::processEvents();
    }

    // The manager puts the window into a frame of its own, tells its frame,
    // writes its WM_STATE, maps it and tells where it stands.
    void takeUp(QWidget& window, const QMargins& frame) {
        for (const DesktopFact& fact : takeUpFacts(window, frame, window.geometry())) tell(fact);
    }
    static std::vector<DesktopFact> takeUpFacts(const QWidget& window, const QMargins& frame, const QRect& client) {
        const XId id = idOf(window), outer = id | 0x40000000;
        return {{DesktopFact::TopCreated, outer, 0, 0, client.marginsAdded(frame)},
                {DesktopFact::Reparented, id, outer, outer, client},
                {DesktopFact::Extents, id, 0, 0, {}, 0, false, false, 0,
                 {std::uint32_t(frame.left()), std::uint32_t(frame.right()), std::uint32_t(frame.top()),
                  std::uint32_t(frame.bottom())}},
                {DesktopFact::State, id, 0, 0, {}, 0, true},
                {DesktopFact::Shown, id, 0, 0, {}, 0, true},
                {DesktopFact::TopMapped, outer},
                {DesktopFact::Configured, id, 0, 0, client, 0, true}};
    }
    // The manager lets the window go onto the root.
    void letGo(QWidget& window) { tell({DesktopFact::Reparented, idOf(window), 0, 0, window.geometry()}); }

    // The X server tells where the window stands, as a manager's answer to the
    // program's ask (or the navigator's move through the manager) makes it
    // tell, and the window stands there.
    void report(QWidget& window, const QPoint& place) {
        tell({DesktopFact::Configured, idOf(window), 0, 0, QRect(place, window.size()), 0, true});
        window.windowHandle()->setGeometry(QRect(place, window.size()));
        QCoreApplication::processEvents();
    }

    // The main window moves, its size kept, as the X server tells it: the chart with it.
    void moveTheChart(const QPoint& by) {
        main.move(main.pos() + by);
        QCoreApplication::processEvents();
        tell({DesktopFact::Configured, idOf(main), 0, 0, main.geometry(), 0, true});
    }

    // The manager that holds the desktop gives it up to another, restoring
    // the main window to the passing size as it goes; the next one takes
    // both windows up with the main window a little shorter than at first.
    void changeManagers(QWidget& window, const QSize& passing) {
        tell({DesktopFact::Leaving});
        main.resize(passing);
        QCoreApplication::processEvents();
        tell({DesktopFact::Configured, idOf(main), 0, 0, main.geometry(), 0, true});
        zelvo::platform::followTheChart();
        // The manager leaving answers the program's ask.
        report(window, window.geometry().topLeft());
        letGo(window);
        letGo(main);
        tell({DesktopFact::Turn, 0, 0, 0, {}, 0, true});
        main.resize(MainWindow.width(), MainWindow.height() - 20);
        QCoreApplication::processEvents();
        tell({DesktopFact::Configured, idOf(main), 0, 0, main.geometry(), 0, true});
        zelvo::platform::followTheChart();
        takeUp(main, MainFrame);
        takeUp(window, QMargins());
    }

    QMainWindow main;
    QWidget chart;
    QWidget panel{&main, Qt::Tool | Qt::FramelessWindowHint};
    QPoint laidOut;
    // Above the program's own requests' (a report told after the ask).
    std::uint32_t sequence = 1u << 20;
};

TEST_F(Desktop, ThePanelGoesWithTheChart) {
    moveTheChart(ChartMovesBy);
    EXPECT_EQ(panel.pos(), laidOut + ChartMovesBy);
    // Its ask answered where asked, it goes on with the chart.
    report(panel, laidOut + ChartMovesBy);
    moveTheChart(-ChartMovesBy);
    EXPECT_EQ(panel.pos(), laidOut);
}

// The program's own connection may tell of the main window's move before Qt
// has moved the main window: until the panel has gone along, the place the
// program tells of the main window is the one before, so that whoever waits
// for the windows to stand at the program's places waits for the panel too.
TEST_F(Desktop, TheMainWindowsNewPlaceIsToldOnceItsWindowsGoAlong) {
    const auto told = [](const QWidget& window) { return desktop().record().window(idOf(window))->toldPlace; };
    const auto before = told(main);
    ASSERT_TRUE(before);
    tell({DesktopFact::Configured, idOf(main), 0, 0, main.geometry().translated(ChartMovesBy), 0, true});
    EXPECT_EQ(told(main), before);
    main.move(main.pos() + ChartMovesBy);
    QCoreApplication::processEvents();
    ASSERT_TRUE(told(main));
    EXPECT_EQ(told(main)->first, main.geometry());
    EXPECT_EQ(panel.pos(), laidOut + ChartMovesBy);
    ASSERT_TRUE(told(panel));
    EXPECT_EQ(told(panel)->first.topLeft(), laidOut + ChartMovesBy);
}

// The navigator moves the panel through the manager back where the program
// had it before the chart moved: there it stays when the chart moves on.
TEST_F(Desktop, APanelMovedOntoAPlaceTheProgramAskedForEarlierStaysThere) {
    moveTheChart(ChartMovesBy);
    report(panel, laidOut + ChartMovesBy);
    report(panel, laidOut);
    moveTheChart(ChartMovesBy);
    EXPECT_EQ(panel.pos(), laidOut);
}

// The manager answers the program's ask at another place (it keeps windows
// off its panel, say): that is nobody's move, and the panel goes on with the
// chart from where the manager put it.
TEST_F(Desktop, AnAnswerElsewhereIsNoMoveOfAnybodys) {
    moveTheChart(ChartMovesBy);
    report(panel, laidOut + ChartMovesBy + QPoint(0, 5));
    moveTheChart(ChartMovesBy);
    EXPECT_EQ(panel.pos(), laidOut + 2 * ChartMovesBy + QPoint(0, 5));
}

// The program lays a framed window out while the manager has yet to take it
// up (and frame it): the manager takes it up where it showed and then grants
// Qt's request, and the program reads both at once. The move is the manager's
// answer, not the navigator's: the window goes on with the chart.
TEST_F(Desktop, APlaceAskedBeforeAWindowWasTakenUpIsNoMoveOfAnybodys) {
    QWidget late{&main, Qt::Tool};
    late.setGeometry(QRect(ShownAt, PanelSize));
    late.show();
    QCoreApplication::processEvents();
    const QPoint at = chartCorner() + QPoint(200, 40);
    late.move(at);
    zelvo::platform::keepAgainstChartEdges(&late);
    std::vector<DesktopFact> facts = takeUpFacts(late, MainFrame, QRect(ShownAt, PanelSize));
    facts.push_back({DesktopFact::Configured, idOf(late), 0, 0, QRect(at, PanelSize), 0, true});
    for (DesktopFact& fact : facts) {
        fact.sequence = ++sequence;
        desktop().take(fact);
    }
    QCoreApplication::processEvents();
    // Its frame now known, the program puts it at its place with it.
    report(late, late.pos());
    const QPoint placed = late.pos();
    EXPECT_LE((placed - at).manhattanLength(), MainFrame.top());
    moveTheChart(ChartMovesBy);
    EXPECT_EQ(late.pos(), placed + ChartMovesBy);
}

// Another manager takes the desktop: where it puts the panel while it takes
// it up is no move of anybody's, and the panel goes back to its place against
// the chart once taken up, though the chart moved meanwhile.
TEST_F(Desktop, AnotherManagerPutsThePanelBackAtItsPlace) {
    letGo(panel);
    letGo(main);
    tell({DesktopFact::Turn, 0, 0, 0, {}, 0, true});
    report(panel, ShownAt);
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
    // Asked to go with the chart; the chart moves on before the answer.
    moveTheChart(ChartMovesBy);
    ASSERT_EQ(list.geometry().topLeft(), shown + ChartMovesBy);
    moveTheChart(ChartMovesBy);
    list.hide();
    tell({DesktopFact::Shown, idOf(list), 0, 0, {}, 0, false});
    report(list, shown + ChartMovesBy);
    letGo(list);
    tell({DesktopFact::State, idOf(list), 0, 0, {}, 0, false});
    list.show();
    QCoreApplication::processEvents();
    takeUp(list, frame);
    EXPECT_EQ(list.geometry().topLeft(), shown + 2 * ChartMovesBy);
    report(list, shown + 2 * ChartMovesBy);
    moveTheChart(ChartMovesBy);
    EXPECT_EQ(list.geometry().topLeft(), shown + 3 * ChartMovesBy) << "the window no longer goes with the chart";
}

// The manager's answer to an older ask is read by the program after it has
// given the panel a new place and asked for it: the answer tells nothing of
// the new place, which the panel's record keeps (the other windows are placed
// clear of it), and the panel goes on with the chart from there.
TEST_F(Desktop, AnAnswerReadAfterANewerAskLeavesTheNewerPlace) {
    moveTheChart(ChartMovesBy);
    // The answer comes in before the program has turned to it.
    desktop().take({DesktopFact::Configured, idOf(panel), 0, 0, QRect(laidOut + ChartMovesBy, PanelSize), 0, true,
                    false, ++sequence});
    const QPoint newer = chartCorner() + QPoint(0, 300);
    zelvo::platform::placeAgainstChartEdges(&panel, newer);
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop().record().window(idOf(panel))->outer.topLeft(), newer) << "the older answer took the place";
    report(panel, newer);
    moveTheChart(ChartMovesBy);
    EXPECT_EQ(panel.pos(), newer + ChartMovesBy);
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
// place would not). That is no chart to place the window anew in: once the
// next manager has the main window at its own size (its frame a little
// taller), the window stands where it stood against the chart's nearer edges.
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

    changeManagers(alarm, QSize(500, 420));
    EXPECT_EQ(alarm.geometry(), zelvo::platform::againstChartEdges(placed, size, placedChart, *guide.chartArea()));
    zelvo::platform::setPlacementGuide(before);
}

// A window nearer the chart's bottom than its top, though not at the edge,
// where the main window restored for a moment as a manager leaves is so low
// that the window lies nearer its top: once the next manager has the main
// window at its size, the window stands where it stood against the bottom.
TEST_F(Desktop, APassingChartDoesNotTurnAWindowToTheOtherEdge) {
    const ShipAt guide(chart, chartCorner());
    const zelvo::platform::PlacementGuide* before = zelvo::platform::setPlacementGuide(&guide);
    QWidget alarm{&main, Qt::Tool | Qt::FramelessWindowHint};
    alarm.resize(300, 200);
    alarm.show();
    QCoreApplication::processEvents();
    takeUp(alarm, QMargins());
    // The manager answers the program's ask, as the window goes with the
    // chart, 300 px above the chart's bottom.
    moveTheChart(ChartMovesBy);
    const QRect chartThen = *guide.chartArea();
    const QRect placed(QPoint(alarm.x(), chartThen.bottom() + 1 - 300 - alarm.height()), alarm.size());
    report(alarm, placed.topLeft());

    changeManagers(alarm, QSize(MainWindow.width(), 620));
    const QRect chartNow = *guide.chartArea();
    EXPECT_EQ(chartNow.bottom() - alarm.geometry().bottom(), 300) << "turned to the chart's top";
    zelvo::platform::setPlacementGuide(before);
}

} // namespace
