/*
 * Builds translation and rotation matrices and multiplies them; the factories start from the
 * identity and overwrite only the entries they need.
 */
#include "Vector2D/Matrix3x3.h"

#include <cmath>

Matrix3x3 Matrix3x3::translation(double dx, double dy) {
    Matrix3x3 m;
    m.m02 = dx;
    m.m12 = dy;
    return m;
}

Matrix3x3 Matrix3x3::rotation(double radians) {
    Matrix3x3 m;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    m.m00 = c;
    m.m01 = -s;
    m.m10 = s;
    m.m11 = c;
    return m;
}

// The order of the factors matters: translation * rotation turns a point about the origin first
// and then moves it.
Matrix3x3 Matrix3x3::operator*(const Matrix3x3& o) const {
    const double a[3][3] = {{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}};
    const double b[3][3] = {{o.m00, o.m01, o.m02}, {o.m10, o.m11, o.m12}, {o.m20, o.m21, o.m22}};
    // Must start at zero because the loop accumulates into it.
    double r[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    Matrix3x3 m;
    m.m00 = r[0][0]; m.m01 = r[0][1]; m.m02 = r[0][2];
    m.m10 = r[1][0]; m.m11 = r[1][1]; m.m12 = r[1][2];
    m.m20 = r[2][0]; m.m21 = r[2][1]; m.m22 = r[2][2];
    return m;
}
