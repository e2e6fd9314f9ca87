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
#include <utility>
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

// The rule. A band covers the pixels of the chart it has some area in common
// with, and the cells of PlaceSearch::Cell pixels square from the area's top
// left (the last ones cut by its edges) that hold such a pixel. Of the
// window's places inside the area, at every pixel, the one that
//  1. lies off the own ship's position (the OwnShip band of no length);
//  2. covers least of the own ship's and the next legs' bands and of the other
//     windows, their pixels under it counted band by band and window by window
//     (a place clear of them all covers none);
//  3. is clear of the route, where such a place is;
//  4. covers least of the route, each cell a leg covers among those the window
//     reaches into weighing 1 / (legsBeyond + 1), as a whole share of
//     232,792,560 (exact for the legs whose share divides it: all up to 21
//     beyond the next, and many beyond): the legs farther ahead go under a
//     window before the nearer ones;
//  5. whose centre's cell lies farthest from the cells the bands cover;
//  6. whose centre lies farthest from the area's centre;
// the upper, then the left one on a tie. A band that is not a number, or has no
// width, covers nothing. A window larger than the area is put at the area's top
// left.
QRect clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear, const std::vector<QRect>& others);

// clearPlace with its tables kept from one search to the next, as the windows
// of one chart share them.
class PlaceSearch {
public:
    // The side of a cell of the grid the route and the distances from the
    // bands are counted on, in pixels.
    static constexpr int Cell = 8;

    QRect clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear,
                     const std::vector<QRect>& others);

private:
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
    // Each row of squares Unit pixels on a side from the area's top left (the
    // last ones cut by its edges) that the band covers some of: its row, and
    // the first square it covers in it and the one past the last.
    template <int Unit, typename Take>
    void forEachSpan(const Turned& band, Take&& take) const;

    // The cells from firstRow and firstColumn up to endRow and endColumn.
    struct Cells {
        int firstRow, endRow, firstColumn, endColumn;
    };
    // The cells a band may cover some of.
    Cells cellsOf(const Turned& band) const;
    // The cells the bands cover: how many, and the columns from the first that
    // holds any up to the one past the last.
    struct Marks {
        std::size_t count;
        int firstColumn, endColumn;
    };

    // Values on cells of the grid summed over the rectangles from the grid's
    // top left to each corner of the cells, held only over the cells that may
    // hold any (the sums beyond are those at their edges): a route in a corner
    // of a large chart takes the memory of that corner.
    class CellSums {
    public:
        // Holds nought on those cells of a grid so many rows and columns.
        void cover(const Cells& cells, int gridRows, int gridColumns);
        // Adds the value to the row's cells from `from` up to `to`.
        void add(int row, int from, int to, std::int64_t value);
        // Sums the values up, and sets nought in the distances (a grid so
        // many columns wide) of the cells that hold any, counted in the marks
        // where they were not.
        void sumUp(std::vector<std::int32_t>& distance, int gridColumns, Marks& marks);
        // The sum over the rows and columns from the first ones up to the end
        // ones.
        std::int64_t over(int firstRow, int endRow, int firstColumn, int endColumn) const;

    private:
        Cells held{0, 0, 0, 0};
        // A row and a column more than the cells, their sums nought; before
        // the summing up a cell's values added in it, less at its row's end.
        std::vector<std::int64_t> sums;
        // Where the sums from the grid's top left to each row and to each
        // column of the grid's cells lie in them (those beyond, at its edges).
        std::vector<std::size_t> rowAt, columnAt;
    };

    // How good a place is, in the rule's order, or at best for a block of
    // places: the own ship's positions under it, the pixels kept in sight it
    // covers, the route's weight under it (none: clear of the route), the
    // squared distance in cells of its centre's cell from the bands' cells, the
    // squared distance in half pixels of its centre from the area's; its top
    // and left.
    struct Rank {
        int onShipPosition;
        std::int64_t inSight, route, clearance, fromCentre;
        int y, x;
    };
    // The places with top left from (x0, y0) to (x1, y1), both included, and
    // how good they may be at best; or exactly how good the one place is.
    struct Block {
        int x0, y0, x1, y1;
        bool exact;
        Rank rank;
    };
    // The bands in the tables, the tables summed up (with how many cells the
    // bands cover), and each cell's distance from them.
    void takeBands(const KeepClear& keepClear, const QPointF& origin);
    Marks sumUp();
    void measureClearance(const Marks& marks);
    // The places from 1 to last along a side, for a window so long, where the
    // cells it reaches into or its centre's differ from the place before.
    static void changesAlong(int last, int length, std::vector<int>& starts);
    static bool isBetter(const Rank& a, const Rank& b);
    // Where a block of places from first to last along a side splits: at the
    // change of cells nearest its middle, else in the middle.
    static int splitAt(const std::vector<int>& starts, int first, int last);
    Block ranked(int x0, int y0, int x1, int y1, bool exact) const;
    std::int64_t pixelsInSight(int x, int y) const;
    bool overTheRoute(int x, int y) const;
    std::int32_t farthestClearance(int firstColumn, int endColumn, int firstRow, int endRow) const;

    // The window's size and the area's, and the grid of cells on it.
    int width = 0, height = 0, areaWidth = 0, areaHeight = 0, columns = 0, rows = 0;
    // The own ship's positions, and the other windows, from the area's top left.
    std::vector<QPointF> shipPositions;
    std::vector<QRect> windows;
    // The legs that reach into the area, as rectangles, and what their cells
    // weigh; the own ship's and the next legs' bands.
    std::vector<Turned> legs;
    std::vector<std::int64_t> legWeights;
    std::vector<Turned> inSight;
    // The own ship's and the next legs' bands row by row: where each begins in
    // `spans`, its first row and its rows; and in each row the first pixel it
    // covers and the one past the last.
    struct SightRows {
        std::size_t at;
        int firstRow, rowCount;
    };
    std::vector<SightRows> sightBands;
    std::vector<std::pair<int, int>> spans;
    // Per cell, the pixels of those bands in it and the route's weight on it.
    CellSums sightTable, routeTable;
    // The squared distance, in cells, from each cell to the nearest cell a band
    // covers, and the greatest of them over ever larger squares of cells; and
    // what the making of them needs.
    std::vector<std::vector<std::int32_t>> farthest;
    std::vector<int> envelope, envelopeTops;
    // The places along either side where the cells a place reaches into, or
    // its centre's, change; the blocks of places still to search.
    std::vector<int> across, down;
    std::vector<Block> blocks;
};

} // namespace zelvo::platform
