#include "platform/ClearPlace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <tuple>
#include <utility>

namespace zelvo::platform {

namespace {

constexpr int Cell = PlaceSearch::Cell;

bool isNumber(const ClearBand& band) {
    return std::isfinite(band.from.x()) && std::isfinite(band.from.y()) && std::isfinite(band.to.x()) &&
           std::isfinite(band.to.y()) && std::isfinite(band.halfWidth);
}

// What a cell of a leg weighs: its share of the least common multiple of 1 to
// 22, whole, so that the legs' weights add up without rounding and places that
// weigh alike compare alike.
constexpr std::int64_t FullWeight = 232'792'560;

std::int64_t weightOf(const ClearBand& band) {
    return std::max<std::int64_t>(1, FullWeight / (std::max(0, band.legsBeyond) + std::int64_t{1}));
}

// Corners farther off the area than this, in pixels, may put where an edge
// crosses a row of pixels, rounded, anywhere along it.
constexpr double FarOff = 1.0e9;

// The squared distance, in cells, from every cell to the nearest one marked,
// all of them in the columns from firstColumn up to endColumn: first down each
// of those columns, then along each row the least of their distances carried
// across (the lower envelope of their parabolas; a column with none marked is
// farther from every cell than one with some).
void distancesFromMarked(int columns, int rows, int firstColumn, int endColumn, std::vector<std::int32_t>& distance,
                         std::vector<int>& envelope, std::vector<int>& tops) {
    const auto at = [columns](int row, int column) {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    };
    // Marked cells hold 0 on the way in, the others more than any distance.
    // (Row by row, down and back up, every column at once.)
    for (int row = 1; row < rows; ++row)
        for (int column = firstColumn; column < endColumn; ++column)
            distance[at(row, column)] = std::min(distance[at(row, column)], distance[at(row - 1, column)] + 1);
    for (int row = rows - 2; row >= 0; --row)
        for (int column = firstColumn; column < endColumn; ++column)
            distance[at(row, column)] = std::min(distance[at(row, column)], distance[at(row + 1, column)] + 1);
    envelope.resize(static_cast<std::size_t>(columns));
    tops.resize(static_cast<std::size_t>(columns));
    std::vector<std::int32_t> down(static_cast<std::size_t>(columns));
    for (int row = 0; row < rows; ++row) {
        std::int32_t* const line = distance.data() + at(row, 0);
        // (Squared at once.)
        std::transform(line + firstColumn, line + endColumn, down.begin() + firstColumn,
                       [](std::int32_t d) { return d * d; });
        const auto reach = [&down](int x, int i) { return (x - i) * (x - i) + down[static_cast<std::size_t>(i)]; };
        // Where column u's parabola comes below column i's (u > i), rounded
        // down.
        const auto meet = [&down](int i, int u) {
            const int above = u * u - i * i + down[static_cast<std::size_t>(u)] - down[static_cast<std::size_t>(i)];
            const int twice = 2 * (u - i);
            return above / twice - (above % twice < 0 ? 1 : 0);
        };
        int count = 0;
        envelope[0] = firstColumn;
        tops[0] = 0;
        for (int u = firstColumn + 1; u < endColumn; ++u) {
            // (A marked cell between two marked ones is nearer no other cell
            // than one of them.)
            if (line[u] == 0 && line[u - 1] == 0 && u + 1 < endColumn && line[u + 1] == 0) continue;
            while (count >= 0 && reach(tops[count], envelope[count]) > reach(tops[count], u)) --count;
            if (count < 0) {
                count = 0;
                envelope[0] = u;
            } else if (const int top = 1 + meet(envelope[count], u); top < columns) {
                ++count;
                envelope[count] = u;
                tops[count] = top;
            }
        }
        for (int u = columns - 1; u >= 0; --u) {
            if (line[u] != 0) line[u] = reach(u, envelope[count]);
            if (u == tops[count]) --count;
        }
    }
}

// The pixels the rectangles have in common.
std::int64_t overlap(int left, int top, int right, int bottom, const QRect& other) {
    const std::int64_t across = std::min<std::int64_t>(right, std::int64_t{other.x()} + other.width()) -
                                std::max<std::int64_t>(left, other.x());
    const std::int64_t down = std::min<std::int64_t>(bottom, std::int64_t{other.y()} + other.height()) -
                              std::max<std::int64_t>(top, other.y());
    return across > 0 && down > 0 ? across * down : 0;
}

} // namespace

PlaceSearch::Cells PlaceSearch::cellsOf(const Turned& band) const {
    // Those of its corners' least and most x and y, and one more on every side
    // for the rounding where its edges cross the rows.
    const auto along = [](double least, double most, double length, int count) {
        if (!(std::abs(least) <= FarOff && std::abs(most) <= FarOff)) return std::pair(0, count);
        return std::pair(std::max(0, static_cast<int>(std::max(least, 0.0) / Cell) - 1),
                         std::min(count, static_cast<int>(std::ceil(std::min(most, length) / Cell)) + 1));
    };
    const auto [firstRow, endRow] = along(band.top, band.bottom, areaHeight, rows);
    const auto [firstColumn, endColumn] = along(band.left, band.right, areaWidth, columns);
    return {firstRow, endRow, firstColumn, endColumn};
}

void PlaceSearch::CellSums::cover(const Cells& cells, int gridRows, int gridColumns) {
    held = cells.firstRow < cells.endRow && cells.firstColumn < cells.endColumn ? cells : Cells{0, 0, 0, 0};
    const int down = held.endRow - held.firstRow, across = held.endColumn - held.firstColumn;
    sums.assign(static_cast<std::size_t>(down + 1) * static_cast<std::size_t>(across + 1), 0);
    rowAt.resize(static_cast<std::size_t>(gridRows) + 1);
    for (int row = 0; row <= gridRows; ++row)
        rowAt[static_cast<std::size_t>(row)] =
            static_cast<std::size_t>(std::clamp(row - held.firstRow, 0, down)) * static_cast<std::size_t>(across + 1);
    columnAt.resize(static_cast<std::size_t>(gridColumns) + 1);
    for (int column = 0; column <= gridColumns; ++column)
        columnAt[static_cast<std::size_t>(column)] =
            static_cast<std::size_t>(std::clamp(column - held.firstColumn, 0, across));
}

inline void PlaceSearch::CellSums::add(int row, int from, int to, std::int64_t value) {
    from = std::max(from, held.firstColumn);
    to = std::min(to, held.endColumn);
    if (row < held.firstRow || row >= held.endRow || from >= to) return;
    // Where its sum will be, a row down and a column right.
    const std::size_t stride = static_cast<std::size_t>(held.endColumn - held.firstColumn) + 1;
    std::int64_t* const values =
        sums.data() + static_cast<std::size_t>(row - held.firstRow + 1) * stride + 1 - held.firstColumn;
    values[from] += value;
    // (Those to the last column end with the row.)
    if (to < held.endColumn) values[to] -= value;
}

void PlaceSearch::CellSums::sumUp(std::vector<std::int32_t>& distance, int gridColumns, Marks& marks) {
    // In place, each value read before its sum takes its place.
    const std::size_t columns = static_cast<std::size_t>(held.endColumn - held.firstColumn), stride = columns + 1;
    for (std::size_t row = 0; row < static_cast<std::size_t>(held.endRow - held.firstRow); ++row) {
        std::int64_t* const above = sums.data() + row * stride + 1;
        std::int32_t* const distances =
            distance.data() + (static_cast<std::size_t>(held.firstRow) + row) * static_cast<std::size_t>(gridColumns) +
            static_cast<std::size_t>(held.firstColumn);
        std::int64_t value = 0, ofRow = 0;
        for (std::size_t column = 0; column < columns; ++column) {
            value += above[stride + column];
            above[stride + column] = above[column] + (ofRow += value);
            if (value > 0 && distances[column] != 0) {
                distances[column] = 0;
                ++marks.count;
                marks.firstColumn = std::min(marks.firstColumn, held.firstColumn + static_cast<int>(column));
                marks.endColumn = std::max(marks.endColumn, held.firstColumn + static_cast<int>(column) + 1);
            }
        }
    }
}

inline std::int64_t PlaceSearch::CellSums::over(int firstRow, int endRow, int firstColumn, int endColumn) const {
    if (firstRow >= endRow || firstColumn >= endColumn) return 0;
    const std::size_t top = rowAt[static_cast<std::size_t>(firstRow)], bottom = rowAt[static_cast<std::size_t>(endRow)];
    const std::size_t left = columnAt[static_cast<std::size_t>(firstColumn)];
    const std::size_t right = columnAt[static_cast<std::size_t>(endColumn)];
    return sums[bottom + right] - sums[top + right] - sums[bottom + left] + sums[top + left];
}

PlaceSearch::Turned PlaceSearch::turned(const ClearBand& band, const QPointF& origin) {
    Turned t;
    // Halved first: the ends of a leg far off either side of the chart lie a
    // number apart.
    const QPointF half = band.to / 2.0 - band.from / 2.0;
    const double length = std::hypot(half.x(), half.y());
    t.along = length > 0.0 ? half / length : QPointF(1.0, 0.0);
    t.centre = band.from / 2.0 + band.to / 2.0 - origin;
    t.halfLength = length + band.halfWidth;
    t.halfWidth = band.halfWidth;
    const QPointF ahead = t.along * t.halfLength, aside = QPointF(-t.along.y(), t.along.x()) * t.halfWidth;
    t.corners = {t.centre - ahead - aside, t.centre + ahead - aside, t.centre + ahead + aside,
                 t.centre - ahead + aside};
    std::tie(t.left, t.right) = std::minmax({t.corners[0].x(), t.corners[1].x(), t.corners[2].x(), t.corners[3].x()});
    std::tie(t.top, t.bottom) = std::minmax({t.corners[0].y(), t.corners[1].y(), t.corners[2].y(), t.corners[3].y()});
    return t;
}

bool PlaceSearch::apart(const Turned& band, const QRectF& rect) {
    const double x0 = rect.left(), y0 = rect.top(), x1 = x0 + rect.width(), y1 = y0 + rect.height();
    if (band.right <= x0 || band.left >= x1 || band.bottom <= y0 || band.top >= y1) return true;
    // Else apart only across the band's own sides.
    const double hx = rect.width() / 2.0, hy = rect.height() / 2.0;
    const double dx = x0 + hx - band.centre.x(), dy = y0 + hy - band.centre.y();
    const double ux = band.along.x(), uy = band.along.y();
    return std::abs(dx * ux + dy * uy) >= band.halfLength + hx * std::abs(ux) + hy * std::abs(uy) ||
           std::abs(dy * ux - dx * uy) >= band.halfWidth + hx * std::abs(uy) + hy * std::abs(ux);
}

template <int Unit, typename Take>
void PlaceSearch::forEachSpan(const Turned& band, Take&& take) const {
    // Its edges from top to bottom, with how far each goes across as it goes
    // down a pixel (none along the rows).
    struct Edge {
        QPointF top, bottom;
        double slope;
    };
    std::array<Edge, 4> edges;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        QPointF a = band.corners[i], b = band.corners[(i + 1) % band.corners.size()];
        if (b.y() < a.y()) std::swap(a, b);
        edges[i] = {a, b, a.y() < b.y() ? (b.x() - a.x()) / (b.y() - a.y()) : 0.0};
    }
    const double areaRight = areaWidth, areaBottom = areaHeight;
    const int count = (areaWidth + Unit - 1) / Unit;
    // The rows the band has some height in (it reaches into the area).
    const int firstRow = static_cast<int>(std::max(band.top, 0.0) / Unit);
    const int endRow = static_cast<int>(std::ceil(std::min(band.bottom, areaBottom) / Unit));
    for (int row = firstRow; row < endRow; ++row) {
        // The least and the most x of the band's part in the row, which its
        // corners there and its edges where they cross the row's give.
        const double y0 = static_cast<double>(row) * Unit, y1 = std::min(y0 + Unit, areaBottom);
        double least = std::numeric_limits<double>::infinity(), most = -least;
        for (const Edge& edge : edges) {
            const double low = std::max(edge.top.y(), y0), high = std::min(edge.bottom.y(), y1);
            if (low > high) continue;
            const bool level = edge.top.y() == edge.bottom.y();
            const double a = level ? edge.top.x() : edge.top.x() + (low - edge.top.y()) * edge.slope;
            const double b = level ? edge.bottom.x() : edge.top.x() + (high - edge.top.y()) * edge.slope;
            least = std::min({least, a, b});
            most = std::max({most, a, b});
        }
        least = std::max(least, 0.0);
        most = std::min(most, areaRight);
        if (!(least < most)) continue;
        // (Cut short or rounded up from nought on: no rounding of the library's.)
        const int from = static_cast<int>(least / Unit), whole = static_cast<int>(most / Unit);
        const int to = whole < most / Unit ? whole + 1 : whole;
        if (from < to) take(row, from, std::min(to, count));
    }
}

std::int64_t PlaceSearch::pixelsInSight(int x, int y) const {
    std::int64_t pixels = 0;
    for (const SightRows& band : sightBands) {
        const int from = std::max(y, band.firstRow), to = std::min(y + height, band.firstRow + band.rowCount);
        for (int row = from; row < to; ++row) {
            const auto [first, end] = spans[band.at + static_cast<std::size_t>(row - band.firstRow)];
            pixels += std::max(0, std::min(end, x + width) - std::max(first, x));
        }
    }
    return pixels;
}

bool PlaceSearch::overTheRoute(int x, int y) const {
    const QRectF place(x, y, width, height);
    return std::any_of(legs.begin(), legs.end(), [&place](const Turned& leg) { return !apart(leg, place); });
}

std::int32_t PlaceSearch::farthestClearance(int firstColumn, int lastColumn, int firstRow, int lastRow) const {
    // On the coarsest squares that hold them in two by two at most.
    int level = 0;
    while ((lastColumn >> level) - (firstColumn >> level) > 1 || (lastRow >> level) - (firstRow >> level) > 1) ++level;
    const std::vector<std::int32_t>& squares = farthest[static_cast<std::size_t>(level)];
    const std::size_t across = static_cast<std::size_t>((columns - 1) >> level) + 1;
    std::int32_t most = 0;
    for (const int row : {firstRow >> level, lastRow >> level})
        for (const int column : {firstColumn >> level, lastColumn >> level})
            most = std::max(most, squares[static_cast<std::size_t>(row) * across + static_cast<std::size_t>(column)]);
    return most;
}

bool PlaceSearch::isBetter(const Rank& a, const Rank& b) {
    return std::tuple(a.onShipPosition, a.inSight, a.route, -a.clearance, -a.fromCentre, a.y, a.x) <
           std::tuple(b.onShipPosition, b.inSight, b.route, -b.clearance, -b.fromCentre, b.y, b.x);
}

int PlaceSearch::splitAt(const std::vector<int>& starts, int first, int last) {
    // (A single place stays whole.)
    if (first == last) return last + 1;
    const auto from = std::upper_bound(starts.begin(), starts.end(), first);
    const auto to = std::upper_bound(from, starts.end(), last);
    const int middle = first + (last - first + 1) / 2;
    if (from == to) return middle;
    const auto after = std::lower_bound(from, to, middle);
    if (after == from) return *after;
    if (after == to || middle - *(after - 1) <= *after - middle) return *(after - 1);
    return *after;
}

PlaceSearch::Block PlaceSearch::ranked(int x0, int y0, int x1, int y1, bool exact) const {
    Rank rank{};
    // What every place of the block covers: from the last one's top left to
    // the first one's bottom right; and its cells wholly inside that.
    const int left = x1, top = y1, right = x0 + width, bottom = y0 + height;
    for (const QPointF& at : shipPositions)
        rank.onShipPosition += at.x() >= left && at.x() < right && at.y() >= top && at.y() < bottom;
    for (const QRect& window : windows) rank.inSight += overlap(left, top, right, bottom, window);
    const int firstColumn = (left + Cell - 1) / Cell, endColumn = right / Cell;
    const int firstRow = (top + Cell - 1) / Cell, endRow = bottom / Cell;
    // And the cells each place reaches into.
    const int firstUnder = x1 / Cell, endUnder = (right + Cell - 1) / Cell;
    const int firstRowUnder = y1 / Cell, endRowUnder = (bottom + Cell - 1) / Cell;
    const auto route = [&](int fromRow, int toRow, int fromColumn, int toColumn) {
        return routeTable.over(fromRow, toRow, fromColumn, toColumn);
    };
    const std::int64_t sightInside = sightTable.over(firstRow, endRow, firstColumn, endColumn);
    const std::int64_t routeUnder = route(firstRowUnder, endRowUnder, firstUnder, endUnder);
    const bool routeInside = route(firstRow, endRow, firstColumn, endColumn) > 0;
    if (exact) {
        // A place: to the pixel where its cells leave it in doubt.
        const bool sightAtItsEdges =
            sightTable.over(firstRowUnder, endRowUnder, firstUnder, endUnder) > sightInside;
        rank.inSight += sightAtItsEdges ? pixelsInSight(x0, y0) : sightInside;
        rank.route = routeUnder > 0 && (routeInside || overTheRoute(x0, y0)) ? routeUnder : 0;
    } else {
        rank.inSight += sightInside;
        rank.route = routeInside ? routeUnder : 0;
    }
    if (routeInside && !(x0 == x1 && y0 == y1)) {
        // Each place reaches into cells beside those too, as many as it is
        // cells long less those: the least of the route there, along either
        // side, from the places where the cells change.
        const auto leastBeside = [](const std::vector<int>& starts, int first, int last, int length, auto beside) {
            std::int64_t least = std::numeric_limits<std::int64_t>::max();
            const int firstCommon = last / Cell, endCommon = (first + length + Cell - 1) / Cell;
            for (auto next = std::upper_bound(starts.begin(), starts.end(), first); first <= last;
                 first = next == starts.end() ? last + 1 : *next++)
                least = std::min(least, beside(first / Cell, firstCommon) +
                                            beside(endCommon, (first + length + Cell - 1) / Cell));
            return least;
        };
        rank.route += leastBeside(across, x0, x1, width,
                                  [&](int from, int to) { return route(firstRowUnder, endRowUnder, from, to); });
        rank.route +=
            leastBeside(down, y0, y1, height, [&](int from, int to) { return route(from, to, firstUnder, endUnder); });
    }
    rank.clearance = farthestClearance((2 * x0 + width) / (2 * Cell), (2 * x1 + width) / (2 * Cell),
                                       (2 * y0 + height) / (2 * Cell), (2 * y1 + height) / (2 * Cell));
    // (Doubled: the centres lie on half pixels.)
    const auto farther = [](std::int64_t a, std::int64_t b) { return std::max(a * a, b * b); };
    rank.fromCentre = farther(2 * x0 + width - areaWidth, 2 * x1 + width - areaWidth) +
                      farther(2 * y0 + height - areaHeight, 2 * y1 + height - areaHeight);
    rank.y = y0;
    rank.x = x0;
    return {x0, y0, x1, y1, exact, rank};
}

QRect clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear, const std::vector<QRect>& others) {
    return PlaceSearch().clearPlace(size, area, keepClear, others);
}

QRect PlaceSearch::clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear,
                              const std::vector<QRect>& others) {
    width = size.width();
    height = size.height();
    if (size.isEmpty() || width > area.width() || height > area.height()) return QRect(area.topLeft(), size);
    areaWidth = area.width();
    areaHeight = area.height();
    columns = (areaWidth + Cell - 1) / Cell;
    rows = (areaHeight + Cell - 1) / Cell;
    windows.clear();
    for (const QRect& other : others) windows.push_back(other.translated(-area.topLeft()));
    takeBands(keepClear, QPointF(area.topLeft()));
    measureClearance(sumUp());
    changesAlong(areaWidth - width, width, across);
    changesAlong(areaHeight - height, height, down);

    // Blocks of places, the one that may hold the best place first, split in
    // four until that is a place: then no other can be better.
    const auto worse = [](const Block& a, const Block& b) { return isBetter(b.rank, a.rank); };
    blocks.assign(1, ranked(0, 0, areaWidth - width, areaHeight - height, false));
    for (;;) {
        std::pop_heap(blocks.begin(), blocks.end(), worse);
        const Block best = blocks.back();
        blocks.pop_back();
        if (best.x0 == best.x1 && best.y0 == best.y1) {
            if (best.exact) return QRect(area.x() + best.x0, area.y() + best.y0, width, height);
            // (Measured to the pixel once it may be the best.)
            blocks.push_back(ranked(best.x0, best.y0, best.x1, best.y1, true));
            std::push_heap(blocks.begin(), blocks.end(), worse);
            continue;
        }
        const int midX = splitAt(across, best.x0, best.x1), midY = splitAt(down, best.y0, best.y1);
        for (const auto& [y0, y1] : {std::pair(best.y0, midY - 1), std::pair(midY, best.y1)})
            for (const auto& [x0, x1] : {std::pair(best.x0, midX - 1), std::pair(midX, best.x1)})
                if (x0 <= x1 && y0 <= y1) {
                    blocks.push_back(ranked(x0, y0, x1, y1, false));
                    std::push_heap(blocks.begin(), blocks.end(), worse);
                }
    }
}

void PlaceSearch::takeBands(const KeepClear& keepClear, const QPointF& origin) {
    // The bands, and the cells they may cover; then each cell's route weight
    // (a leg's weight on its cells row by row) and pixels kept in sight (the
    // bands row by row of pixels, and their pixels in each cell).
    shipPositions.clear();
    legs.clear();
    legWeights.clear();
    inSight.clear();
    // (Room for every band at once: what a route leaves of it is not touched.)
    legs.reserve(keepClear.size());
    legWeights.reserve(keepClear.size());
    Cells routeCells{rows, 0, columns, 0}, sightCells = routeCells;
    const auto join = [](Cells& cells, const Cells& more) {
        cells = {std::min(cells.firstRow, more.firstRow), std::max(cells.endRow, more.endRow),
                 std::min(cells.firstColumn, more.firstColumn), std::max(cells.endColumn, more.endColumn)};
    };
    for (const ClearBand& band : keepClear) {
        if (!isNumber(band) || !(band.halfWidth > 0.0)) continue;
        const Turned t = turned(band, origin);
        if (apart(t, QRectF(0.0, 0.0, areaWidth, areaHeight))) continue;
        if (band.kind == ClearBand::Route) {
            legs.push_back(t);
            legWeights.push_back(weightOf(band));
            join(routeCells, cellsOf(t));
            continue;
        }
        if (band.kind == ClearBand::OwnShip && band.from == band.to) shipPositions.push_back(band.from - origin);
        inSight.push_back(t);
        join(sightCells, cellsOf(t));
    }
    routeTable.cover(routeCells, rows, columns);
    sightTable.cover(sightCells, rows, columns);
    for (std::size_t leg = 0; leg < legs.size(); ++leg)
        forEachSpan<Cell>(legs[leg],
                          [&](int row, int from, int to) { routeTable.add(row, from, to, legWeights[leg]); });
    sightBands.clear();
    spans.clear();
    for (const Turned& band : inSight) {
        SightRows& rowsOf = sightBands.emplace_back(SightRows{spans.size(), 0, 0});
        forEachSpan<1>(band, [&](int row, int from, int to) {
            if (rowsOf.rowCount == 0) rowsOf.firstRow = row;
            for (; rowsOf.firstRow + rowsOf.rowCount < row; ++rowsOf.rowCount) spans.emplace_back(0, 0);
            spans.emplace_back(from, to);
            ++rowsOf.rowCount;
            for (int column = from / Cell; column * Cell < to; ++column)
                sightTable.add(row / Cell, column, column + 1,
                               std::min(to, (column + 1) * Cell) - std::max(from, column * Cell));
        });
    }
}

PlaceSearch::Marks PlaceSearch::sumUp() {
    // The cells either table holds anything in are the bands', their distance
    // nought; and a level of distances for each halving of the grid until one
    // square holds it.
    farthest.resize(static_cast<std::size_t>(std::bit_width(static_cast<unsigned>(std::max(columns, rows) - 1))) + 1);
    std::vector<std::int32_t>& distance = farthest[0];
    distance.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), rows + columns);
    Marks marks{0, columns, 0};
    routeTable.sumUp(distance, columns, marks);
    sightTable.sumUp(distance, columns, marks);
    return marks;
}

void PlaceSearch::measureClearance(const Marks& marks) {
    // How far each cell lies from the bands' (none: all alike), then the
    // farthest over squares of two, four, ... cells on a side.
    std::vector<std::int32_t>& distance = farthest[0];
    if (marks.count == 0) std::fill(distance.begin(), distance.end(), 0);
    if (marks.count > 0 && marks.count < distance.size())
        distancesFromMarked(columns, rows, marks.firstColumn, marks.endColumn, distance, envelope, envelopeTops);
    for (std::size_t level = 1; level < farthest.size(); ++level) {
        const std::size_t finerAcross = static_cast<std::size_t>((columns - 1) >> (level - 1)) + 1;
        const std::size_t finerDown = static_cast<std::size_t>((rows - 1) >> (level - 1)) + 1;
        const std::size_t coarserAcross = (finerAcross + 1) / 2, coarserDown = (finerDown + 1) / 2;
        const std::vector<std::int32_t>& finer = farthest[level - 1];
        std::vector<std::int32_t>& coarser = farthest[level];
        coarser.resize(coarserAcross * coarserDown);
        for (std::size_t row = 0; row < coarserDown; ++row) {
            // (The last row and column of an odd count alone.)
            const std::int32_t* const upper = finer.data() + 2 * row * finerAcross;
            const std::int32_t* const lower = 2 * row + 1 < finerDown ? upper + finerAcross : upper;
            std::int32_t* const most = coarser.data() + row * coarserAcross;
            for (std::size_t column = 0; column < coarserAcross; ++column) {
                const std::size_t left = 2 * column, right = std::min(left + 1, finerAcross - 1);
                most[column] = std::max(std::max(upper[left], upper[right]), std::max(lower[left], lower[right]));
            }
        }
    }
}

void PlaceSearch::changesAlong(int last, int length, std::vector<int>& starts) {
    const auto cellsOf = [length](int at) {
        return std::tuple(at / Cell, (at + length + Cell - 1) / Cell, (2 * at + length) / (2 * Cell));
    };
    starts.clear();
    for (int at = 1; at <= last; ++at)
        if (cellsOf(at) != cellsOf(at - 1)) starts.push_back(at);
}

} // namespace zelvo::platform
