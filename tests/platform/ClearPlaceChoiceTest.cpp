// What the navigator relies on in clearPlace's choice, on a table of charts
// (search patterns dense and turned, parallel tracks, routes on one side and
// off the chart, windows larger than the chart, points, repeated points,
// bands that are not numbers) and on charts made from fixed seeds, judged
// against each of its candidate places with the bands clipped exactly.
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
// Rounding in the clipped areas aside: a place whose bands' area is no more
// than this covers none of them.
constexpr double NoArea = 1e-3;
constexpr double CellDiagonal = zelvo::platform::PlaceSearch::Cell * std::numbers::sqrt2;

void addShip(Chart& chart, const QPointF& at, const QPointF& ahead) {
    chart.keep.insert(chart.keep.begin(), {{at, at, 64.0, true}, {at, at + ahead, 64.0, true}});
}

void addRoute(Chart& chart, const std::vector<QPointF>& points, double halfWidth = 48.0) {
    for (std::size_t i = 1; i < points.size(); ++i) chart.keep.push_back({points[i - 1], points[i], halfWidth});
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
    return chart;
}

std::vector<Chart> allCharts() {
    std::vector<Chart> charts = designedCharts();
    for (unsigned seed = 1; seed <= 120; ++seed) charts.push_back(seededChart(seed));
    return charts;
}

void forEachChart(const std::function<void(const Chart&)>& check) {
    for (const Chart& chart : allCharts()) {
        SCOPED_TRACE(chart.name);
        check(chart);
    }
}

bool largerThanTheArea(const Chart& chart) {
    return chart.size.width() > chart.area.width() || chart.size.height() > chart.area.height();
}

} // namespace

// Inside the chart; on a place clear of every band and window where one is
// clear of them with all the cells it reaches into, and of those on one of the
// farthest from the bands; else off the own ship and the water ahead where a
// place is so clear of them, over no more of the route than the place off
// them that covers least of it would with the route and itself a cell wider;
// else over no more of the ship than the place that covers least of it would
// so.
TEST(ClearPlaceChoice, WhatTheNavigatorReliesOn) {
    forEachChart([](const Chart& chart) {
        const QRect place = zelvo::platform::clearPlace(chart.size, chart.area, chart.keep, chart.others);
        if (largerThanTheArea(chart)) {
            EXPECT_EQ(place, QRect(chart.area.topLeft(), chart.size));
            return;
        }
        EXPECT_TRUE(chart.area.contains(place)) << place.x() << "," << place.y();
        KeepClear ship, route;
        for (const ClearBand& band : chart.keep) (band.ownShip ? ship : route).push_back(band);
        const QRect grid = reference::gridOf(chart.area);
        const auto clearance = [&](const QRect& at) {
            return reference::distanceFromBands(QRectF(at).center(), chart.keep, grid);
        };
        double leastOnShip = Infinity, leastOnRoute = Infinity, farthest = -Infinity;
        bool clear = false, clearOfTheShip = false;
        for (const QRect& other : reference::candidates(chart.size, chart.area, chart.others)) {
            const QRect cells = reference::cellsUnder(other, chart.area);
            leastOnShip = std::min(leastOnShip, reference::coveredWithinACell(other, ship));
            if (reference::coveredArea(cells, ship) > 0.0) continue;
            clearOfTheShip = true;
            leastOnRoute = std::min(leastOnRoute, reference::coveredWithinACell(other, route));
            if (reference::coveredArea(cells, route) > 0.0 || reference::coveredWindows(other, chart.others) > 0)
                continue;
            clear = true;
            farthest = std::max(farthest, clearance(other));
        }
        const double onShip = reference::coveredArea(place, ship), onRoute = reference::coveredArea(place, route);
        const auto at = [&place] { return testing::Message() << " at " << place.x() << "," << place.y(); };
        if (clear) {
            EXPECT_LE(onShip + onRoute, NoArea) << at();
            EXPECT_EQ(reference::coveredWindows(place, chart.others), 0) << at();
            // The distance on the grid is from cell to cell.
            if (farthest < Infinity) {
                EXPECT_GE(clearance(place), farthest - 2.0 * CellDiagonal) << at();
            }
        }
        if (clearOfTheShip) {
            EXPECT_LE(onShip, NoArea) << at();
            EXPECT_LE(onRoute, leastOnRoute + NoArea) << at();
        } else {
            EXPECT_LE(onShip, leastOnShip + NoArea) << at();
        }
    });
}

// One search serves window after window (the chart's does): what it kept from
// a larger or a smaller chart, route or window before leaves no trace.
TEST(ClearPlaceChoice, ASearchKeptFromWindowToWindowChoosesAsAFreshOne) {
    zelvo::platform::PlaceSearch search;
    forEachChart([&search](const Chart& chart) {
        EXPECT_EQ(search.clearPlace(chart.size, chart.area, chart.keep, chart.others),
                  zelvo::platform::clearPlace(chart.size, chart.area, chart.keep, chart.others));
    });
}

// A band that is not a number, or lies wholly more than a cell off the chart,
// changes nothing.
TEST(ClearPlaceChoice, BandsThatAreNotNumbersOrOffTheChartChangeNothing) {
    forEachChart([](const Chart& chart) {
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
