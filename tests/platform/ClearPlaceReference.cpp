#include "ClearPlaceReference.h"

#include <QRectF>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

namespace zelvo::platform::reference {

namespace {

constexpr int Cell = PlaceSearch::Cell;

bool counts(const ClearBand& band) {
    return std::isfinite(band.from.x()) && std::isfinite(band.from.y()) && std::isfinite(band.to.x()) &&
           std::isfinite(band.to.y()) && std::isfinite(band.halfWidth) && band.halfWidth > 0.0;
}

// The part of the band inside the rectangle, corner by corner: the band's
// corners cut by each of the rectangle's sides in turn.
std::vector<QPointF> partInside(const ClearBand& band, const QRectF& rect) {
    const QPointF d = band.to / 2.0 - band.from / 2.0;
    const double length = std::hypot(d.x(), d.y());
    const QPointF along = length > 0.0 ? d / length : QPointF(1.0, 0.0);
    const QPointF ahead = along * band.halfWidth, aside(-ahead.y(), ahead.x());
    std::vector<QPointF> shape = {band.from - ahead - aside, band.to + ahead - aside, band.to + ahead + aside,
                                  band.from - ahead + aside};
    // Keeps what lies on the inner side of the line where the coordinate (x:
    // 0, y: 1) has the value, towards larger values when `above`.
    const auto cut = [&shape](int coordinate, double value, bool above) {
        const auto at = [coordinate](const QPointF& p) { return coordinate == 0 ? p.x() : p.y(); };
        const auto inside = [&](const QPointF& p) { return above ? at(p) >= value : at(p) <= value; };
        std::vector<QPointF> kept;
        for (std::size_t i = 0; i < shape.size(); ++i) {
            const QPointF& a = shape[i];
            const QPointF& b = shape[(i + 1) % shape.size()];
            if (inside(a)) kept.push_back(a);
            if (inside(a) != inside(b)) kept.push_back(a + (b - a) * ((value - at(a)) / (at(b) - at(a))));
        }
        shape = std::move(kept);
    };
    cut(0, rect.left(), true);
    cut(0, rect.left() + rect.width(), false);
    cut(1, rect.top(), true);
    cut(1, rect.top() + rect.height(), false);
    return shape;
}

double areaInside(const ClearBand& band, const QRectF& rect) {
    // (A band whose ends and width keep it off the rectangle has none inside.)
    const double reach = band.halfWidth * std::numbers::sqrt2;
    if (std::min(band.from.x(), band.to.x()) - reach >= rect.right() ||
        std::max(band.from.x(), band.to.x()) + reach <= rect.left() ||
        std::min(band.from.y(), band.to.y()) - reach >= rect.bottom() ||
        std::max(band.from.y(), band.to.y()) + reach <= rect.top())
        return 0.0;
    const std::vector<QPointF> shape = partInside(band, rect);
    double twice = 0.0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const QPointF& a = shape[i];
        const QPointF& b = shape[(i + 1) % shape.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2.0;
}

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double lengthSq = QPointF::dotProduct(ab, ab);
    const double t = lengthSq > 0.0 ? std::clamp(QPointF::dotProduct(p - a, ab) / lengthSq, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + ab * t);
    return std::hypot(d.x(), d.y());
}

// How far the point lies from the convex polygon; 0 inside.
double distanceTo(const QPointF& point, const std::vector<QPointF>& polygon) {
    double nearest = std::numeric_limits<double>::infinity();
    bool left = false, right = false;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        nearest = std::min(nearest, distanceToSegment(point, a, b));
        const double side = (b.x() - a.x()) * (point.y() - a.y()) - (b.y() - a.y()) * (point.x() - a.x());
        left = left || side > 0.0;
        right = right || side < 0.0;
    }
    return polygon.size() >= 3 && !(left && right) ? 0.0 : nearest;
}

double weightOf(const ClearBand& band, bool weighed) {
    return weighed && band.kind == ClearBand::Route ? 1.0 / (band.legsBeyond + 1.0) : 1.0;
}

double covered(const QRectF& place, const KeepClear& keepClear, double grown, bool weighed = false) {
    double sum = 0.0;
    for (ClearBand band : keepClear) {
        if (!counts(band)) continue;
        band.halfWidth += grown;
        sum += areaInside(band, place) * weightOf(band, weighed);
    }
    return sum;
}

void addPlacesAlong(std::vector<int>& places, long long start, long long last, const std::vector<long long>& beside) {
    for (long long at = start; at < last; at += Cell) places.push_back(static_cast<int>(at));
    places.push_back(static_cast<int>(last));
    for (const long long at : beside)
        if (at >= start && at <= last) places.push_back(static_cast<int>(at));
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
}

} // namespace

std::vector<QRect> candidates(const QSize& size, const QRect& area, const std::vector<QRect>& others) {
    std::vector<long long> besideX, besideY;
    for (const QRect& other : others) {
        besideX.push_back(0LL + other.x() + other.width());
        besideX.push_back(0LL + other.x() - size.width());
        besideY.push_back(0LL + other.y() + other.height());
        besideY.push_back(0LL + other.y() - size.height());
    }
    std::vector<int> xs, ys;
    addPlacesAlong(xs, area.x(), 0LL + area.x() + area.width() - size.width(), besideX);
    addPlacesAlong(ys, area.y(), 0LL + area.y() + area.height() - size.height(), besideY);
    std::vector<QRect> places;
    for (const int y : ys)
        for (const int x : xs) places.emplace_back(x, y, size.width(), size.height());
    return places;
}

QRect cellsUnder(const QRect& place, const QRect& area) {
    const auto before = [](int offset) { return offset / Cell * Cell; };
    const auto upTo = [](int offset) { return (offset + Cell - 1) / Cell * Cell; };
    const int left = before(place.x() - area.x()), top = before(place.y() - area.y());
    return QRect(area.x() + left, area.y() + top, upTo(place.x() - area.x() + place.width()) - left,
                 upTo(place.y() - area.y() + place.height()) - top);
}

double coveredArea(const QRect& place, const KeepClear& keepClear) { return covered(QRectF(place), keepClear, 0.0); }

double weighedArea(const QRect& place, const KeepClear& keepClear) {
    return covered(QRectF(place), keepClear, 0.0, true);
}

KeepClear bandsOf(const KeepClear& keepClear, ClearBand::Kind kind) {
    KeepClear bands;
    std::copy_if(keepClear.begin(), keepClear.end(), std::back_inserter(bands),
                 [kind](const ClearBand& band) { return band.kind == kind; });
    return bands;
}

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

double coveredWithinACell(const QRect& place, const KeepClear& keepClear) {
    return covered(QRectF(place).adjusted(-Cell, -Cell, Cell, Cell), keepClear, Cell * std::numbers::sqrt2);
}

double weighedWithinACell(const QRect& place, const KeepClear& keepClear) {
    return covered(QRectF(place).adjusted(-Cell, -Cell, Cell, Cell), keepClear, Cell * std::numbers::sqrt2, true);
}

QRect gridOf(const QRect& area) {
    const auto whole = [](int length) { return (length + Cell - 1) / Cell * Cell; };
    return QRect(area.topLeft(), QSize(whole(area.width()), whole(area.height())));
}

double distanceFromBands(const QPointF& point, const KeepClear& keepClear, const QRect& within) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const ClearBand& band : keepClear)
        if (counts(band))
            if (const std::vector<QPointF> part = partInside(band, QRectF(within)); !part.empty())
                nearest = std::min(nearest, distanceTo(point, part));
    return nearest;
}

long long coveredWindows(const QRect& place, const std::vector<QRect>& others) {
    long long sum = 0;
    for (const QRect& other : others) {
        const QRect common = place.intersected(other);
        if (!common.isEmpty()) sum += static_cast<long long>(common.width()) * common.height();
    }
    return sum;
}

} // namespace zelvo::platform::reference
