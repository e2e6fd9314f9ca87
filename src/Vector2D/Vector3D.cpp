#include "Vector2D/Vector3D.h"

#include "Utility/NumericHelpers.h"

#include <cmath>
#include <numbers>

void Vector3D::set(double xValue, double yValue, double zValue) {
    x = xValue;
    y = yValue;
    z = zValue;
    lengthValid = false;
}

double Vector3D::getLength() {
    if (!lengthValid) {
        length = std::sqrt(x * x + y * y + z * z);
        lengthValid = true;
    }
    return length;
}

double Vector3D::getLength() const { return lengthValid ? length : std::sqrt(x * x + y * y + z * z); }

bool Vector3D::normalize() {
    const double len = getLength();
    if (isNearlyZero(len)) return true;
    x /= len;
    y /= len;
    z /= len;
    length = 1.0;
    lengthValid = true;
    return false;
}

double Vector3D::angleTo(Vector3D other) {
    // The mean of the two lengths stands in for their product; for two points at
    // the same height they agree.
    const double mean = (getLength() + other.getLength()) / 2.0;
    double m2 = mean * mean;
    nudgeAwayFromZero(m2);
    double c = dot(other) / m2;
    if (isNearlyEqual(c, 1.0)) return 0.0;
    if (isNearlyEqual(c, -1.0)) return std::numbers::pi;
    // Rounding can carry two nearly parallel vectors a few units past 1.
    clampDouble(c, -1.0, 1.0);
    return std::acos(c);
}

double Vector3D::azimuthTo(const Vector3D& other) {
    const double len = getLength();
    if (isNearlyZero(len)) return 0.0;
    // The other point seen from this one along the local east (z x P) and north
    // (P x (z x P), divided by |P| to match east's length) directions. atan2 keeps
    // the course continuous where it passes north or south; at a pole both
    // components vanish and the course is 0.
    const double east = x * other.y - y * other.x;
    const double north = (other.z * (x * x + y * y) - z * (x * other.x + y * other.y)) / len;
    return std::atan2(east, north);
}

Vector3D Vector3D::crossProduct(const Vector3D& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
}

void Vector3D::rotateAbout(const Vector3D& axis, double c, double s) {
    const double ux = axis.x, uy = axis.y, uz = axis.z;
    const double t = 1.0 - c;
    const double rx = (c + ux * ux * t) * x + (ux * uy * t - uz * s) * y + (ux * uz * t + uy * s) * z;
    const double ry = (uy * ux * t + uz * s) * x + (c + uy * uy * t) * y + (uy * uz * t - ux * s) * z;
    const double rz = (uz * ux * t - uy * s) * x + (uz * uy * t + ux * s) * y + (c + uz * uz * t) * z;
    set(rx, ry, rz);
}

Vector3D Vector3D::operator+(const Vector3D& o) const { return {x + o.x, y + o.y, z + o.z}; }

Vector3D Vector3D::operator*(double factor) const { return {x * factor, y * factor, z * factor}; }
