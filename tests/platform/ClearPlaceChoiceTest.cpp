// clearPlace picks, of all its candidate places, the very one its first,
// plain way of searching picked (kept in ClearPlaceReference): on a table of
// charts with the own ship, routes on and off the chart, windows, ties and
// sizes up to the chart's, made from fixed seeds.
#include "ClearPlaceReference.h"
#include "platform/WindowPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using zelvo::platform::ClearBand;
using zelvo::platform::KeepClear;

namespace {

struct Input {
    QSize size;
    QRect area;
    KeepClear keep;
    std::vector<QRect> others;
};

class Dice {
public:
    explicit Dice(unsigned seed) : engine(seed) {}
    int between(int low, int high) { return low + static_cast<int>(engine() % static_cast<unsigned>(high - low + 1)); }
    double real(double low, double high) { return low + (high - low) * (engine() % 1000001u) / 1000000.0; }
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    std::mt19937 engine;
};

enum class Kind {
    ShipAndRoute,
    LegsBeyondTheChart,
    FractionalLegs,
    SearchPattern,
    WindowsOnly,
    Crowded,
    Degenerate,
    ManyBands,
    Hairlines
};

QPointF pointIn(Dice& dice, const QRect& area, int beyond, bool whole) {
    const double x = dice.real(area.left() - beyond, area.left() + area.width() + beyond);
    const double y = dice.real(area.top() - beyond, area.top() + area.height() + beyond);
    return whole ? QPointF(std::round(x), std::round(y)) : QPointF(x, y);
}

Input inputOf(Kind kind, unsigned seed) {
    Dice dice(seed);
    Input input;
    input.area = QRect(dice.between(-200, 300), dice.between(0, 200), dice.between(300, 1600), dice.between(200, 900));
    const QRect& area = input.area;
    input.size = QSize(dice.between(60, area.width()), dice.between(40, area.height()));
    if (dice.chance(10)) input.size = area.size();
    if (dice.chance(5)) input.size += QSize(1, 0);
    const auto addShip = [&] {
        const QPointF ship = pointIn(dice, area, 0, true);
        input.keep.push_back({ship, ship, 64.0});
        input.keep.push_back({ship, ship + QPointF(dice.between(-400, 400), dice.between(-400, 400)), 64.0});
    };
    const auto addRoute = [&](int legs, int beyond, bool whole) {
        QPointF at = pointIn(dice, area, beyond, whole);
        for (int leg = 0; leg < legs; ++leg) {
            const QPointF next = pointIn(dice, area, beyond, whole);
            input.keep.push_back({at, next, 48.0});
            at = next;
        }
    };
    const auto addWindows = [&](int count) {
        for (int i = 0; i < count; ++i)
            input.others.emplace_back(dice.between(area.left() - 100, area.left() + area.width()),
                                      dice.between(area.top() - 100, area.top() + area.height()),
                                      dice.between(50, 900), dice.between(50, 500));
    };
    switch (kind) {
    case Kind::ShipAndRoute:
        addShip();
        addRoute(dice.between(1, 8), 0, true);
        addWindows(dice.between(0, 2));
        break;
    case Kind::LegsBeyondTheChart:
        addShip();
        addRoute(dice.between(2, 8), 3000, dice.chance(50));
        if (dice.chance(30)) input.keep.push_back({{-1.0e7, dice.real(0, 900)}, {1.0e7, dice.real(0, 900)}, 48.0});
        addWindows(dice.between(0, 2));
        break;
    case Kind::FractionalLegs:
        addRoute(dice.between(1, 10), 100, false);
        addWindows(dice.between(0, 3));
        break;
    case Kind::SearchPattern: {
        // An expanding square round a datum, its spacing from dense to wide.
        const QPointF datum = pointIn(dice, area, 0, dice.chance(50));
        const double spacing = dice.real(3.0, 80.0);
        input.keep.push_back({datum, datum, 64.0});
        const QPointF directions[] = {{0.0, -1.0}, {1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}};
        QPointF at = datum;
        for (int leg = 0, legs = dice.between(4, 16); leg < legs; ++leg) {
            const QPointF next = at + directions[leg % 4] * (spacing * (leg / 2 + 1));
            input.keep.push_back({at, next, 48.0});
            at = next;
        }
        addWindows(dice.between(0, 2));
        break;
    }
    case Kind::WindowsOnly: addWindows(dice.between(0, 6)); break;
    case Kind::Crowded:
        addShip();
        addRoute(dice.between(6, 12), 0, true);
        addWindows(dice.between(3, 6));
        break;
    case Kind::ManyBands: {
        // Dozens of bands over each other on a small chart (a dense search
        // pattern, turned or not), with a few legs across it.
        input.area = QRect(dice.between(-50, 50), dice.between(0, 100), dice.between(180, 320), dice.between(120, 220));
        input.size = QSize(dice.between(40, 120), dice.between(30, 90));
        const QPointF datum = pointIn(dice, input.area, 0, dice.chance(50));
        // North up (legs along the pixel rows and columns) or turned.
        const double spacing = dice.chance(50) ? dice.between(2, 12) : dice.real(1.5, 12.0);
        const double turn = dice.chance(50) ? 0.0 : dice.real(0.0, 6.2832);
        const QPointF ahead(std::sin(turn), -std::cos(turn)), right(std::cos(turn), std::sin(turn));
        const QPointF directions[] = {ahead, right, -ahead, -right};
        QPointF at = datum;
        for (int leg = 0, legs = dice.between(34, 48); leg < legs; ++leg) {
            const QPointF next = at + directions[leg % 4] * (spacing * (leg / 2 + 1));
            input.keep.push_back({at, next, dice.chance(80) ? 16.0 : dice.real(0.0, 30.0)});
            at = next;
        }
        addRoute(dice.between(0, 4), 200, dice.chance(50));
        addWindows(dice.between(0, 2));
        break;
    }
    case Kind::Hairlines: {
        // Dozens of hairline bands round a few spots, each spot less than a
        // pixel in all: a place over one covers as much, rounded, as a place
        // clear of all, and the windows, the clearance and the order decide
        // between them; a ship or a leg here and there.
        std::vector<QPointF> spots;
        for (int i = 0, count = dice.between(1, 3); i < count; ++i) spots.push_back(pointIn(dice, area, 0, false));
        for (int i = 0, count = dice.between(34, 60); i < count; ++i) {
            const QPointF from = spots[static_cast<std::size_t>(i) % spots.size()] +
                                 QPointF(dice.real(-3.0, 3.0), dice.real(-3.0, 3.0));
            const QPointF to = dice.chance(50) ? from : from + QPointF(dice.real(-0.5, 0.5), dice.real(-0.5, 0.5));
            input.keep.push_back({from, to, dice.real(0.005, 0.03)});
        }
        if (dice.chance(50)) addShip();
        addRoute(dice.between(0, 2), 100, false);
        addWindows(dice.between(0, 4));
        break;
    }
    case Kind::Degenerate:
        // Points, bands of no width and bands round the same leg twice.
        for (int i = 0, count = dice.between(1, 6); i < count; ++i) {
            const QPointF a = pointIn(dice, area, 50, true);
            const QPointF b = dice.chance(50) ? a : pointIn(dice, area, 50, true);
            const double half = dice.chance(40) ? 0.0 : dice.real(0.0, 120.0);
            input.keep.push_back({a, b, half});
            if (dice.chance(30)) input.keep.push_back({a, b, half});
        }
        addWindows(dice.between(0, 2));
        break;
    }
    return input;
}

struct Table {
    Kind kind;
    const char* name;
    int cases;
};

const Table Cases[] = {
    {Kind::ShipAndRoute, "ship and route", 60},       {Kind::LegsBeyondTheChart, "legs beyond the chart", 40},
    {Kind::FractionalLegs, "fractional legs", 40},    {Kind::SearchPattern, "search pattern", 40},
    {Kind::WindowsOnly, "windows only", 40},          {Kind::Crowded, "crowded", 30},
    {Kind::Degenerate, "points and thin bands", 40},  {Kind::ManyBands, "many bands over each other", 30},
    {Kind::Hairlines, "hairlines round a few spots", 40},
};

// Each case of the table, in turn, with the input the seed makes.
template <typename Check>
void forEachCase(const Check& check) {
    for (const Table& group : Cases)
        for (int i = 0; i < group.cases; ++i) {
            const unsigned seed = 1000u * static_cast<unsigned>(group.kind) + static_cast<unsigned>(i);
            SCOPED_TRACE(testing::Message() << group.name << ", seed " << seed);
            check(inputOf(group.kind, seed));
        }
}

} // namespace

TEST(ClearPlaceChoice, TheSamePlaceAsAFullSearch) {
    forEachCase([](const Input& input) {
        EXPECT_EQ(zelvo::platform::clearPlace(input.size, input.area, input.keep, input.others),
                  zelvo::platform::reference::clearPlace(input.size, input.area, input.keep, input.others));
    });
}

// One search serves window after window (the chart's does): what it kept from
// a larger or a smaller chart, route or window before leaves no trace.
TEST(ClearPlaceChoice, ASearchKeptFromWindowToWindowChoosesAsAFullSearch) {
    zelvo::platform::PlaceSearch search;
    forEachCase([&search](const Input& input) {
        EXPECT_EQ(search.clearPlace(input.size, input.area, input.keep, input.others),
                  zelvo::platform::reference::clearPlace(input.size, input.area, input.keep, input.others));
    });
}

// The rows swept in stretches side by side, however little there is to sweep:
// the sums each stretch starts afresh choose as the full search, also for
// places reaching over several stretches.
TEST(ClearPlaceChoice, RowsSweptInStretchesSideBySideChooseAsAFullSearch) {
    zelvo::platform::PlaceSearch search(1);
    forEachCase([&search](const Input& input) {
        EXPECT_EQ(search.clearPlace(input.size, input.area, input.keep, input.others),
                  zelvo::platform::reference::clearPlace(input.size, input.area, input.keep, input.others));
    });
}

// Exact ties: the own ship in the middle of a chart of even size with windows
// placed symmetrically round it; the earlier candidate wins.
TEST(ClearPlaceChoice, TiesGoToTheEarlierCandidate) {
    const QRect area(0, 40, 1600, 900);
    const QPointF centre = QRectF(area).center();
    std::vector<QRect> others;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const KeepClear keep = {{centre, centre, 40.0}};
        const QRect place = zelvo::platform::clearPlace(QSize(400, 300), area, keep, others);
        EXPECT_EQ(place, zelvo::platform::reference::clearPlace(QSize(400, 300), area, keep, others));
        others.push_back(place);
    }
}
