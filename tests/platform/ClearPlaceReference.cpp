#include "ClearPlaceReference.h"

#include <QRectF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace zelvo::platform::reference {

namespace {

long long overlapArea(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

double centreDistanceSq(const QRect& a, const QPointF& point) {
    const QPointF d = QRectF(a).center() - point;
    return d.x() * d.x() + d.y() * d.y();
}

// The unit vector along a band (across the screen for a band round a point) and
// the length of its segment.
std::pair<QPointF, double> axisOf(const ClearBand& band) {
    const QPointF d = band.to - band.from;
    const double length = std::hypot(d.x(), d.y());
    return {length > 0.0 ? d / length : QPointF(1.0, 0.0), length};
}

using Corners = std::array<QPointF, 4>;

// A band's corners, in order round it.
Corners cornersOf(const ClearBand& band) {
    const QPointF along = axisOf(band).first;
    const QPointF ahead = along * band.halfWidth, aside = QPointF(-along.y(), along.x()) * band.halfWidth;
    return {band.from - ahead - aside, band.to + ahead - aside, band.to + ahead + aside, band.from - ahead + aside};
}

// The area of the convex polygon that lies inside the rectangle: the polygon cut
// by each of the rectangle's sides in turn.
double areaInside(const Corners& polygon, const QRectF& rect) {
    std::vector<QPointF> shape(polygon.begin(), polygon.end());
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
    double twice = 0.0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const QPointF& a = shape[i];
        const QPointF& b = shape[(i + 1) % shape.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2.0;
}

// How far the point lies outside the band; 0 inside.
double distanceFrom(const ClearBand& band, const QPointF& point) {
    const auto [along, length] = axisOf(band);
    const QPointF p = point - band.from;
    const double t = p.x() * along.x() + p.y() * along.y();
    const double n = p.y() * along.x() - p.x() * along.y();
    const double beyond = std::max({0.0, -band.halfWidth - t, t - length - band.halfWidth});
    return std::hypot(beyond, std::max(0.0, std::abs(n) - band.halfWidth));
}

} // namespace

QRect clearPlace(const QSize& size, const QRect& area, const KeepClear& keepClear, const std::vector<QRect>& others) {
    const int width = size.width(), height = size.height();
    if (width > area.width() || height > area.height()) return QRect(area.topLeft(), size);
    const int left = area.left(), top = area.top();
    const int right = area.left() + area.width() - width, bottom = area.top() + area.height() - height;
    std::vector<int> xs = {left, right}, ys = {top, bottom};
    for (const QRect& other : others) {
        xs.push_back(other.left() + other.width());
        xs.push_back(other.left() - width);
        ys.push_back(other.top() + other.height());
        ys.push_back(other.top() - height);
    }
    std::vector<Corners> bands;
    for (const ClearBand& band : keepClear) {
        const Corners& corners = bands.emplace_back(cornersOf(band));
        const auto [minX, maxX] = std::minmax({corners[0].x(), corners[1].x(), corners[2].x(), corners[3].x()});
        const auto [minY, maxY] = std::minmax({corners[0].y(), corners[1].y(), corners[2].y(), corners[3].y()});
        // A band may reach far off the chart (a long leg at a large scale).
        const auto inX = [&area](double x) { return std::clamp(x, area.left() - 1.0, area.right() + 1.0); };
        const auto inY = [&area](double y) { return std::clamp(y, area.top() - 1.0, area.bottom() + 1.0); };
        xs.push_back(static_cast<int>(std::ceil(inX(maxX))));
        xs.push_back(static_cast<int>(std::floor(inX(minX))) - width);
        ys.push_back(static_cast<int>(std::ceil(inY(maxY))));
        ys.push_back(static_cast<int>(std::floor(inY(minY))) - height);
    }
    // A band across the chart leaves free places that no edge above leads to.
    constexpr int GridSteps = 8;
    for (int step = 1; step < GridSteps; ++step) {
        xs.push_back(left + (right - left) * step / GridSteps);
        ys.push_back(top + (bottom - top) * step / GridSteps);
    }
    std::optional<QRect> best;
    std::tuple<long long, long long, double> bestScore;
    for (const int y : ys)
        for (const int x : xs) {
            if (x < left || x > right || y < top || y > bottom) continue;
            const QRect place(x, y, width, height);
            double onBands = 0.0;
            for (const Corners& band : bands) onBands += areaInside(band, QRectF(place));
            long long onWindows = 0;
            for (const QRect& other : others) onWindows += overlapArea(place, other);
            const QPointF centre = QRectF(place).center();
            double clearance = keepClear.empty() ? std::sqrt(centreDistanceSq(place, QRectF(area).center()))
                                                 : std::numeric_limits<double>::infinity();
            for (const ClearBand& band : keepClear) clearance = std::min(clearance, distanceFrom(band, centre));
            const std::tuple<long long, long long, double> score{std::llround(onBands), onWindows, -clearance};
            if (!best || score < bestScore) {
                best = place;
                bestScore = score;
            }
        }
    return best.value_or(QRect(area.topLeft(), size));
}

} // namespace zelvo::platform::reference
