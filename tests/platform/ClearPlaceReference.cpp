/*
 * Works out by brute force where a window of a given size goes in an area, and measures what a
 * given place covers. bestPlace spreads the bands and the other windows over grids of pixels and
 * cells, turns the grids into running sums, then ranks each position in the area and keeps the
 * least rank. The measuring functions take a finished place and count afresh, without those grids.
 * Band geometry goes through Band, and bands that counts turns down are left out before one is
 * built. Nothing is kept between calls.
 */
#include "ClearPlaceReference.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <tuple>

namespace zelvo::platform::reference {

namespace {

constexpr int Cell = PlaceSearch::Cell;
// What a leg's cell weighs is its share 1 / (legsBeyond + 1) of this, the least
// common multiple of 1 to 22, whole (and never nothing).
constexpr long long Share = 232'792'560;

// Rejects infinite or NaN ends and widths, which would otherwise reach the pixel spans and the
// comparisons in meets, and bands of zero or negative width, which have no area.
bool counts(const ClearBand& band) {
    return std::isfinite(band.from.x()) && std::isfinite(band.from.y()) && std::isfinite(band.to.x()) &&
           std::isfinite(band.to.y()) && std::isfinite(band.halfWidth) && band.halfWidth > 0.0;
}

// With legsBeyond 0 a leg weighs the whole 232792560, with 1 half of it, with 3 a quarter,
// 58198140. Negative values weigh as 0, and adding 1LL keeps the sum out of int, where the largest
// value would overflow.
long long weightOf(const ClearBand& band) { return std::max(1LL, Share / (std::max(0, band.legsBeyond) + 1LL)); }

// A band as its centre, the unit vector along it and how far it reaches along
// and across from its centre.
struct Band {
    explicit Band(const ClearBand& band, const QPointF& origin = {}) {
        const double dx = band.to.x() - band.from.x(), dy = band.to.y() - band.from.y();
        const double length = std::hypot(dx, dy);
        // With both ends at one point there is no direction to divide out, so the x axis stands in
        // and the band becomes a square with sides of twice the half width.
        ux = length > 0.0 ? dx / length : 1.0;
        uy = length > 0.0 ? dy / length : 0.0;
        cx = (band.from.x() + band.to.x()) / 2.0 - origin.x();
        cy = (band.from.y() + band.to.y()) / 2.0 - origin.y();
        // The band runs on past both ends by its half width. From (0, 0) to (30, 40) with half
        // width 5, the length is 50, along is 30, across is 5 and the direction is (0.6, 0.8), so
        // reachX is 18 + 4 = 22 and reachY is 24 + 3 = 27.
        along = length / 2.0 + band.halfWidth;
        across = band.halfWidth;
    }
    // How far it reaches from its centre in x and in y.
    double reachX() const { return std::abs(ux) * along + std::abs(uy) * across; }
    double reachY() const { return std::abs(uy) * along + std::abs(ux) * across; }
    // Whether it and the box from (x0, y0) to (x1, y1) have some area in
    // common: none of the four directions of their sides parts them.
    bool meets(double x0, double y0, double x1, double y1) const {
        // The box's own two directions come first. The comparisons are strict, so shapes that only
        // touch along an edge have nothing in common.
        if (!(cx - reachX() < x1 && cx + reachX() > x0 && cy - reachY() < y1 && cy + reachY() > y0)) return false;
        const double hx = (x1 - x0) / 2.0, hy = (y1 - y0) / 2.0, dx = x0 + hx - cx, dy = y0 + hy - cy;
        // Along each of the band's own two directions, the distance between the centres must stay
        // below the band's reach plus that of the box, its half sides projected on that direction.
        return std::abs(dx * ux + dy * uy) < along + hx * std::abs(ux) + hy * std::abs(uy) &&
               std::abs(dy * ux - dx * uy) < across + hx * std::abs(uy) + hy * std::abs(ux);
    }
    // The whole pixels its reach spans from `low` up to `high`.
    static std::pair<int, int> span(double centre, double reach, int low, int high) {
        // The end is exclusive: centre 10.5 with reach 2.2 gives 8 to 13, so pixels 8 to 12.
        // Clamping happens while the values are still doubles, because converting one outside the
        // range of int is undefined.
        return {static_cast<int>(std::clamp(std::floor(centre - reach), double(low), double(high))),
                static_cast<int>(std::clamp(std::ceil(centre + reach), double(low), double(high)))};
    }
    double cx, cy, ux, uy, along, across;
};

// Counts over a rectangle of values, from sums over the rectangles from the
// top left to each corner.
class Sums {
public:
    // The sums have one more row and column than the values, left at zero, so neither this loop
    // nor over needs a special case at the top and left edges.
    Sums(const std::vector<long long>& values, int width, int height)
        : width(width), sums(static_cast<std::size_t>(width + 1) * (height + 1), 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                at(x + 1, y + 1) =
                    values[static_cast<std::size_t>(y) * width + x] + at(x, y + 1) + at(x + 1, y) - at(x, y);
    }
    // x1 and y1 are exclusive. For rows 1 2 and 3 4, over(1, 1, 2, 2) is 10 - 4 - 3 + 1 = 4.
    long long over(int x0, int y0, int x1, int y1) const { return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0); }

private:
    long long& at(int x, int y) { return sums[static_cast<std::size_t>(y) * (width + 1) + x]; }
    long long at(int x, int y) const { return sums[static_cast<std::size_t>(y) * (width + 1) + x]; }
    int width;
    std::vector<long long> sums;
};

} // namespace

QRect bestPlace(const QSize& size, const QRect& area, const KeepClear& keepClear, const std::vector<QRect>& others) {
    const int w = size.width(), h = size.height(), areaWidth = area.width(), areaHeight = area.height();
    // Past this point at least one position fits, so the search below always finds a place.
    if (size.isEmpty() || w > areaWidth || h > areaHeight) return QRect(area.topLeft(), size);
    const QPointF origin(area.topLeft());
    // Rounded up, so a last column or row narrower than a cell still has its own entry.
    const int columns = (areaWidth + Cell - 1) / Cell, rows = (areaHeight + Cell - 1) / Cell;
    // Pixel by pixel, from the area's top left: the bands and windows kept in
    // sight there, and the legs of the route; cell by cell, the route's weight
    // and whether any band is there.
    std::vector<long long> inSight(static_cast<std::size_t>(areaWidth) * areaHeight, 0);
    std::vector<long long> onRoute(inSight.size(), 0), weights(static_cast<std::size_t>(columns) * rows, 0);
    std::vector<bool> marked(weights.size(), false);
    std::vector<QPointF> shipPositions;
    for (const ClearBand& clearBand : keepClear) {
        if (!counts(clearBand)) continue;
        const Band band(clearBand, origin);
        const bool route = clearBand.kind == ClearBand::Route;
        // Only an own ship band with both ends at one point gives a position. Its area still
        // counts in inSight as well.
        if (clearBand.kind == ClearBand::OwnShip && clearBand.from == clearBand.to)
            shipPositions.push_back(clearBand.from - origin);
        const auto [left, right] = Band::span(band.cx, band.reachX(), 0, areaWidth);
        const auto [top, bottom] = Band::span(band.cy, band.reachY(), 0, areaHeight);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (band.meets(x, y, x + 1, y + 1))
                    ++(route ? onRoute : inSight)[static_cast<std::size_t>(y) * areaWidth + x];
        for (int row = top / Cell; row * Cell < bottom; ++row)
            for (int column = left / Cell; column * Cell < right; ++column) {
                const std::size_t cell = static_cast<std::size_t>(row) * columns + column;
                // The last cells are cut off at the area's edge, so a band lying wholly outside
                // the area doesn't mark them.
                if (!band.meets(column * Cell, row * Cell, std::min((column + 1) * Cell, areaWidth),
                                std::min((row + 1) * Cell, areaHeight)))
                    continue;
                marked[cell] = true;
                if (route) weights[cell] += weightOf(clearBand);
            }
    }
    for (const QRect& other : others) {
        // A window outside the area leaves an empty rectangle whose right and bottom lie before
        // its left and top, so the loops don't run. Windows that overlap each add to a shared
        // pixel.
        const QRect part = other.translated(-area.topLeft()).intersected(QRect(0, 0, areaWidth, areaHeight));
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x) ++inSight[static_cast<std::size_t>(y) * areaWidth + x];
    }
    const Sums sightSums(inSight, areaWidth, areaHeight), routeSums(onRoute, areaWidth, areaHeight),
        weightSums(weights, columns, rows);

    // Each cell's squared distance from the nearest marked one: column by
    // column, the nearest marked cell in that column.
    const bool anyMarked = std::find(marked.begin(), marked.end(), true) != marked.end();
    // With nothing marked this stays zero everywhere, and the ranking passes on to the distance
    // from the centre.
    std::vector<long long> clearance(weights.size(), 0);
    if (anyMarked) {
        // Stands for a column with no marked cell, which the search along the row skips.
        constexpr long long Far = std::numeric_limits<int>::max();
        std::vector<long long> nearestInColumn(weights.size(), Far);
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < rows; ++row)
                for (int other = 0; other < rows; ++other)
                    if (marked[static_cast<std::size_t>(other) * columns + column])
                        nearestInColumn[static_cast<std::size_t>(row) * columns + column] = std::min<long long>(
                            nearestInColumn[static_cast<std::size_t>(row) * columns + column], std::abs(other - row));
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                // A marked cell 3 columns across and 4 rows down gives 9 + 16 = 25. As some cell
                // is marked, a column with a real distance is always found.
                long long least = std::numeric_limits<long long>::max();
                for (int other = 0; other < columns; ++other) {
                    const long long down = nearestInColumn[static_cast<std::size_t>(row) * columns + other];
                    if (down < Far) least = std::min(least, (other - column) * 1LL * (other - column) + down * down);
                }
                clearance[static_cast<std::size_t>(row) * columns + column] = least;
            }
    }

    // The rule: the least of these, in this order.
    using Rank = std::tuple<int, long long, long long, long long, long long, int, int>;
    // No count of ship positions gets near this first entry, so the first place tried replaces it.
    Rank best(std::numeric_limits<int>::max(), 0, 0, 0, 0, 0, 0);
    for (int y = 0; y + h <= areaHeight; ++y)
        for (int x = 0; x + w <= areaWidth; ++x) {
            int ship = 0;
            for (const QPointF& at : shipPositions)
                ship += at.x() >= x && at.x() < x + w && at.y() >= y && at.y() < y + h;
            // The cells the place reaches into, and the one its centre lies in.
            const int firstColumn = x / Cell, endColumn = (x + w + Cell - 1) / Cell;
            const int firstRow = y / Cell, endRow = (y + h + Cell - 1) / Cell;
            // The cells may hold legs that the place itself doesn't touch, so their weight counts
            // only once a route pixel lies under the place.
            const long long route =
                routeSums.over(x, y, x + w, y + h) > 0 ? weightSums.over(firstColumn, firstRow, endColumn, endRow) : 0;
            // Twice the offset between the centres, squared, which keeps halves out of the
            // integers. For w 100 in a width of 1000, x 0 gives -900, x 450 gives 0 and x 900
            // gives 900.
            const long long fromCentre = (2LL * x + w - areaWidth) * (2LL * x + w - areaWidth) +
                                         (2LL * y + h - areaHeight) * (2LL * y + h - areaHeight);
            // Clearance and distance from the centre are negated because more of them is better
            // while the least rank wins. Remaining ties go to the topmost place, then the
            // leftmost.
            const Rank rank(
                ship, sightSums.over(x, y, x + w, y + h), route,
                -clearance[static_cast<std::size_t>((2 * y + h) / (2 * Cell)) * columns + (2 * x + w) / (2 * Cell)],
                -fromCentre, y, x);
            best = std::min(best, rank);
        }
    return QRect(area.x() + std::get<6>(best), area.y() + std::get<5>(best), w, h);
}

// Works in the coordinates of place and bands as given, without an origin. A pixel under two bands
// counts twice, as it does in bestPlace's grids.
long long coveredPixels(const QRect& place, const KeepClear& keepClear) {
    long long pixels = 0;
    for (const ClearBand& clearBand : keepClear) {
        if (!counts(clearBand)) continue;
        const Band band(clearBand);
        const auto [left, right] = Band::span(band.cx, band.reachX(), place.left(), place.left() + place.width());
        const auto [top, bottom] = Band::span(band.cy, band.reachY(), place.top(), place.top() + place.height());
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) pixels += band.meets(x, y, x + 1, y + 1);
    }
    return pixels;
}

// Adds the width and height to the top left corner, because QRect's right and bottom name the last
// pixel inside.
bool covers(const QRect& place, const ClearBand& band) {
    return counts(band) &&
           Band(band).meets(place.left(), place.top(), place.left() + place.width(), place.top() + place.height());
}

long long coveredWindows(const QRect& place, const std::vector<QRect>& others) {
    long long sum = 0;
    for (const QRect& other : others) {
        const QRect common = place.intersected(other);
        if (!common.isEmpty()) sum += static_cast<long long>(common.width()) * common.height();
    }
    return sum;
}

KeepClear bandsOf(const KeepClear& keepClear, ClearBand::Kind kind) {
    KeepClear bands;
    std::copy_if(keepClear.begin(), keepClear.end(), std::back_inserter(bands),
                 [kind](const ClearBand& band) { return band.kind == kind; });
    return bands;
}

// Takes the same bands as bestPlace does for its positions, with the left and top edges inside and
// the right and bottom ones outside, so a point on the border of two adjoining places counts for
// one of them.
int shipPositionsUnder(const QRect& place, const KeepClear& keepClear) {
    int under = 0;
    const QRectF inside(place);
    for (const ClearBand& band : keepClear) {
        const QPointF& at = band.from;
        const bool inX = at.x() >= inside.left() && at.x() < inside.left() + inside.width();
        const bool inY = at.y() >= inside.top() && at.y() < inside.top() + inside.height();
        if (band.kind == ClearBand::OwnShip && counts(band) && band.from == band.to && inX && inY) ++under;
    }
    return under;
}

} // namespace zelvo::platform::reference
