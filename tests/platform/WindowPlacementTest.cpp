#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using zelvo::platform::clearPlace;

namespace {

const QRect Chart(0, 40, 1600, 900);
const QSize Window(400, 300);

bool overlap(const QRect& a, const QRect& b) { return a.intersects(b); }

// The chart of a test, with the own ship where the test puts it.
class TestChart : public zelvo::platform::PlacementGuide {
public:
    std::optional<QRect> area = Chart;
    std::optional<QRect> ownShip;
    std::optional<QRect> chartArea() const override { return area; }
    std::optional<QRect> keepClearArea() const override { return ownShip; }
};

class GuideInPlace {
public:
    explicit GuideInPlace(const zelvo::platform::PlacementGuide& guide)
        : previous(zelvo::platform::setPlacementGuide(&guide)) {}
    ~GuideInPlace() { zelvo::platform::setPlacementGuide(previous); }

private:
    const zelvo::platform::PlacementGuide* previous;
};

} // namespace

// The own ship in the middle: a window takes a corner of the chart; the next
// ones take the other corners, then places beside the windows already there,
// never over the own ship nor another window while the chart has room.
TEST(WindowPlacement, WindowsOpenClearOfTheOwnShipAndOfEachOther) {
    const QRect ship(Chart.center() - QPoint(40, 40), QSize(80, 80));
    std::vector<QRect> open;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QRect place = clearPlace(Window, Chart, ship, open);
        EXPECT_TRUE(Chart.contains(place));
        EXPECT_FALSE(overlap(place, ship));
        for (const QRect& other : open) EXPECT_FALSE(overlap(place, other)) << "over the window opened before";
        if (i < 4) {
            const bool corner = (place.left() == Chart.left() || place.right() == Chart.right()) &&
                                (place.top() == Chart.top() || place.bottom() == Chart.bottom());
            EXPECT_TRUE(corner) << place.x() << "," << place.y();
        }
        open.push_back(place);
    }
}

// The corner taken is the one farthest from the own ship.
TEST(WindowPlacement, TheCornerFarthestFromTheOwnShip) {
    struct Case {
        QPoint ship;
        QPoint corner;  // the window's top-left corner
    };
    const Case cases[] = {
        {{200, 200}, {Chart.right() + 1 - Window.width(), Chart.bottom() + 1 - Window.height()}},
        {{1400, 800}, {Chart.left(), Chart.top()}},
        {{1400, 200}, {Chart.left(), Chart.bottom() + 1 - Window.height()}},
        {{200, 800}, {Chart.right() + 1 - Window.width(), Chart.top()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ship.x() << "," << c.ship.y());
        const QRect ship(c.ship - QPoint(40, 40), QSize(80, 80));
        EXPECT_EQ(clearPlace(Window, Chart, ship, {}).topLeft(), c.corner);
    }
}

// Where a window cannot help covering something, it covers other windows
// rather than the own ship; one larger than the chart starts at its top left.
TEST(WindowPlacement, TheOwnShipBeforeTheOtherWindows) {
    const QRect ship(Chart.center() - QPoint(40, 40), QSize(80, 80));
    // Windows everywhere but round the ship.
    const std::vector<QRect> others = {QRect(0, 40, 1600, 400), QRect(0, 540, 1600, 400)};
    const QRect place = clearPlace(QSize(300, 200), Chart, ship, others);
    EXPECT_FALSE(overlap(place, ship));
    EXPECT_EQ(clearPlace(QSize(2000, 300), Chart, ship, {}).topLeft(), Chart.topLeft());
}

// A dialog the main window owns, with nothing stored, opens in the chart clear
// of the own ship, modal or not; one its initialisation placed stays there.
TEST(WindowPlacement, AnOwnedWindowWithoutAPlaceOpensClearOfTheOwnShip) {
    QMainWindow main;
    main.setGeometry(Chart);
    main.show();
    QCoreApplication::processEvents();
    TestChart chart;
    chart.ownShip = QRect(Chart.center() - QPoint(40, 40), QSize(80, 80));
    const GuideInPlace guide(chart);
    QWidget first(&main, Qt::Tool);
    first.resize(Window);
    ASSERT_TRUE(zelvo::platform::placeInChart(&first));
    first.show();
    QWidget second(&main, Qt::Tool);
    second.resize(Window);
    ASSERT_TRUE(zelvo::platform::placeInChart(&second));
    EXPECT_FALSE(overlap(first.frameGeometry(), *chart.ownShip));
    EXPECT_FALSE(overlap(second.frameGeometry(), *chart.ownShip));
    EXPECT_FALSE(overlap(first.frameGeometry(), second.frameGeometry()));
    EXPECT_TRUE(Chart.contains(second.frameGeometry()));
}

// A window that opens before the chart is there waits for it, and opens clear
// of the own ship once the chart places the waiting windows.
TEST(WindowPlacement, AWindowOpenedBeforeTheChartIsPlacedWhenTheChartIsThere) {
    QMainWindow main;
    main.setGeometry(Chart);
    main.show();
    TestChart chart;
    chart.area.reset();
    const GuideInPlace guide(chart);
    QWidget early(&main, Qt::Tool);
    early.resize(Window);
    early.move(Chart.center() - QPoint(200, 150));
    EXPECT_FALSE(zelvo::platform::placeInChart(&early));
    early.show();
    QCoreApplication::processEvents();
    chart.area = Chart;
    chart.ownShip = QRect(Chart.center() - QPoint(40, 40), QSize(80, 80));
    zelvo::platform::placeWindowsWaitingForTheChart();
    EXPECT_FALSE(overlap(early.frameGeometry(), *chart.ownShip));
    // Placed once: a window the navigator moves afterwards stays where he put it.
    early.move(Chart.center());
    zelvo::platform::placeWindowsWaitingForTheChart();
    EXPECT_EQ(early.pos(), Chart.center());
}
