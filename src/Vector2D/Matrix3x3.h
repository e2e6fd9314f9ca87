#pragma once
// A 2-D homogeneous transform; (x, y) maps to (m00 x + m01 y + m02, m10 x + m11 y + m12).
#include "Vector2D/Vector2D.h"

class Matrix3x3 {
public:
    double m00 = 1.0, m01 = 0.0, m02 = 0.0;
    double m10 = 0.0, m11 = 1.0, m12 = 0.0;
    double m20 = 0.0, m21 = 0.0, m22 = 1.0;

    // The identity.
    Matrix3x3() = default;
    // Scaling by sx and sy.
    Matrix3x3(double sx, double sy) : m00(sx), m11(sy) {}

    static Matrix3x3 translation(double dx, double dy);
    // Counter-clockwise rotation by the angle in radians (y upwards).
    static Matrix3x3 rotation(double radians);

    Vector2D apply(const Vector2D& p) const { return {m00 * p.x + m01 * p.y + m02, m10 * p.x + m11 * p.y + m12}; }

    // this * other: other is applied first.
    Matrix3x3 operator*(const Matrix3x3& other) const;
};
