/*
 * Works out vector lengths and the distances from a point to a segment or a line.
 * distanceToSegmentSq leaves the geometry to segmentDistanceSq and wraps it in error handling: the
 * operands are logged through logSegmentValues before a ZelvoCException passes on or anything else
 * becomes one.
 */
#include "Vector2D/Vector2D.h"

#include "Exceptions/ZelvoCException.h"
#include "Utility/NumericHelpers.h"

#include <cmath>
#include <string>

double Vector2D::length() const { return std::sqrt(x * x + y * y); }

bool Vector2D::normalize() {
    const double len = length();
    if (isNearlyZero(len)) return true;
    x /= len;
    y /= len;
    return false;
}

namespace {

void logSegmentValues(const Vector2D& p, const Vector2D& a, const Vector2D& b) {
    const char* const function = "Vector2D::distanceToSegmentSq";
    ZELVO_LOG(function, "this->x = " + std::to_string(p.x));
    ZELVO_LOG(function, "this->y = " + std::to_string(p.y));
    ZELVO_LOG(function, "a.x = " + std::to_string(a.x));
    ZELVO_LOG(function, "a.y = " + std::to_string(a.y));
    ZELVO_LOG(function, "b.x = " + std::to_string(b.x));
    ZELVO_LOG(function, "b.y = " + std::to_string(b.y));
}

// The projection of p on the segment, as the fraction t of a-b, picks the nearest point. With a =
// (0, 0) and b = (10, 0), p = (3, 4) gives t = 30 / 100 = 0.3, foot (3, 0) and result 16; p = (-3,
// 4) gives t = -0.3, so end a counts and the result is 25.
double segmentDistanceSq(const Vector2D& p, const Vector2D& a, const Vector2D& b) {
    const Vector2D ap = p - a;
    const Vector2D ab = b - a;
    const double d1 = ap.lengthSq();
    const double d2 = (p - b).lengthSq();
    const double segmentSq = ab.lengthSq();
    // A segment shrunk to a point would make the division below meaningless.
    if (isNearlyZero(segmentSq)) return d1;
    const double t = ap.dot(ab) / segmentSq;
    if (t <= 0.0) return d1;
    if (t >= 1.0) return d2;
    return (p - (a + ab * t)).lengthSq();
}

} // namespace

double Vector2D::distanceToSegmentSq(const Vector2D& a, const Vector2D& b) const {
    // The CPA code relies on this; whatever fails here is logged with the operands.
    try {
        return segmentDistanceSq(*this, a, b);
    } catch (const ZelvoCException& e) {
        ZELVO_LOG("Vector2D::distanceToSegmentSq", "exception caught: " + e.getReport());
        logSegmentValues(*this, a, b);
        throw;
    } catch (...) {
        ZELVO_LOG("Vector2D::distanceToSegmentSq", "caught an unexpected exception");
        logSegmentValues(*this, a, b);
        throw ZelvoCException("ZelvoCLibrary/Vector2D/Vector2D", "Vector2D::distanceToSegmentSq", 144,
                              "caught an unexpected exception");
    }
}

double Vector2D::signedDistanceToLine(const Vector2D& a, const Vector2D& b) const {
    const Vector2D d = b - a;
    const double lenSq = d.lengthSq();
    if (isNearlyZero(lenSq)) return (*this - a).length();
    // The cross product over the length of a-b: for a = (0, 0), b = (0, 10) and the point (3, 5)
    // it is 30 / 10 = 3, positive on the right.
    return ((x - a.x) * d.y - (y - a.y) * d.x) / std::sqrt(lenSq);
}
