#pragma once
// An axis-parallel rectangle with y growing upwards: top >= bottom, left <= right.

class Rect2D {
public:
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    Rect2D() = default;
    Rect2D(double x1, double y1, double x2, double y2) { set(x1, y1, x2, y2); }

    // Orders the corners: left/right from the x values, top the larger y.
    void set(double x1, double y1, double x2, double y2);

    // All four edges belong to the rectangle.
    bool contains(double x, double y) const;

    // Grows by dx on both sides and dy above and below; a negative amount shrinks,
    // and crossed edges are swapped back into order.
    void inflate(double dx, double dy);

    double width() const { return right - left; }
    double height() const { return top - bottom; }
};
