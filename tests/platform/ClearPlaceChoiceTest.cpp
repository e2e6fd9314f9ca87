// What the navigator relies on in clearPlace's choice, on a table of charts
// (search patterns dense and turned, parallel tracks, routes on one side and
// off the chart, windows larger than the chart, points, repeated points,
// bands that are not numbers, a ship's square a cell off the one clear place,
// windows in the only place clear of the route, next legs beside the ship,
// places that cover alike to the pixel, legs that weigh alike, a clear place
// between the cells, legs a cell wide) and on charts made from fixed seeds,
// judged against the rule applied to every place at every pixel.
#include "ClearPlaceReference.h"
#include "platform/ClearPlace.h"

#include <gtest/gtest.h>

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using zelvo::platform::ClearBand;
using zelvo::platform::KeepClear;
namespace reference = zelvo::platform::reference;

namespace {

struct Chart {
    std::string name;
    QSize size;
    QRect area;
    KeepClear keep;
    std::vector<QRect> others;
};

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr int Cell = zelvo::platform::PlaceSearch::Cell;

void addShip(Chart& chart, const QPointF& at, const QPointF& ahead) {
    chart.keep.insert(chart.keep.begin(),
                      {{at, at, 64.0, ClearBand::OwnShip}, {at, at + ahead, 64.0, ClearBand::OwnShip}});
}

void addRoute(Chart& chart, const std::vector<QPointF>& points, double halfWidth = 48.0) {
    for (std::size_t i = 1; i < points.size(); ++i) chart.keep.push_back({points[i - 1], points[i], halfWidth});
}

// The route as the chart gives it to a ship that sails its first leg: that leg
// and the next as the next legs, the others counted on from them.
void addSailedRoute(Chart& chart, const std::vector<QPointF>& points, double halfWidth = 48.0) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        const int leg = static_cast<int>(i) - 1;
        chart.keep.push_back({points[i - 1], points[i], halfWidth, leg < 2 ? ClearBand::NextLegs : ClearBand::Route,
                              std::max(0, leg - 2)});
    }
}

// A leg whose band is the rectangle (as long as it is wide, at least), of the
// kind and so many legs beyond the next.
ClearBand bandOver(const QRectF& r, ClearBand::Kind kind = ClearBand::Route, int legsBeyond = 0) {
    if (r.width() >= r.height()) {
        const double half = r.height() / 2.0;
        return {{r.left() + half, r.center().y()}, {r.right() - half, r.center().y()}, half, kind, legsBeyond};
    }
    const double half = r.width() / 2.0;
    return {{r.center().x(), r.top() + half}, {r.center().x(), r.bottom() - half}, half, kind, legsBeyond};
}

// An expanding square from the datum, its first leg along the course.
std::vector<QPointF> expandingSquare(const QPointF& datum, int legs, double spacing, double degrees) {
    const double turn = degrees * std::numbers::pi / 180.0;
    const QPointF ahead(std::sin(turn), -std::cos(turn)), right(std::cos(turn), std::sin(turn));
    const QPointF directions[] = {ahead, right, -ahead, -right};
    std::vector<QPointF> points{datum};
    for (int leg = 0; leg < legs; ++leg)
        points.push_back(points.back() + directions[leg % 4] * (spacing * (leg / 2 + 1)));
    return points;
}

// A parallel-track search: a long leg, a step across, the long leg back, a
// step across, so many times, from `start`.
std::vector<QPointF> parallelTrack(const QPointF& start, int loops, double length, double spacing, double degrees) {
    const double turn = degrees * std::numbers::pi / 180.0;
    const QPointF along(std::cos(turn), std::sin(turn)), across(-std::sin(turn), std::cos(turn));
    std::vector<QPointF> points{start};
    for (int loop = 0; loop < loops; ++loop)
        for (const QPointF& step : {along * length, across * spacing, -along * length, across * spacing})
            points.push_back(points.back() + step);
    return points;
}

// Charts where what the navigator reads next is at stake, each with what the
// place chosen must leave in sight.
struct Scenario {
    Chart chart;
    std::function<void(const Chart&, const QRect&)> check;
};

// The nearest leg beyond the next ones that the place covers (how many legs lie
// between it and the next leg); none: a large number.
int nearestLegUnder(const QRect& place, const KeepClear& keep) {
    int nearest = std::numeric_limits<int>::max();
    for (const ClearBand& band : reference::bandsOf(keep, ClearBand::Route))
        if (reference::covers(place, band)) nearest = std::min(nearest, band.legsBeyond);
    return nearest;
}

// The pixels of the own ship's bands, the next legs' and the other windows the
// place covers.
long long inSight(const QRect& place, const Chart& chart) {
    return reference::coveredPixels(place, reference::bandsOf(chart.keep, ClearBand::OwnShip)) +
           reference::coveredPixels(place, reference::bandsOf(chart.keep, ClearBand::NextLegs)) +
           reference::coveredWindows(place, chart.others);
}

// Whether the place covers none of those.
bool clearOfSight(const QRect& place, const Chart& chart) {
    return std::none_of(chart.keep.begin(), chart.keep.end(),
                        [&](const ClearBand& band) {
                            return band.kind != ClearBand::Route && reference::covers(place, band);
                        }) &&
           reference::coveredWindows(place, chart.others) == 0;
}

std::vector<Scenario> scenarios() {
    std::vector<Scenario> all;
    const QRect small(0, 40, 640, 400);
    // Clear of the ship, the next legs and the windows, the legs under it
    // beginning no nearer than from any such place a cell apart.
    const auto inSightOverTheFarthestLegs = [](const Chart& chart, const QRect& place) {
        EXPECT_EQ(inSight(place, chart), 0);
        int farthest = 0;
        const QRect& area = chart.area;
        for (int y = area.top(); y + chart.size.height() <= area.top() + area.height(); y += Cell)
            for (int x = area.left(); x + chart.size.width() <= area.left() + area.width(); x += Cell)
                if (const QRect other(QPoint(x, y), chart.size); clearOfSight(other, chart))
                    farthest = std::max(farthest, nearestLegUnder(other, chart.keep));
        EXPECT_GE(nearestLegUnder(place, chart.keep), farthest);
    };
    const auto coversNothing = [](const Chart& chart, const QRect& place) {
        EXPECT_EQ(reference::coveredPixels(place, chart.keep) + reference::coveredWindows(place, chart.others), 0);
    };
    {
        // The window's right edge and the ship's square lie in one cell: the
        // place at the top left is clear of all, the others lie over the route.
        Chart chart{"the ship's square a cell right of the one clear place", {197, 150}, small, {}, {}};
        addShip(chart, {263, 140}, {0, -192});
        for (const QRectF& r : {QRectF(-100, 252, 900, 96), QRectF(372, -100, 96, 700), QRectF(552, -100, 200, 700)})
            chart.keep.push_back(bandOver(r));
        all.push_back({chart, coversNothing});
    }
    {
        Chart chart{"the ship's square a cell below the one clear place", {200, 147}, small, {}, {}};
        addShip(chart, {100, 253}, {0, 247});
        for (const QRectF& r : {QRectF(200, -100, 460, 700), QRectF(-100, 230, 1000, 300)})
            chart.keep.push_back(bandOver(r));
        all.push_back({chart, coversNothing});
    }
    {
        // The route leaves the bottom left corner clear, where the target list
        // lies: the route panel opens over the route rather than over the list.
        Chart chart{"the route panel and the target list in the only corner clear of the route",
                    {815, 270},
                    QRect(0, 65, 1920, 1006),
                    {},
                    {QRect(1, 846, 755, 225)}};
        addShip(chart, {960, 560}, {0, -192});
        addSailedRoute(chart, {{960, 560}, {960, 410}, {1800, 410}, {1800, 110}, {-100, 110}, {-100, 260},
                               {2100, 260}, {2100, 560}, {-100, 560}, {-100, 710}, {2100, 710}, {2100, 860},
                               {880, 860}, {880, 1010}, {2100, 1010}});
        all.push_back({chart, [](const Chart& c, const QRect& place) {
                           EXPECT_EQ(reference::coveredWindows(place, c.others), 0);
                           EXPECT_EQ(inSight(place, c), 0);
                       }});
    }
    for (const QSize size : {QSize(330, 230), QSize(815, 270)}) {
        // At 1:20,000 the expanding square of 100 loops at 0.1 nm fills the
        // chart; the ship at its datum sails the first leg north at 10 knots.
        Chart chart{"the 100-loop expanding square at 1:20,000, a window " + std::to_string(size.width()) + " x " +
                        std::to_string(size.height()),
                    size,
                    QRect(0, 65, 1920, 1006),
                    {},
                    {}};
        const QPointF datum = QRectF(chart.area).center() + QPointF(0.3, 0.7);
        addShip(chart, datum, {0, -350});
        addSailedRoute(chart, expandingSquare(datum, 400, 35.0, 0.0));
        all.push_back({chart, inSightOverTheFarthestLegs});
    }
    for (const int leg : {12, 16, 24}) {
        // Under way on the pattern, its inner loops sailed: the water they
        // leave free beside the ship is too small for the window.
        Chart chart{"the 100-loop expanding square at 1:20,000, the ship on leg " + std::to_string(leg + 1),
                    {330, 230},
                    QRect(0, 65, 1920, 1006),
                    {},
                    {QRect(1, 846, 755, 225), QRect(1105, 65, 815, 270)}};
        const QPointF datum = QRectF(chart.area).center() + QPointF(0.3, 0.7);
        const std::vector<QPointF> square = expandingSquare(datum, 400, 35.0, 0.0);
        const QPointF ship = (square[leg] + square[leg + 1]) / 2.0, course = square[leg + 1] - square[leg];
        addShip(chart, ship, course * (350.0 / std::hypot(course.x(), course.y())));
        std::vector<QPointF> stillToSail{ship};
        stillToSail.insert(stillToSail.end(), square.begin() + leg + 1, square.end());
        addSailedRoute(chart, stillToSail);
        all.push_back({chart, inSightOverTheFarthestLegs});
    }
    {
        // No place is clear of both legs; those across the gap cover as much
        // of them in all.
        Chart chart{"the leg after the next and one hours ahead, a gap between them", {200, 150}, small, {}, {}};
        chart.keep = {bandOver(QRectF(-100, 70, 900, 60), ClearBand::Route, 0),
                      bandOver(QRectF(-100, 250, 900, 160), ClearBand::Route, 40)};
        all.push_back({chart, [](const Chart& c, const QRect& place) {
                           EXPECT_EQ(reference::coveredPixels(place, {c.keep[0]}), 0);
                       }});
    }
    {
        Chart chart{"the next leg and the leg after it, a gap between them", {200, 150}, small, {}, {}};
        chart.keep = {bandOver(QRectF(-100, 70, 900, 60), ClearBand::NextLegs),
                      bandOver(QRectF(-100, 250, 900, 160), ClearBand::Route, 0)};
        all.push_back({chart, [](const Chart& c, const QRect& place) {
                           EXPECT_EQ(reference::coveredPixels(place, {c.keep[0]}), 0);
                       }});
    }
    return all;
}

std::vector<Chart> designedCharts() {
    std::vector<Chart> charts;
    const QRect area(0, 40, 640, 400);
    const QPointF centre = QRectF(area).center() + QPointF(0.3, 0.7);
    const auto chart = [&](const std::string& name, QSize size = QSize(200, 150)) -> Chart& {
        charts.push_back({name, size, area, {}, {}});
        return charts.back();
    };
    for (const double degrees : {0.0, 33.0, 80.0}) {
        Chart& dense = chart("dense expanding square at " + std::to_string(int(degrees)) + " degrees");
        addRoute(dense, expandingSquare(centre, 160, 4.0, degrees));
        addShip(dense, centre, QPointF(0.0, -192.0));
        dense.others = {QRect(440, 40, 200, 120)};
    }
    Chart& wide = chart("wide expanding square, turned");
    addRoute(wide, expandingSquare(centre, 40, 35.0, 10.0));
    addShip(wide, centre, QPointF(100.0, -160.0));
    for (const double degrees : {0.0, 33.0}) {
        Chart& track = chart("parallel track at " + std::to_string(int(degrees)) + " degrees", QSize(180, 110));
        addRoute(track, parallelTrack(QPointF(170.3, 120.7), 12, 300.0, 4.0, degrees));
        addShip(track, QPointF(170.3, 120.7), QPointF(192.0, 0.0));
    }
    Chart& side = chart("a route on one side of the chart");
    addRoute(side, {{60, 420}, {150, 90}, {220, 300}, {90, 250}});
    addShip(side, {60, 420}, {30, -110});
    Chart& oneSide = chart("a route on one side, windows on the other", QSize(160, 100));
    addRoute(oneSide, {{560, 60}, {600, 400}, {520, 410}});
    addShip(oneSide, {560, 60}, {10, 150});
    oneSide.others = {QRect(0, 40, 300, 200), QRect(0, 240, 200, 200), QRect(200, 300, 150, 140)};
    for (const QSize size : {QSize(641, 100), QSize(100, 401), QSize(800, 500), QSize(640, 400)}) {
        Chart& large = chart("a window " + std::to_string(size.width()) + " x " + std::to_string(size.height()), size);
        addRoute(large, {{10, 60}, {630, 430}});
        addShip(large, {10, 60}, {100, 100});
        large.others = {QRect(0, 40, 100, 100)};
    }
    Chart& points = chart("legs of no length");
    addRoute(points, {{100, 100}, {100, 100}, {300, 300}, {300, 300}, {300, 300}, {500, 200}});
    addShip(points, {100, 100}, {0, 0});
    Chart& repeated = chart("a route through the same points again and again", QSize(240, 160));
    std::vector<QPointF> round;
    for (int i = 0; i < 30; ++i)
        for (const QPointF& p : {QPointF(150.5, 150.5), QPointF(450, 160), QPointF(300, 380)}) round.push_back(p);
    addRoute(repeated, round);
    addShip(repeated, {150.5, 150.5}, {150, 0});
    Chart& far = chart("legs far off the chart and across it from far off");
    addRoute(far, {{-1.0e7, 300.0}, {1.0e7, 300.0}});
    addRoute(far, {{3.0e9, -3.0e9}, {-3.0e9, 3.0e9}});
    addRoute(far, {{2.5e9, 2.5e9}, {2.5e9, 3.5e9}});
    addRoute(far, {{-1.0e300, 80.0}, {1.0e300, 80.0}});
    addRoute(far, {{1.0e300, 1.0e300}, {1.0e300, 1.0e300}}, 1.0e299);
    addShip(far, {320, 300}, {0, -100});
    Chart& notNumbers = chart("bands that are not numbers");
    addRoute(notNumbers, {{100, 200}, {NaN, 300}, {500, 300}, {Infinity, 100}, {-Infinity, NaN}});
    notNumbers.keep.push_back({{300, 300}, {400, 300}, NaN});
    notNumbers.keep.push_back({{300, 300}, {400, 300}, Infinity});
    addShip(notNumbers, {500, 300}, {0, -100});
    Chart& across = chart("three legs across, none of the places clear", QSize(320, 200));
    addRoute(across, {{-100, 110}, {800, 110}});
    addRoute(across, {{-100, 270}, {800, 270}});
    addRoute(across, {{-100, 430}, {800, 430}});
    across.others = {QRect(0, 150, 320, 200)};
    Chart& windows = chart("windows over most of the chart, the ship in the middle", QSize(150, 100));
    addShip(windows, centre, {0, -100});
    windows.others = {QRect(0, 40, 640, 150), QRect(0, 300, 640, 140), QRect(0, 190, 120, 110)};
    chart("nothing to keep clear", QSize(300, 100)).others = {QRect(0, 40, 300, 100)};
    // Off the origin, of no whole number of cells.
    Chart& odd = chart("a chart of no whole number of cells", QSize(203, 151));
    odd.area = QRect(-37, 13, 613, 389);
    addRoute(odd, expandingSquare(QPointF(250.5, 200.25), 24, 11.0, 21.0));
    addShip(odd, {250.5, 200.25}, {40, -90});
    odd.others = {QRect(-37, 13, 205, 153)};
    // The farthest place turns on legs a column of cells wide, the first and
    // the last column of cells the bands reach.
    Chart& thin = chart("short legs a cell wide at either side", QSize(100, 100));
    addRoute(thin, {{20.0, 60.0}, {20.0, 70.0}}, 2.0);
    addRoute(thin, {{596.0, 400.0}, {596.0, 410.0}}, 2.0);
    addShip(thin, {300, 240}, {0, -50});
    for (const Scenario& scenario : scenarios()) charts.push_back(scenario.chart);
    return charts;
}

class Dice {
public:
    explicit Dice(unsigned seed) : engine(seed) {}
    int between(int low, int high) { return low + static_cast<int>(engine() % static_cast<unsigned>(high - low + 1)); }
    double real(double low, double high) { return low + (high - low) * (engine() % 1000001u) / 1000000.0; }
    bool chance(int percent) { return between(1, 100) <= percent; }
    QPointF pointIn(const QRect& area, int beyond) {
        return {real(area.left() - beyond, area.left() + area.width() + beyond),
                real(area.top() - beyond, area.top() + area.height() + beyond)};
    }

private:
    std::mt19937 engine;
};

// Charts made from seeds: a ship with its route, legs reaching off the chart,
// bands of every width round points and hairlines, windows here and there.
Chart seededChart(unsigned seed) {
    Dice dice(seed);
    Chart chart;
    chart.name = "seed " + std::to_string(seed);
    chart.area = QRect(dice.between(-200, 300), dice.between(0, 200), dice.between(200, 1000), dice.between(150, 600));
    const QRect& area = chart.area;
    chart.size = QSize(dice.between(40, area.width()), dice.between(30, area.height()));
    if (dice.chance(10)) chart.size = QSize(dice.between(40, 200), dice.between(30, 150));
    std::vector<QPointF> route{dice.pointIn(area, 0)};
    const int beyond = dice.chance(30) ? 3000 : 50;
    for (int leg = 0, legs = dice.between(0, 12); leg < legs; ++leg) route.push_back(dice.pointIn(area, beyond));
    addRoute(chart, route, dice.chance(80) ? 48.0 : dice.real(0.01, 120.0));
    for (int i = 0, count = dice.chance(30) ? dice.between(1, 6) : 0; i < count; ++i) {
        const QPointF a = dice.pointIn(area, 20);
        chart.keep.push_back({a, dice.chance(50) ? a : a + QPointF(dice.real(-3, 3), dice.real(-3, 3)),
                              dice.chance(50) ? dice.real(0.005, 0.5) : dice.real(0.0, 90.0)});
    }
    if (dice.chance(70)) addShip(chart, route.front(), QPointF(dice.real(-300, 300), dice.real(-300, 300)));
    for (int i = 0, count = dice.between(0, 5); i < count; ++i)
        chart.others.emplace_back(dice.between(area.left() - 100, area.left() + area.width()),
                                  dice.between(area.top() - 100, area.top() + area.height()), dice.between(40, 600),
                                  dice.between(30, 400));
    // Half the routes sailed from their first point: its first two legs the
    // next ones, the others counted on from them.
    if (dice.chance(50)) {
        int leg = 0;
        for (ClearBand& band : chart.keep)
            if (band.kind == ClearBand::Route && leg < static_cast<int>(route.size()) - 1) {
                band.kind = leg < 2 ? ClearBand::NextLegs : ClearBand::Route;
                band.legsBeyond = std::max(0, leg - 2);
                ++leg;
            }
    }
    return chart;
}

// Charts made from seeds where one place alone is clear of all and the own
// ship's square lies beside it, less than a cell off its right or bottom edge,
// which ends inside a cell of the grid: the route covers the rest of the chart.
Chart shipBesideTheClearPlace(unsigned seed) {
    Dice dice(seed);
    Chart chart;
    chart.name = "the ship a cell off the one clear place, seed " + std::to_string(seed);
    chart.area = QRect(dice.between(-50, 50), dice.between(0, 60), dice.between(500, 900), dice.between(350, 600));
    const QRect& area = chart.area;
    const bool right = dice.chance(50);
    // The side towards the ship ends at least two pixels short of a cell's end.
    const auto endingInACell = [&dice](int low, int high) {
        int length = dice.between(low, high);
        while (length % Cell < 1 || length % Cell > Cell - 2) ++length;
        return length;
    };
    chart.size = right ? QSize(endingInACell(80, 260), dice.between(60, 200))
                       : QSize(dice.between(80, 260), endingInACell(60, 200));
    const QRect clear(area.left() + Cell * dice.between(0, (area.width() - chart.size.width()) / Cell),
                      area.top() + Cell * dice.between(0, (area.height() - chart.size.height()) / Cell),
                      chart.size.width(), chart.size.height());
    const QRectF free(clear);
    const double length = right ? free.width() : free.height();
    const double gap = dice.between(1, Cell - 1 - static_cast<int>(length) % Cell);
    const double across =
        right ? dice.real(free.top() - 60, free.bottom() + 60) : dice.real(free.left() - 60, free.right() + 60);
    const QPointF ship = right ? QPointF(free.right() + gap + 64, across) : QPointF(across, free.bottom() + gap + 64);
    addShip(chart, ship, (right ? QPointF(1, 0) : QPointF(0, 1)) * dice.real(0, 300));
    const QRectF around = QRectF(area).adjusted(-20, -20, 20, 20);
    for (const QRectF& r : {QRectF(QPointF(around.left(), around.top()), QPointF(free.left(), around.bottom())),
                            QRectF(QPointF(free.right(), around.top()), around.bottomRight()),
                            QRectF(QPointF(free.left(), around.top()), QPointF(free.right(), free.top())),
                            QRectF(free.bottomLeft(), QPointF(free.right(), around.bottom()))})
        if (r.width() > 0.0 && r.height() > 0.0)
            chart.keep.push_back(bandOver(r, ClearBand::Route, dice.between(0, 20)));
    return chart;
}

// Charts made from seeds where a next leg runs across the chart at 45 degrees
// through every place from its top edge to its bottom one: each place covers
// as many of its pixels (and as much of its area) as any other. A leg of the
// route along the top or the bottom lies under most of them.
Chart coveringAlike(unsigned seed) {
    Dice dice(seed);
    Chart chart;
    chart.name = "places that cover a next leg alike, seed " + std::to_string(seed);
    const int spareAcross = dice.between(8, 48), spareDown = dice.between(8, 48);
    const double halfWidth = dice.real(6, 30), reach = halfWidth * std::numbers::sqrt2;
    const int height = dice.between(100, 220);
    const int width = height + spareAcross + spareDown + 2 * static_cast<int>(std::ceil(reach)) + dice.between(4, 60);
    chart.size = QSize(width, height);
    chart.area = QRect(dice.between(-40, 40), dice.between(0, 60), width + spareAcross, height + spareDown);
    // Where it crosses the area's top edge, that it lie inside every place
    // across: to the right going down, or to the left.
    const double right = dice.chance(50) ? 1.0 : -1.0;
    const double crossing = right > 0 ? dice.real(spareAcross + reach, width - spareDown - height - reach)
                                      : dice.real(spareAcross + spareDown + height + reach, width - reach);
    const QPointF through(chart.area.left() + crossing, chart.area.top()), down(right, 1.0);
    chart.keep.push_back({through - down * 2000.0, through + down * 2000.0, halfWidth, ClearBand::NextLegs});
    // A leg of the route along the top or the bottom, under most places.
    const double under = dice.real(0.5, 0.95) * spareDown;
    const double along = dice.chance(50) ? chart.area.top() + under : chart.area.top() + height + spareDown - under;
    chart.keep.push_back({{chart.area.left() - 100.0, along},
                          {chart.area.left() + width + spareAcross + 100.0, along},
                          dice.real(0.5, 2),
                          ClearBand::Route,
                          dice.between(0, 30)});
    return chart;
}

// Charts made from seeds where the route covers the whole chart, one part of
// it under a leg so many legs beyond the next as many times as weighs a whole
// share, the rest under another leg alike: places of as many cells weigh
// alike, and the upper left of the farthest from the centre is taken.
Chart weighingAlike(unsigned seed) {
    Dice dice(seed);
    Chart chart;
    chart.name = "legs that weigh alike, seed " + std::to_string(seed);
    chart.size = QSize(Cell * dice.between(10, 20), Cell * dice.between(8, 15));
    chart.area = QRect(dice.between(-30, 30), dice.between(0, 40), chart.size.width() + Cell * dice.between(8, 40),
                       chart.size.height() + Cell * dice.between(6, 30));
    const QRectF around = QRectF(chart.area).adjusted(-20, -20, 20, 20);
    const double split = chart.area.left() + Cell * dice.between(4, chart.area.width() / Cell - 4);
    const int first = dice.between(0, 21), second = dice.between(0, 21);
    for (const auto& [part, legsBeyond] :
         {std::tuple(QRectF(around.topLeft(), QPointF(split, around.bottom())), first),
          std::tuple(QRectF(QPointF(split, around.top()), around.bottomRight()), second)})
        for (int time = 0; time <= legsBeyond; ++time)
            chart.keep.push_back(bandOver(part, ClearBand::Route, legsBeyond));
    return chart;
}

// Charts made from seeds where the places clear of the own ship's bands and the
// next legs lie within a few pixels of each other, between the cells of a grid
// from the area's top left, off its edges: those bands cover all else.
Chart clearBetweenTheCells(unsigned seed) {
    Dice dice(seed);
    Chart chart;
    chart.name = "a clear place between the cells, seed " + std::to_string(seed);
    chart.area = QRect(dice.between(-50, 50), dice.between(0, 60), dice.between(400, 800), dice.between(300, 600));
    chart.size = QSize(dice.between(120, 260), dice.between(90, 200));
    // The clear places' first and last offset from the area's top left along a
    // side: none on a cell's edge, none against the area's far edge.
    const auto between = [&dice](int spare) {
        const int more = dice.between(0, 3);
        const int first = Cell * dice.between(1, spare / Cell - 2) + dice.between(1, Cell - 1 - more);
        return std::pair(first, more);
    };
    const auto [x, moreAcross] = between(chart.area.width() - chart.size.width());
    const auto [y, moreDown] = between(chart.area.height() - chart.size.height());
    const QRectF free(chart.area.left() + x, chart.area.top() + y, chart.size.width() + moreAcross,
                      chart.size.height() + moreDown);
    const QRectF around = QRectF(chart.area).adjusted(-20, -20, 20, 20);
    for (const QRectF& r : {QRectF(QPointF(around.left(), around.top()), QPointF(free.left(), around.bottom())),
                            QRectF(QPointF(free.right(), around.top()), around.bottomRight()),
                            QRectF(QPointF(free.left(), around.top()), QPointF(free.right(), free.top())),
                            QRectF(free.bottomLeft(), QPointF(free.right(), around.bottom()))})
        chart.keep.push_back(bandOver(r, dice.chance(50) ? ClearBand::NextLegs : ClearBand::OwnShip));
    // And the route through the chart.
    addRoute(chart, {chart.area.topLeft(), chart.area.bottomRight(), chart.area.topRight()}, dice.real(4, 48));
    return chart;
}

std::vector<Chart> seeded(Chart (*make)(unsigned), unsigned count) {
    std::vector<Chart> charts;
    for (unsigned seed = 1; seed <= count; ++seed) charts.push_back(make(seed));
    return charts;
}

std::vector<Chart> allCharts() {
    std::vector<Chart> charts = designedCharts();
    for (Chart (*make)(unsigned) :
         {seededChart, shipBesideTheClearPlace, coveringAlike, weighingAlike, clearBetweenTheCells})
        for (Chart& chart : seeded(make, make == seededChart ? 120 : 40)) charts.push_back(std::move(chart));
    return charts;
}

void forEachChart(const std::vector<Chart>& charts, const std::function<void(const Chart&)>& check) {
    for (const Chart& chart : charts) {
        SCOPED_TRACE(chart.name);
        check(chart);
    }
}

// The place the rule takes, and what clearPlace took where it differs.
void expectTheRulesPlace(const Chart& chart) {
    const QRect place = zelvo::platform::clearPlace(chart.size, chart.area, chart.keep, chart.others);
    const QRect best = reference::bestPlace(chart.size, chart.area, chart.keep, chart.others);
    const auto describe = [&chart](const QRect& at) {
        return testing::Message() << at.x() << "," << at.y() << " (the ship "
                                  << reference::shipPositionsUnder(at, chart.keep) << ", in sight "
                                  << inSight(at, chart) << " px, the route "
                                  << reference::coveredPixels(at, reference::bandsOf(chart.keep, ClearBand::Route))
                                  << " px)";
    };
    EXPECT_EQ(place, best) << "at " << describe(place) << ", the rule's " << describe(best);
}

} // namespace

// Of every place inside the chart at every pixel, the one the rule takes: off
// the own ship's position; over the fewest pixels of the own ship's bands, the
// next legs' and the other windows; clear of the route where a place is, else
// under the least of it, each leg weighed by how far ahead it lies; then the
// farthest from the bands, from the centre, the upper, the left.
TEST(ClearPlaceChoice, TheRulesPlaceToThePixel) {
    std::vector<Chart> charts = designedCharts();
    for (Chart& chart : seeded(seededChart, 120)) charts.push_back(std::move(chart));
    for (Chart& chart : seeded(shipBesideTheClearPlace, 40)) charts.push_back(std::move(chart));
    forEachChart(charts, expectTheRulesPlace);
}

// Places that cover as many pixels of what is kept in sight, or legs of the
// route that weigh as much, are alike whatever the shapes or the legs: the next
// of the rule's steps settles between them.
TEST(ClearPlaceChoice, PlacesThatCoverAsMuchAreAlike) {
    forEachChart(seeded(coveringAlike, 40), expectTheRulesPlace);
    forEachChart(seeded(weighingAlike, 40), expectTheRulesPlace);
}

// A place clear of the own ship's bands, the next legs and the other windows
// is found wherever it lies, not only on a grid.
TEST(ClearPlaceChoice, AClearPlaceIsFoundToThePixel) {
    forEachChart(seeded(clearBetweenTheCells, 40), [](const Chart& chart) {
        const QRect place = zelvo::platform::clearPlace(chart.size, chart.area, chart.keep, chart.others);
        EXPECT_EQ(inSight(place, chart), 0) << place.x() << "," << place.y();
        expectTheRulesPlace(chart);
    });
}

// Where the chart has a place for it, a window leaves in sight the other
// windows, the ship, the water it sails into and the legs it reads next,
// though the place cover more of the route, and goes over legs hours ahead
// before nearer ones; a place clear of all is found beside the ship's square.
TEST(ClearPlaceChoice, WhatTheNavigatorReadsNextStaysInSight) {
    for (const Scenario& scenario : scenarios()) {
        const Chart& chart = scenario.chart;
        SCOPED_TRACE(chart.name);
        const QRect place = zelvo::platform::clearPlace(chart.size, chart.area, chart.keep, chart.others);
        const auto under = [&](ClearBand::Kind kind) {
            return reference::coveredPixels(place, reference::bandsOf(chart.keep, kind));
        };
        SCOPED_TRACE(testing::Message() << "at " << place.x() << "," << place.y() << ": the ship's bands "
                                        << under(ClearBand::OwnShip) << ", the next legs " << under(ClearBand::NextLegs)
                                        << ", the route " << under(ClearBand::Route) << ", the windows "
                                        << reference::coveredWindows(place, chart.others) << " px, the nearest leg "
                                        << "beyond the next " << nearestLegUnder(place, chart.keep));
        scenario.check(chart, place);
    }
}

// One search serves window after window (the chart's does): what it kept from
// a larger or a smaller chart, route or window before leaves no trace.
TEST(ClearPlaceChoice, ASearchKeptFromWindowToWindowChoosesAsAFreshOne) {
    zelvo::platform::PlaceSearch search;
    forEachChart(allCharts(), [&search](const Chart& chart) {
        EXPECT_EQ(search.clearPlace(chart.size, chart.area, chart.keep, chart.others),
                  zelvo::platform::clearPlace(chart.size, chart.area, chart.keep, chart.others));
    });
}

// A band that is not a number, or lies wholly more than a cell off the chart,
// changes nothing.
TEST(ClearPlaceChoice, BandsThatAreNotNumbersOrOffTheChartChangeNothing) {
    forEachChart(allCharts(), [](const Chart& chart) {
        KeepClear more = chart.keep;
        const QRectF area(chart.area);
        for (const ClearBand& band : std::vector<ClearBand>{
                 {{NaN, 100}, {200, 100}, 48},
                 {{100, 100}, {200, NaN}, 48},
                 {area.center(), area.center(), NaN},
                 {area.center(), area.center(), Infinity},
                 {area.center(), area.center() + QPointF(Infinity, 0), 48},
                 {{-Infinity, 100}, {Infinity, 100}, 48},
                 {area.topLeft() - QPointF(70, 0), area.bottomLeft() - QPointF(70, 0), 48},
                 {area.topRight() + QPointF(0, -3.0e9), area.topRight() + QPointF(-3.0e9, 0), 48},
                 {{-1.0e300, area.bottom() + 1.0e300}, {1.0e300, area.bottom() + 1.0e300}, 48},
             })
            more.insert(more.begin() + static_cast<std::ptrdiff_t>(more.size() / 2), band);
        EXPECT_EQ(zelvo::platform::clearPlace(chart.size, chart.area, more, chart.others),
                  zelvo::platform::clearPlace(chart.size, chart.area, chart.keep, chart.others));
    });
}
