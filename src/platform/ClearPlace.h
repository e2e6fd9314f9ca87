#pragma once
// The place a window opens at when it has none of its own: inside the chart,
// clear of the own ship, of the water it sails into and of the route still to
// sail, then of the program's other windows, so that an alarm, a list or a
// question never hides the ship it is about, nor what comes at it, nor each
// other. Rectangles are outer window rectangles in screen pixels.
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <vector>

namespace zelvo::platform {

// A stretch of the chart a window keeps clear of, in screen pixels: the
// rectangle that runs along the segment from `from` to `to` and reaches
// halfWidth to either side of it and past either end (a square round a point
// when both ends are one).
struct ClearBand {
    QPointF from;
    QPointF to;
    double halfWidth = 0.0;
    // The own ship or the water ahead of it, which a window keeps clear of
    // before the route.
    bool ownShip = false;
};
// What the navigator watches on the chart: the own ship, the water ahead of it,
// the legs of the route still to sail.
using KeepClear = std::vector<ClearBand>;

// The rule. Of the window's places inside the area (every PlaceSearch::Cell
// pixels from its top left, against its right and bottom edges, and beside
// each other window) the one that covers least of the own ship's bands, then
// least of the others, then least of the other windows, then whose centre
// lies farthest from the bands, then farthest from the area's centre; the
// upper, then the left one on a tie. What a place covers of the bands is
// counted on a grid of cells from the area's top left: a cell counts whole,
// once for each band that reaches into it, so a place counted clear is clear.
// The bands count on the area only; one that is not a number, or has no
// width, counts nowhere. A window larger than the area is put at the area's
// top left.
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
        // Per row of cells, +1 where a band's cells begin and -1 past their end.
        std::vector<std::int32_t> spans;
        // The bands' cells counted over the rectangle from the grid's top
        // left to each corner of the cells.
        std::vector<std::int64_t> table;
    };
    CellCounts ship, route;
    // The squared distance, in cells, from each cell to the nearest cell a band
    // reaches into; and what the making of it needs.
    std::vector<std::int64_t> distance, envelopeTops;
    std::vector<int> envelope;
    // The least and the most x of a band in each row of cells.
    std::vector<double> leastX, mostX;
};

} // namespace zelvo::platform
