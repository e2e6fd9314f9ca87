#pragma once
// The place a window opens at when it has none of its own: inside the chart,
// clear of the own ship, of the water it sails into, of the leg it sails and
// the next one, and of the program's other windows, then of the rest of the
// route, so that an alarm, a list or a question never hides the ship it is
// about, nor what comes at it, nor each other. Rectangles are outer window
// rectangles in screen pixels.
#include <QPointF>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

namespace zelvo::platform {

// A stretch of the chart a window keeps clear of, in screen pixels: the
// rectangle that runs along the segment from `from` to `to` and reaches
// halfWidth to either side of it and past either end (a square round a point
// when both ends are one).
struct ClearBand {
    // What the band is of, in the order a window keeps clear of them.
    enum Kind {
        // A leg of the route beyond the next one, or of a route the ship
        // does not sail yet.
        Route,
        // The leg the ship sails or the next one, with the waypoints at their
        // ends: what the navigator reads next.
        NextLegs,
        // The own ship's square round its position (the band of no length), or
        // the water it sails into.
        OwnShip,
    };
    QPointF from;
    QPointF to;
    double halfWidth = 0.0;
    Kind kind = Route;
    // Of a leg of the route: how many legs lie between it and the next leg
    // (0: the first one after it). The legs farther ahead are covered first.
    int legsBeyond = 0;
};
// What the navigator watches on the chart: the own ship, the water ahead of it,
// the legs of the route still to sail.
using KeepClear = std::vector<ClearBand>;

// The rule. Of the window's places inside the area (every PlaceSearch::Cell
// pixels from its top left, against its right and bottom edges, and beside
// each other window) the one that
//  1. lies off the own ship's position (the OwnShip band of no length);
//  2. covers least of the own ship's and the next legs' bands and of the other
//     windows, their areas in pixels summed band by band and window by window
//     (a place clear of them all covers none);
//  3. is clear of the route, where such a place is;
//  4. covers least of the route counted on a grid of cells from the area's top
//     left, each cell a leg reaches into weighing 1 / (legsBeyond + 1): the
//     legs farther ahead go under a window before the nearer ones;
//  5. whose centre lies farthest from the bands, from cell to cell;
//  6. whose centre lies farthest from the area's centre;
// the upper, then the left one on a tie. The bands count on the area only;
// one that is not a number, or has no width, counts nowhere. A window larger
// than the area is put at the area's top left.
QRect clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear, const std::vector<QRect>& others);

// clearPlace with its grid kept from one search to the next, as the windows
// of one chart share it.
class PlaceSearch {
public:
    // The side of a cell of the grid, in pixels.
    static constexpr int Cell = 8;

    QRect clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear,
                     const std::vector<QRect>& others);

private:
    // The cells of one kind of band.
    struct CellCounts {
        // Per row of cells, a band's weight where its cells begin and less it
        // past their end.
        std::vector<std::int64_t> spans;
        // The bands' cells, weighed, counted over the rectangle from the
        // grid's top left to each corner of the cells.
        std::vector<std::int64_t> table;
    };
    // A band as the rectangle it is, in pixels from the area's top left.
    struct Turned {
        QPointF centre;
        // The unit vector along it.
        QPointF along;
        double halfLength, halfWidth;
        // Its corners in order round it, and the least and most x and y of them.
        std::array<QPointF, 4> corners;
        double left, top, right, bottom;
    };
    static Turned turned(const ClearBand& band, const QPointF& origin);
    // Whether the band and the rectangle have no area in common.
    static bool apart(const Turned& band, const QRectF& rect);
    static double areaInside(const Turned& band, const QRectF& rect);

    // The own ship's and the next legs' bands (near), the route's.
    CellCounts near, route;
    // Those that reach into the area, as rectangles; and the own ship's
    // positions in it.
    std::vector<Turned> watched, legs;
    std::vector<QPointF> shipPositions;
    // The squared distance, in cells, from each cell to the nearest cell a band
    // reaches into; and what the making of it needs.
    std::vector<std::int64_t> distance, envelopeTops;
    std::vector<int> envelope;
    // The least and the most x of a band in each row of cells.
    std::vector<double> leastX, mostX;
};

} // namespace zelvo::platform
