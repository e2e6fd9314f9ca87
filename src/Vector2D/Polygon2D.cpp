/*
 * Stores a point list with a cached bounding box and clips it against a rectangle in two ways.
 * Operations that move points only mark the box stale, and getMin, getMax and scaleToUnitBox
 * recompute it on demand. clipToRect treats the list as closed and sends it through four
 * half-plane stages, each working on the result of the one before. clipPolylineToRect treats it as
 * open and clips each segment with cohenSutherlandClip, which steers by the side bits from
 * clipOutcode.
 */
#include "Vector2D/Polygon2D.h"

#include "Utility/NumericHelpers.h"

#include <algorithm>

void Polygon2D::clear() {
    points.clear();
    boundsValid = false;
    minX = minY = maxX = maxY = 0.0;
}

void Polygon2D::addPoint(const Vector2D& p) {
    // Only the last point is compared, so a closing point equal to the first is kept.
    if (!points.empty() && isNearlyEqual(points.back().x, p.x) && isNearlyEqual(points.back().y, p.y)) return;
    points.push_back(p);
    if (boundsValid) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
}

void Polygon2D::computeBounds() {
    // Points (5, 5) and (8, 9) therefore give a box from (0, 0) to (8, 9).
    minX = minY = maxX = maxY = 0.0;
    for (const Vector2D& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    boundsValid = true;
}

Vector2D Polygon2D::getMin() {
    if (!boundsValid) computeBounds();
    return {minX, minY};
}

Vector2D Polygon2D::getMax() {
    if (!boundsValid) computeBounds();
    return {maxX, maxY};
}

Polygon2D Polygon2D::transform(const Matrix3x3& m) {
    for (Vector2D& p : points) p = m.apply(p);
    boundsValid = false;
    return *this;
}

void Polygon2D::flipY() {
    for (Vector2D& p : points) p.y = -p.y;
    boundsValid = false;
}

void Polygon2D::scaleToUnitBox() {
    if (!boundsValid) computeBounds();
    double w = maxX - minX;
    double h = maxY - minY;
    // A flat box has a zero side, for example when all points lie on the y axis, and both sides
    // are divisors below.
    nudgeAwayFromZero(w);
    nudgeAwayFromZero(h);
    for (Vector2D& p : points) {
        p.x /= w;
        p.y /= h;
    }
    boundsValid = false;
}

Vector2D Polygon2D::getCentroid() const {
    if (points.empty()) return {0.0, 0.0};
    Vector2D sum;
    for (const Vector2D& p : points) sum = sum + p;
    const double n = static_cast<double>(points.size());
    return {sum.x / n, sum.y / n};
}

bool Polygon2D::contains(const Vector2D& p) const {
    bool inside = false;
    const std::size_t n = points.size();
    // j trails i and starts at the last point, so the closing edge is tested too. With no points n
    // - 1 wraps round, but the loop body is not entered.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector2D& pi = points[i];
        const Vector2D& pj = points[j];
        if (isNearlyZero(pj.y - pi.y)) continue;
        // The half-open range makes a corner that the outline passes through vertically count for
        // one of its two edges, not both.
        if ((pi.y <= p.y && p.y < pj.y) || (pj.y <= p.y && p.y < pi.y)) {
            const double x = pi.x + (p.y - pi.y) / (pj.y - pi.y) * (pj.x - pi.x);
            // Only crossings to the right of p flip the result. For a square from 0 to 4 and p =
            // (1, 2), the edge at x = 4 flips it and the one at x = 0 does not, so p is inside.
            if (x > p.x) inside = !inside;
        }
    }
    return inside;
}

namespace {

enum Boundary { Left, Bottom, Right, Top };

bool isInside(const Vector2D& p, Boundary b, double v) {
    switch (b) {
    case Left: return p.x >= v;
    case Bottom: return p.y >= v;
    case Right: return p.x <= v;
    case Top: return p.y <= v;
    }
    return false;
}

// Where the edge from prev to cur meets the boundary line; edges almost parallel to an axis skip
// the slope and take the other coordinate from prev.
Vector2D crossing(const Vector2D& prev, const Vector2D& cur, Boundary b, double v) {
    const double dx = cur.x - prev.x;
    const double dy = cur.y - prev.y;
    if (b == Left || b == Right) {
        if (isNearlyZero(dx) || isNearlyZero(dy)) return {v, prev.y};
        const double m = dy / dx;
        return {v, prev.y + m * (v - prev.x)};
    }
    if (isNearlyZero(dx) || isNearlyZero(dy)) return {prev.x, v};
    const double m = dy / dx;
    // The slope can still be tiny when dx is huge, and it is the divisor below.
    if (isNearlyZero(m)) return {prev.x, v};
    return {prev.x + (v - prev.y) / m, v};
}

Polygon2D clipStage(const Polygon2D& in, Boundary b, double v) {
    Polygon2D out;
    if (in.size() < 2) return out;
    // Starting from the last point clips the closing edge as well.
    Vector2D prev = in[in.size() - 1];
    for (const Vector2D& cur : in.getPoints()) {
        const bool curIn = isInside(cur, b, v);
        const bool prevIn = isInside(prev, b, v);
        if (curIn) {
            // On entry the crossing must come before cur to keep the corners in order; on leaving,
            // only the crossing is added.
            if (!prevIn) out.addPoint(crossing(prev, cur, b, v));
            out.addPoint(cur);
        } else if (prevIn) {
            out.addPoint(crossing(prev, cur, b, v));
        }
        prev = cur;
    }
    return out;
}

} // namespace

int clipOutcode(double x, double y, const Rect2D& r) {
    int code = 0;
    if (y > r.top) code |= 1;
    else if (y < r.bottom) code |= 2;
    if (x > r.right) code |= 4;
    else if (x < r.left) code |= 8;
    return code;
}

Polygon2D Polygon2D::clipToRect(const Rect2D& rect) const {
    Polygon2D result = clipStage(*this, Left, rect.left);
    result = clipStage(result, Bottom, rect.bottom);
    result = clipStage(result, Right, rect.right);
    result = clipStage(result, Top, rect.top);
    return result;
}

std::vector<std::unique_ptr<Polygon2D>> Polygon2D::clipPolylineToRect(const Rect2D& rect) const {
    std::vector<std::unique_ptr<Polygon2D>> pieces;
    Polygon2D* current = nullptr;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        double x1 = points[k].x, y1 = points[k].y;
        double x2 = points[k + 1].x, y2 = points[k + 1].y;
        // Works on local copies, so the clipped ends do not alter the stored points.
        if (!cohenSutherlandClip(x1, y1, x2, y2, rect)) {
            current = nullptr;
            continue;
        }
        // A segment that re-enters at another place than where the previous one
        // left starts a new piece: the edge of the rectangle between them is no
        // part of the line.
        if (current != nullptr) {
            const Vector2D& last = current->getPoints().back();
            if (!isNearlyEqual(last.x, x1) || !isNearlyEqual(last.y, y1)) current = nullptr;
        }
        if (current == nullptr) {
            pieces.push_back(std::make_unique<Polygon2D>());
            // Each piece is a separate heap object, so this pointer stays valid while the vector
            // grows.
            current = pieces.back().get();
        }
        current->addPoint(x1, y1);
        current->addPoint(x2, y2);
    }
    return pieces;
}

bool cohenSutherlandClip(double& x1, double& y1, double& x2, double& y2, const Rect2D& rect) {
    int code1 = clipOutcode(x1, y1, rect);
    int code2 = clipOutcode(x2, y2, rect);
    // Each pass moves one outside end onto a side's line and recomputes its code, as it may still
    // lie beyond another side. In a rectangle from 0 to 10, (-5, 5) to (5, 5) has code1 = 8 and
    // its start moves to (0, 5).
    while (code1 != 0 || code2 != 0) {
        // Also protects the divisions below: past this test the ends are not beyond the same side,
        // so they differ in the coordinate being divided by.
        if ((code1 & code2) != 0) return false;
        const bool first = code1 != 0;
        const int code = first ? code1 : code2;
        double x = 0.0, y = 0.0;
        if (code & 1) {
            y = rect.top;
            x = x1 + (rect.top - y1) * (x2 - x1) / (y2 - y1);
        } else if (code & 2) {
            y = rect.bottom;
            x = x1 + (x2 - x1) * (rect.bottom - y1) / (y2 - y1);
        } else if (code & 4) {
            x = rect.right;
            y = y1 + (rect.right - x1) * (y2 - y1) / (x2 - x1);
        } else {
            x = rect.left;
            y = y1 + (rect.left - x1) * (y2 - y1) / (x2 - x1);
        }
        if (first) {
            x1 = x;
            y1 = y;
            code1 = clipOutcode(x1, y1, rect);
        } else {
            x2 = x;
            y2 = y;
            code2 = clipOutcode(x2, y2, rect);
        }
    }
    return true;
}
