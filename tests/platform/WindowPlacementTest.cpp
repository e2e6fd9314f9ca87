#include "platform/WindowPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using zelvo::platform::ClearBand;
using zelvo::platform::clearPlace;
using zelvo::platform::KeepClear;

namespace {

const QRect Chart(0, 40, 1600, 900);
const QSize Window(400, 300);

bool overlap(const QRect& a, const QRect& b) { return a.intersects(b); }

// The own ship's square round its position.
KeepClear shipAt(const QPoint& centre) {
    return {ClearBand{QPointF(centre), QPointF(centre), 40.0, ClearBand::OwnShip}};
}
QRect squareOf(const KeepClear& ship) {
    return QRectF(ship[0].from - QPointF(40.0, 40.0), QSizeF(80.0, 80.0)).toRect();
}

// The chart of a test, with the own ship where the test puts it.
class TestChart : public zelvo::platform::PlacementGuide {
public:
    std::optional<QRect> area = Chart;
    KeepClear ownShip;
    std::optional<QRect> chartArea() const override { return area; }
    KeepClear keepClear() const override { return ownShip; }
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
    const KeepClear keep = shipAt(Chart.center());
    const QRect ship = squareOf(keep);
    std::vector<QRect> open;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QRect place = clearPlace(Window, Chart, keep, open);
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
        EXPECT_EQ(clearPlace(Window, Chart, shipAt(c.ship), {}).topLeft(), c.corner);
    }
}

// Where a window cannot help covering something, it covers other windows
// rather than the own ship; one larger than the chart starts at its top left.
TEST(WindowPlacement, TheOwnShipBeforeTheOtherWindows) {
    const KeepClear ship = shipAt(Chart.center());
    // Windows everywhere but round the ship.
    const std::vector<QRect> others = {QRect(0, 40, 1600, 400), QRect(0, 540, 1600, 400)};
    const QRect place = clearPlace(QSize(300, 200), Chart, ship, others);
    EXPECT_FALSE(overlap(place, squareOf(ship)));
    EXPECT_EQ(clearPlace(QSize(2000, 300), Chart, ship, {}).topLeft(), Chart.topLeft());
}

namespace {

const QSize RoutePanel(815, 270);

// The pixels of the band (sampled every 2 pixels across its rectangle) that lie
// inside the place.
int pixelsCovered(const QRect& place, const ClearBand& band) {
    const QPointF d = band.to - band.from;
    const double length = std::hypot(d.x(), d.y());
    const QPointF along = length > 0.0 ? d / length : QPointF(1.0, 0.0);
    const QPointF across(-along.y(), along.x());
    // Only the part near the chart: a leg may run on far beyond it.
    const double from = std::max(-band.halfWidth, -4000.0), to = std::min(length + band.halfWidth, 4000.0);
    int covered = 0;
    for (double t = from; t <= to; t += 2.0)
        for (double n = -band.halfWidth; n <= band.halfWidth; n += 2.0)
            covered += QRectF(place).contains(band.from + along * t + across * n);
    return covered;
}

struct ClearCase {
    const char* name;
    KeepClear keep;
};

} // namespace

// Whatever the ship and its route, a window finds the place in the chart that
// covers neither the ship, nor the water ahead of it, nor the legs still to
// sail, when there is one; the corner farthest from the ship is often where the
// ship goes.
TEST(WindowPlacement, AWindowKeepsClearOfTheShipTheWayAheadAndTheRoute) {
    const ClearCase cases[] = {
        // In the bottom left corner, heading for the top right one.
        {"shipInACornerHeadingForTheFarCorner",
         {{{120, 860}, {120, 860}, 64, ClearBand::OwnShip}, {{120, 860}, {1500, 100}, 64, ClearBand::OwnShip}}},
        // At the left edge heading east, the route on to the top right corner.
        {"aRouteAcrossTheChart",
         {{{100, 490}, {100, 490}, 64, ClearBand::OwnShip},
          {{100, 490}, {300, 490}, 64, ClearBand::OwnShip},
          {{100, 490}, {700, 300}, 48},
          {{700, 300}, {1500, 120}, 48}}},
        // Heading north at the bottom right, the route turning back down.
        {"aRouteThatTurnsBack",
         {{{1100, 880}, {1100, 880}, 64, ClearBand::OwnShip},
          {{1100, 880}, {1100, 600}, 64, ClearBand::OwnShip},
          {{1100, 880}, {1100, 300}, 48},
          {{1100, 300}, {1500, 300}, 48},
          {{1500, 300}, {1500, 900}, 48}}},
        // A leg from far beyond the chart to far beyond it on the other side.
        {"aLegFarBeyondTheChart",
         {{{800, 490}, {800, 490}, 64, ClearBand::OwnShip}, {{-1.0e7, 600}, {1.0e7, 600}, 48}}},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect place = clearPlace(RoutePanel, Chart, c.keep, {});
        EXPECT_TRUE(Chart.contains(place)) << place.x() << "," << place.y();
        for (std::size_t i = 0; i < c.keep.size(); ++i)
            EXPECT_EQ(pixelsCovered(place, c.keep[i]), 0) << "band " << i << " at " << place.x() << "," << place.y();
    }
}

// Three legs across the chart, each gap between them lower than the window: no
// place is clear, and the window takes one that covers the least of them (to
// within a cell of the grid it counts them on), off another window where a
// place covers as little, and off other windows though it cover more of the
// route. (The legs lie a whole number of cells apart: the grid counts both
// gaps alike.)
TEST(WindowPlacement, WhereNoPlaceIsClearTheWindowCoversTheLeast) {
    static_assert(296 % zelvo::platform::PlaceSearch::Cell == 0);
    const KeepClear legs = {
        {{-100, 190}, {1700, 190}, 48}, {{-100, 486}, {1700, 486}, 48}, {{-100, 782}, {1700, 782}, 48}};
    // The legs span the chart: what a place covers depends on its top only.
    const auto rowsCovered = [&](int top) {
        int rows = 0;
        for (const ClearBand& leg : legs) {
            const double from = std::max<double>(top, leg.from.y() - leg.halfWidth);
            const double to = std::min<double>(top + RoutePanel.height(), leg.from.y() + leg.halfWidth);
            rows += static_cast<int>(std::max(0.0, to - from));
        }
        return rows;
    };
    int least = RoutePanel.height();
    for (int top = Chart.top(); top + RoutePanel.height() <= Chart.top() + Chart.height(); ++top)
        least = std::min(least, rowsCovered(top));
    ASSERT_GT(least, 0) << "a place is clear";
    const int withinACell = least + zelvo::platform::PlaceSearch::Cell;

    const QRect alone = clearPlace(RoutePanel, Chart, legs, {});
    EXPECT_LE(rowsCovered(alone.top()), withinACell) << alone.y();
    // A window where the least is covered at the left: the place moves off it.
    const QRect left(0, alone.top(), 815, 270);
    const QRect beside = clearPlace(RoutePanel, Chart, legs, {left});
    EXPECT_LE(rowsCovered(beside.top()), withinACell) << beside.y();
    EXPECT_FALSE(beside.intersects(left)) << beside.x() << "," << beside.y();
    // Windows in both gaps, under every place that covers little: the window
    // goes over more of the route instead, at the top or the bottom.
    const std::vector<QRect> inTheGaps = {QRect(0, 310, 1600, 90), QRect(0, 560, 1600, 100)};
    for (int top = Chart.top(); top + RoutePanel.height() <= Chart.top() + Chart.height(); ++top)
        if (rowsCovered(top) <= withinACell) {
            const QRect low(0, top, RoutePanel.width(), RoutePanel.height());
            ASSERT_TRUE(low.intersects(inTheGaps[0]) || low.intersects(inTheGaps[1])) << top;
        }
    const QRect off = clearPlace(RoutePanel, Chart, legs, inTheGaps);
    EXPECT_GT(rowsCovered(off.top()), withinACell) << off.y();
    for (const QRect& window : inTheGaps) EXPECT_FALSE(off.intersects(window)) << off.y() << " over " << window.y();
}

// A dialog the main window owns, with nothing stored, opens in the chart clear
// of the own ship, modal or not; one its initialisation placed stays there.
TEST(WindowPlacement, AnOwnedWindowWithoutAPlaceOpensClearOfTheOwnShip) {
    QMainWindow main;
    main.setGeometry(Chart);
    main.show();
    QCoreApplication::processEvents();
    TestChart chart;
    chart.ownShip = shipAt(Chart.center());
    const QRect ship = squareOf(chart.ownShip);
    const GuideInPlace guide(chart);
    QWidget first(&main, Qt::Tool);
    first.resize(Window);
    ASSERT_TRUE(zelvo::platform::placeInChart(&first));
    first.show();
    QWidget second(&main, Qt::Tool);
    second.resize(Window);
    ASSERT_TRUE(zelvo::platform::placeInChart(&second));
    EXPECT_FALSE(overlap(first.frameGeometry(), ship));
    EXPECT_FALSE(overlap(second.frameGeometry(), ship));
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
    chart.ownShip = shipAt(Chart.center());
    zelvo::platform::placeWindowsWaitingForTheChart();
    EXPECT_FALSE(overlap(early.frameGeometry(), squareOf(chart.ownShip)));
    // Placed once: a window the navigator moves afterwards stays where he put it.
    early.move(Chart.center());
    zelvo::platform::placeWindowsWaitingForTheChart();
    EXPECT_EQ(early.pos(), Chart.center());
}
