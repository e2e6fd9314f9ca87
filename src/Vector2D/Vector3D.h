#pragma once
// An Earth-centred vector in metres: x towards 0N 0E, y towards 0N 90E, z towards
// the north pole. The length is cached until a component changes.

class Vector3D {
public:
    Vector3D() : lengthValid(true) {}
    Vector3D(double xValue, double yValue, double zValue) : x(xValue), y(yValue), z(zValue) {}

    double getX() const { return x; }
    double getY() const { return y; }
    double getZ() const { return z; }
    void set(double xValue, double yValue, double zValue);

    double getLength();
    double getLength() const;
    bool isLengthValid() const { return lengthValid; }

    // Divides by the length; true (and unchanged) when the length is nearly zero.
    bool normalize();

    double dot(const Vector3D& other) const { return x * other.x + y * other.y + z * other.z; }

    // The angle between the two vectors in radians.
    double angleTo(Vector3D other);
    // The initial great-circle course from this point to the other, radians
    // clockwise from north in [-pi, pi]; 0 from a pole or the zero vector.
    double azimuthTo(const Vector3D& other);

    Vector3D crossProduct(const Vector3D& other) const;
    // Turns the vector about the axis by the angle of the cosine and sine
    // (Rodrigues' rotation matrix, right-handed); the axis is taken as given,
    // so it should be of unit length.
    void rotateAbout(const Vector3D& axis, double cosine, double sine);
    Vector3D operator+(const Vector3D& other) const;
    Vector3D operator*(double factor) const;

private:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double length = 0.0;
    bool lengthValid = false;
};
