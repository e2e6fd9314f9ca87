/*
 * Tests a position or another rectangle against the rectangle between two stored corners. Both
 * tests rebuild ordered integer edges through fixedRect on each call, so a moved corner needs no
 * refresh. Longitudes are ordered as plain numbers: corners at 170 and -170 give the span from
 * -170 to 170.
 */
#include "Vector2D/GeoPosRect.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// 64 bits leave room for the widening by one in fixedRect, even at the largest 32-bit value.
struct FixedRect {
    std::int64_t left, top, right, bottom; // top is the smaller latitude after ordering
};

FixedRect fixedRect(const GeoPos& topLeft, const GeoPos& bottomRight) {
    FixedRect r{toFixedPointDegrees(topLeft.getLon()), toFixedPointDegrees(topLeft.getLat()),
                toFixedPointDegrees(bottomRight.getLon()), toFixedPointDegrees(bottomRight.getLat())};
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    // The far edges are exclusive, so a flat rectangle would hold nothing; 5 to 5 becomes 5 to 6
    // and still holds 5.
    if (r.left == r.right) r.right = r.left + 1;
    if (r.top == r.bottom) r.bottom = r.top + 1;
    return r;
}

} // namespace

std::int32_t toFixedPointDegrees(double degrees) {
    const double v = std::trunc(degrees * 11930464.0);
    // NaN alone differs from itself; it has no integer value to convert to.
    if (!(v == v)) return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

GeoPosRect::GeoPosRect(const GeoPos& tl, const GeoPos& br) : topLeft(tl), bottomRight(br) {}

GeoPosRect::~GeoPosRect() = default;

bool GeoPosRect::contains(const GeoPos& position) const {
    const FixedRect r = fixedRect(topLeft, bottomRight);
    const std::int64_t x = toFixedPointDegrees(position.getLon());
    const std::int64_t y = toFixedPointDegrees(position.getLat());
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

bool GeoPosRect::intersects(const GeoPosRect& other) const {
    const FixedRect a = fixedRect(topLeft, bottomRight);
    const FixedRect b = fixedRect(other.topLeft, other.bottomRight);
    const std::int64_t left = std::max(a.left, b.left);
    const std::int64_t right = std::min(a.right, b.right);
    const std::int64_t top = std::max(a.top, b.top);
    const std::int64_t bottom = std::min(a.bottom, b.bottom);
    return left < right && top < bottom;
}
