#include "Vector2D/Vector2D.h"

#include "Utility/NumericHelpers.h"

#include <cmath>

double Vector2D::length() const { return std::sqrt(x * x + y * y); }

bool Vector2D::normalize() {
    const double len = length();
    if (isNearlyZero(len)) return true;
    x /= len;
    y /= len;
    return false;
}

double Vector2D::distanceToSegmentSq(const Vector2D& a, const Vector2D& b) const {
    const Vector2D ap = *this - a;
    const Vector2D ab = b - a;
    const double d1 = ap.lengthSq();
    const double d2 = (*this - b).lengthSq();
    const double segmentSq = ab.lengthSq();
    if (isNearlyZero(segmentSq)) return d1;
    const double t = ap.dot(ab) / segmentSq;
    if (t <= 0.0) return d1;
    if (t >= 1.0) return d2;
    return (*this - (a + ab * t)).lengthSq();
}

double Vector2D::signedDistanceToLine(const Vector2D& a, const Vector2D& b) const {
    const Vector2D d = b - a;
    const double lenSq = d.lengthSq();
    if (isNearlyZero(lenSq)) return (*this - a).length();
    return ((x - a.x) * d.y - (y - a.y) * d.x) / std::sqrt(lenSq);
}
