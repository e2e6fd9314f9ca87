/*
 * Keeps the edges of a rectangle in order, whatever corners or growth it is given.
 */
#include "Vector2D/Rect2D.h"

#include <algorithm>
#include <utility>

void Rect2D::set(double x1, double y1, double x2, double y2) {
    left = std::min(x1, x2);
    right = std::max(x1, x2);
    top = std::max(y1, y2);
    bottom = std::min(y1, y2);
}

bool Rect2D::contains(double x, double y) const { return left <= x && x <= right && bottom <= y && y <= top; }

void Rect2D::inflate(double dx, double dy) {
    left -= dx;
    right += dx;
    top += dy;
    bottom -= dy;
    // Edges 0 and 4 with dx = -3 become 3 and 1, swapped to 1 and 3.
    if (left > right) std::swap(left, right);
    if (bottom > top) std::swap(bottom, top);
}
