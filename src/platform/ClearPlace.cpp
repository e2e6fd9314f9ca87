#include "platform/ClearPlace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace zelvo::platform {

namespace {

constexpr int Cell = PlaceSearch::Cell;

// The cells of a row (or column) of `count` before the point `at`, given in
// cells from the row's start: whole ones only (cellsBefore), or with the one
// it reaches into (cellsUpTo). A band may reach millions of pixels off the
// chart; a point that is not a number lies before them all.
int cellsBefore(double at, int count) {
    if (!(at > 0.0)) return 0;
    if (!(at < count)) return count;
    return static_cast<int>(at);
}

int cellsUpTo(double at, int count) {
    if (!(at > 0.0)) return 0;
    if (!(at < count)) return count;
    return static_cast<int>(std::ceil(at));
}

bool isNumber(const ClearBand& band) {
    return std::isfinite(band.from.x()) && std::isfinite(band.from.y()) && std::isfinite(band.to.x()) &&
           std::isfinite(band.to.y()) && std::isfinite(band.halfWidth);
}

using Corners = std::array<QPointF, 4>;

// A band's corners in order round it, in cells from the origin.
Corners cornersOf(const ClearBand& band, const QPointF& origin) {
    // Halved first: the ends of a leg far off either side of the chart lie a
    // number apart.
    const QPointF half = band.to / 2.0 - band.from / 2.0;
    const double length = std::hypot(half.x(), half.y());
    const QPointF along = length > 0.0 ? half / length : QPointF(1.0, 0.0);
    const QPointF ahead = along * band.halfWidth, aside(-ahead.y(), ahead.x());
    const QPointF from = band.from - origin, to = band.to - origin;
    return {(from - ahead - aside) / Cell, (to + ahead - aside) / Cell, (to + ahead + aside) / Cell,
            (from - ahead + aside) / Cell};
}

// The grid's rows of cells, each with one more column than the grid for the
// end of a span at its right edge.
struct Rows {
    int columns, rows;
    std::size_t stride() const { return static_cast<std::size_t>(columns) + 1; }
};

// Adds the weight to each cell the band (its corners in cells) reaches into, in
// the spans of its row: from the least to the most x it has in the row, which
// its edges give.
void addBand(const Corners& corners, const Rows& grid, std::int64_t weight, std::vector<std::int64_t>& spans,
             std::vector<double>& leastX, std::vector<double>& mostX) {
    const auto [low, high] = std::minmax({corners[0].y(), corners[1].y(), corners[2].y(), corners[3].y()});
    const int first = cellsBefore(low, grid.rows), end = cellsUpTo(high, grid.rows);
    // (Most legs of a long route at a large scale lie beside the chart.)
    const auto [leftmost, rightmost] = std::minmax({corners[0].x(), corners[1].x(), corners[2].x(), corners[3].x()});
    if (first >= end || cellsBefore(leftmost, grid.columns) >= cellsUpTo(rightmost, grid.columns)) return;
    std::fill(leastX.begin() + first, leastX.begin() + end, std::numeric_limits<double>::infinity());
    std::fill(mostX.begin() + first, mostX.begin() + end, -std::numeric_limits<double>::infinity());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        QPointF a = corners[i], b = corners[(i + 1) % corners.size()];
        if (b.y() < a.y()) std::swap(a, b);
        // (An edge along the rows ends where its neighbours do.)
        if (!(a.y() < b.y())) continue;
        const auto xAt = [&a, &b](double y) {
            if (y <= a.y()) return a.x();
            if (y >= b.y()) return b.x();
            return a.x() + (b.x() - a.x()) * ((y - a.y()) / (b.y() - a.y()));
        };
        for (int row = cellsBefore(a.y(), grid.rows), last = cellsUpTo(b.y(), grid.rows); row < last; ++row) {
            const double x0 = xAt(std::max(a.y(), double(row))), x1 = xAt(std::min(b.y(), row + 1.0));
            leastX[row] = std::min({leastX[row], x0, x1});
            mostX[row] = std::max({mostX[row], x0, x1});
        }
    }
    for (int row = first; row < end; ++row) {
        const int from = cellsBefore(leastX[row], grid.columns), to = cellsUpTo(mostX[row], grid.columns);
        if (from >= to) continue;
        std::int64_t* const spansOfRow = spans.data() + static_cast<std::size_t>(row) * grid.stride();
        spansOfRow[from] += weight;
        spansOfRow[to] -= weight;
    }
}

// The squared distance, in cells, from every cell to the nearest one marked:
// first down each column, then along each row the least of the columns'
// distances carried across (the lower envelope of their parabolas).
void distancesFromMarked(const Rows& grid, std::vector<std::int64_t>& distance, std::vector<int>& envelope,
                         std::vector<std::int64_t>& tops) {
    const int columns = grid.columns, rows = grid.rows;
    const auto at = [columns](int row, int column) {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    };
    // Marked cells hold 0 on the way in, the others more than any distance.
    for (int column = 0; column < columns; ++column) {
        for (int row = 1; row < rows; ++row)
            distance[at(row, column)] = std::min(distance[at(row, column)], distance[at(row - 1, column)] + 1);
        for (int row = rows - 2; row >= 0; --row)
            distance[at(row, column)] = std::min(distance[at(row, column)], distance[at(row + 1, column)] + 1);
    }
    envelope.resize(static_cast<std::size_t>(columns));
    tops.resize(static_cast<std::size_t>(columns));
    std::vector<std::int64_t> down(static_cast<std::size_t>(columns));
    for (int row = 0; row < rows; ++row) {
        std::int64_t* const line = distance.data() + at(row, 0);
        std::copy(line, line + columns, down.begin());
        const auto reach = [&down](std::int64_t x, int i) {
            return (x - i) * (x - i) + down[static_cast<std::size_t>(i)] * down[static_cast<std::size_t>(i)];
        };
        // Where column u's parabola comes below column i's (u > i).
        const auto meet = [&down](int i, int u) {
            const std::int64_t gi = down[static_cast<std::size_t>(i)], gu = down[static_cast<std::size_t>(u)];
            return (std::int64_t{u} * u - std::int64_t{i} * i + gu * gu - gi * gi) / (2 * std::int64_t{u - i});
        };
        int count = 0;
        envelope[0] = 0;
        tops[0] = 0;
        for (int u = 1; u < columns; ++u) {
            while (count >= 0 && reach(tops[count], envelope[count]) > reach(tops[count], u)) --count;
            if (count < 0) {
                count = 0;
                envelope[0] = u;
            } else if (const std::int64_t top = 1 + meet(envelope[count], u); top < columns) {
                ++count;
                envelope[count] = u;
                tops[count] = top;
            }
        }
        for (int u = columns - 1; u >= 0; --u) {
            line[u] = reach(u, envelope[count]);
            if (u == tops[count]) --count;
        }
    }
}

// The places of a window `length` long along one side of the area, from
// `start` to `last`: every cell, the far end, and against each other window
// (where its `ends` lie), in increasing order, each once.
std::vector<int> placesAlong(int start, int last, const std::vector<long long>& ends) {
    std::vector<int> places;
    for (long long at = start; at < last; at += Cell) places.push_back(static_cast<int>(at));
    places.push_back(last);
    for (const long long end : ends)
        if (end >= start && end <= last) places.push_back(static_cast<int>(end));
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

long long overlapArea(const QRect& a, const QRect& b) {
    const long long width = std::min(0LL + a.x() + a.width(), 0LL + b.x() + b.width()) - std::max(a.x(), b.x());
    const long long height = std::min(0LL + a.y() + a.height(), 0LL + b.y() + b.height()) - std::max(a.y(), b.y());
    return width > 0 && height > 0 ? width * height : 0;
}

// Counts up the weighed cells the spans mark from the grid's top left to each
// corner of the cells, and marks those cells 0 in the distances. Whether it
// marked any.
bool countUp(const std::vector<std::int64_t>& spans, const Rows& grid, std::vector<std::int64_t>& table,
             std::vector<std::int64_t>& distance) {
    table.assign(static_cast<std::size_t>(grid.rows + 1) * grid.stride(), 0);
    bool marked = false;
    for (int row = 0; row < grid.rows; ++row) {
        const std::int64_t* const spansOfRow = spans.data() + static_cast<std::size_t>(row) * grid.stride();
        const std::int64_t* const above = table.data() + static_cast<std::size_t>(row) * grid.stride();
        std::int64_t* const below = table.data() + static_cast<std::size_t>(row + 1) * grid.stride();
        std::int64_t* const distances = distance.data() + static_cast<std::size_t>(row) * grid.columns;
        std::int64_t bands = 0, sumOfRow = 0;
        for (int column = 0; column < grid.columns; ++column) {
            bands += spansOfRow[column];
            sumOfRow += bands;
            below[column + 1] = above[column + 1] + sumOfRow;
            if (bands > 0) {
                distances[column] = 0;
                marked = true;
            }
        }
    }
    return marked;
}

// Where a place lies on the grid along one side: the first cell it reaches
// into, the one past its last, and the cell of its centre; and the first and
// the one past the last of the cells wholly inside it.
struct Span {
    int first, end, centre;
    int firstInside, endInside;
};

Span spanOf(long long offset, int length) {
    const long long end = offset + length;
    return {static_cast<int>(offset / Cell), static_cast<int>((end + Cell - 1) / Cell),
            static_cast<int>((2 * offset + length) / (2 * Cell)), static_cast<int>((offset + Cell - 1) / Cell),
            static_cast<int>(end / Cell)};
}

// The cells counted in the table over the rows and columns.
std::int64_t countedOver(const std::vector<std::int64_t>& table, const Rows& grid, int firstRow, int endRow,
                         int firstColumn, int endColumn) {
    if (firstRow >= endRow || firstColumn >= endColumn) return 0;
    const auto at = [&](int row, int column) {
        return table[static_cast<std::size_t>(row) * grid.stride() + static_cast<std::size_t>(column)];
    };
    return at(endRow, endColumn) - at(firstRow, endColumn) - at(endRow, firstColumn) + at(firstRow, firstColumn);
}

// What a cell of a leg weighs: the legs farther ahead less, so that a window
// goes over them before the nearer ones.
constexpr std::int64_t FullWeight = std::int64_t{1} << 24;

std::int64_t weightOf(const ClearBand& band) {
    if (band.kind != ClearBand::Route) return 1;
    return std::max<std::int64_t>(1, FullWeight / (std::max(0, band.legsBeyond) + std::int64_t{1}));
}

// How good a place is, in the rule's order: the own ship's positions it
// covers; the pixels of the own ship's and the next legs' bands and of the
// other windows; whether it covers any of the route, and the weighed cells of
// the route it reaches into; the squared distance in cells from its centre's
// cell to the nearest band's; and the squared distance in half pixels of its
// centre from the area's.
struct Score {
    int onShipPosition;
    double inSight;
    bool onRoute;
    std::int64_t routeCells;
    std::int64_t clearance;
    double fromCentre;
};

bool isBetter(const Score& a, const Score& b) {
    if (a.onShipPosition != b.onShipPosition) return a.onShipPosition < b.onShipPosition;
    if (a.inSight != b.inSight) return a.inSight < b.inSight;
    if (a.onRoute != b.onRoute) return !a.onRoute;
    if (a.routeCells != b.routeCells) return a.routeCells < b.routeCells;
    if (a.clearance != b.clearance) return a.clearance > b.clearance;
    return a.fromCentre > b.fromCentre;
}

// A band's corners cut by the line where the coordinate (x: 0, y: 1) has the
// value, keeping the side of larger values when `above`.
int cutAt(const QPointF* shape, int count, int coordinate, double value, bool above, QPointF* kept) {
    const auto at = [coordinate](const QPointF& p) { return coordinate == 0 ? p.x() : p.y(); };
    const auto inside = [&](const QPointF& p) { return above ? at(p) >= value : at(p) <= value; };
    int keptCount = 0;
    for (int i = 0; i < count; ++i) {
        const QPointF& a = shape[i];
        const QPointF& b = shape[(i + 1) % count];
        if (inside(a)) kept[keptCount++] = a;
        if (inside(a) != inside(b)) kept[keptCount++] = a + (b - a) * ((value - at(a)) / (at(b) - at(a)));
    }
    return keptCount;
}

} // namespace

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
    t.corners[0] = t.centre - ahead - aside;
    t.corners[1] = t.centre + ahead - aside;
    t.corners[2] = t.centre + ahead + aside;
    t.corners[3] = t.centre - ahead + aside;
    t.left = t.right = t.corners[0].x();
    t.top = t.bottom = t.corners[0].y();
    for (const QPointF& corner : t.corners) {
        t.left = std::min(t.left, corner.x());
        t.right = std::max(t.right, corner.x());
        t.top = std::min(t.top, corner.y());
        t.bottom = std::max(t.bottom, corner.y());
    }
    return t;
}

bool PlaceSearch::apart(const Turned& band, const QRectF& rect) {
    // Rounding aside: sides that meet leave no area in common.
    constexpr double Touch = 1e-7;
    const double x0 = rect.left(), y0 = rect.top(), x1 = x0 + rect.width(), y1 = y0 + rect.height();
    if (band.right <= x0 + Touch || band.left >= x1 - Touch || band.bottom <= y0 + Touch || band.top >= y1 - Touch)
        return true;
    // Else apart only across the band's own sides.
    const double hx = rect.width() / 2.0, hy = rect.height() / 2.0;
    const double dx = x0 + hx - band.centre.x(), dy = y0 + hy - band.centre.y();
    const double ux = band.along.x(), uy = band.along.y();
    return std::abs(dx * ux + dy * uy) >= band.halfLength + hx * std::abs(ux) + hy * std::abs(uy) - Touch ||
           std::abs(dy * ux - dx * uy) >= band.halfWidth + hx * std::abs(uy) + hy * std::abs(ux) - Touch;
}

double PlaceSearch::areaInside(const Turned& band, const QRectF& rect) {
    if (apart(band, rect)) return 0.0;
    // Each cut adds a corner at most.
    std::array<QPointF, 8> a, b;
    std::copy(band.corners.begin(), band.corners.end(), a.begin());
    int count = cutAt(a.data(), 4, 0, rect.left(), true, b.data());
    count = cutAt(b.data(), count, 0, rect.left() + rect.width(), false, a.data());
    count = cutAt(a.data(), count, 1, rect.top(), true, b.data());
    count = cutAt(b.data(), count, 1, rect.top() + rect.height(), false, a.data());
    double twice = 0.0;
    for (int i = 0; i < count; ++i) {
        const QPointF& p = a[i];
        const QPointF& q = a[(i + 1) % count];
        twice += p.x() * q.y() - q.x() * p.y();
    }
    return std::abs(twice) / 2.0;
}

QRect clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear, const std::vector<QRect>& others) {
    return PlaceSearch().clearPlace(size, area, keepClear, others);
}

QRect PlaceSearch::clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear,
                              const std::vector<QRect>& others) {
    const int width = size.width(), height = size.height();
    if (size.isEmpty() || width > area.width() || height > area.height()) return QRect(area.topLeft(), size);
    const int left = area.x(), top = area.y();
    const Rows grid{(area.width() + Cell - 1) / Cell, (area.height() + Cell - 1) / Cell};
    const std::size_t cells = static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows);

    // Each band's cells in the rows' spans of its kind, then counted up; and
    // those that reach into the area as the rectangles they are.
    for (CellCounts* counts : {&near, &route})
        counts->spans.assign(static_cast<std::size_t>(grid.rows) * grid.stride(), 0);
    leastX.resize(static_cast<std::size_t>(grid.rows));
    mostX.resize(static_cast<std::size_t>(grid.rows));
    watched.clear();
    legs.clear();
    shipPositions.clear();
    const QPointF origin(left, top);
    const QRectF whole(0.0, 0.0, area.width(), area.height());
    for (const ClearBand& band : keepClear) {
        if (!isNumber(band) || !(band.halfWidth > 0.0)) continue;
        const bool isRoute = band.kind == ClearBand::Route;
        addBand(cornersOf(band, origin), grid, weightOf(band), (isRoute ? route : near).spans, leastX, mostX);
        const Turned t = turned(band, origin);
        if (apart(t, whole)) continue;
        (isRoute ? legs : watched).push_back(t);
        if (band.kind == ClearBand::OwnShip && band.from == band.to) shipPositions.push_back(band.from - origin);
    }
    // (Unmarked cells lie farther than any distance.)
    distance.assign(cells, std::int64_t{grid.rows} + grid.columns);
    const bool nearMarked = countUp(near.spans, grid, near.table, distance);
    const bool routeMarked = countUp(route.spans, grid, route.table, distance);
    const bool marked = nearMarked || routeMarked;
    if (marked) distancesFromMarked(grid, distance, envelope, envelopeTops);

    const int right = area.x() + (area.width() - width), bottom = area.y() + (area.height() - height);
    std::vector<long long> besideX, besideY;
    for (const QRect& other : others) {
        besideX.push_back(0LL + other.x() + other.width());
        besideX.push_back(0LL + other.x() - width);
        besideY.push_back(0LL + other.y() + other.height());
        besideY.push_back(0LL + other.y() - height);
    }
    const std::vector<int> xs = placesAlong(left, right, besideX), ys = placesAlong(top, bottom, besideY);
    std::vector<Span> columns;
    for (const int x : xs) columns.push_back(spanOf(0LL + x - left, width));
    // (Doubled: the centres lie on half pixels.)
    const long long centreX = 2LL * left + area.width(), centreY = 2LL * top + area.height();
    std::optional<Score> best;
    QRect chosen;
    for (const int y : ys) {
        const Span down = spanOf(0LL + y - top, height);
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const Span& across = columns[k];
            const QRectF inArea(xs[k] - left, y - top, width, height);
            int onShipPosition = 0;
            for (const QPointF& at : shipPositions)
                onShipPosition += at.x() >= inArea.left() && at.x() < inArea.left() + width &&
                                  at.y() >= inArea.top() && at.y() < inArea.top() + height;
            if (best && onShipPosition > best->onShipPosition) continue;
            // A place that reaches into no cell of the route is clear of it, one
            // with a cell wholly inside it is not; another is as its legs say.
            const std::int64_t routeCells =
                countedOver(route.table, grid, down.first, down.end, across.first, across.end);
            const bool onRoute = routeCells > 0 && countedOver(route.table, grid, down.firstInside, down.endInside,
                                                               across.firstInside, across.endInside) > 0;
            // (Where the best covers none of what is kept in sight, the route
            // settles most places at once.)
            if (best && onShipPosition == best->onShipPosition && best->inSight == 0.0 && onRoute &&
                (!best->onRoute || routeCells > best->routeCells))
                continue;
            const QRect place(xs[k], y, width, height);
            double inSight = 0.0;
            for (const QRect& other : others) inSight += static_cast<double>(overlapArea(place, other));
            // (Given up as soon as it covers more than the best.)
            const bool ranksWithTheBest = best && onShipPosition == best->onShipPosition;
            bool covers = ranksWithTheBest && inSight > best->inSight;
            // (A place that reaches into none of their cells covers none of them.)
            const bool nearAny =
                nearMarked && countedOver(near.table, grid, down.first, down.end, across.first, across.end) > 0;
            for (std::size_t i = 0; nearAny && i < watched.size() && !covers; ++i) {
                inSight += areaInside(watched[i], inArea);
                covers = ranksWithTheBest && inSight > best->inSight;
            }
            if (covers) continue;
            const bool unsure = routeCells > 0 && !onRoute;
            const double dx = static_cast<double>(2LL * xs[k] + width - centreX);
            const double dy = static_cast<double>(2LL * y + height - centreY);
            const std::int64_t clearance =
                marked ? distance[static_cast<std::size_t>(down.centre) * grid.columns + across.centre] : 0;
            Score score{onShipPosition, inSight, onRoute, onRoute ? routeCells : 0, clearance, dx * dx + dy * dy};
            if (best && !isBetter(score, *best)) continue;
            const auto overLeg = [&inArea](const Turned& leg) { return !apart(leg, inArea); };
            if (unsure && std::any_of(legs.begin(), legs.end(), overLeg)) {
                score.onRoute = true;
                score.routeCells = routeCells;
                if (best && !isBetter(score, *best)) continue;
            }
            best = score;
            chosen = place;
        }
    }
    return chosen;
}

} // namespace zelvo::platform
