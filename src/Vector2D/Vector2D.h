#pragma once
// A point or vector of the plane: metres on the Mercator plane, pixels or symbol
// units, with y growing upwards.

class Vector2D {
public:
    double x = 0.0;
    double y = 0.0;

    Vector2D() = default;
    Vector2D(double xValue, double yValue) : x(xValue), y(yValue) {}

    Vector2D operator+(const Vector2D& other) const { return {x + other.x, y + other.y}; }
    Vector2D operator-(const Vector2D& other) const { return {x - other.x, y - other.y}; }
    Vector2D operator*(double factor) const { return {x * factor, y * factor}; }
    bool operator==(const Vector2D& other) const = default;

    double dot(const Vector2D& other) const { return x * other.x + y * other.y; }
    double lengthSq() const { return x * x + y * y; }
    double length() const;

    // Divides by the length. True (and unchanged) when the length is nearly zero.
    bool normalize();

    // Squared distance from this point to the segment a-b.
    double distanceToSegmentSq(const Vector2D& a, const Vector2D& b) const;

    // Distance to the infinite line through a and b, positive on the right of the
    // direction a -> b; the plain distance to a when a and b coincide.
    double signedDistanceToLine(const Vector2D& a, const Vector2D& b) const;
};
