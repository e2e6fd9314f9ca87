#pragma once
// A point of a triangulation's input and of a contour band: x and y in the
// surface's plane, z its height.

struct Point3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Point3D() = default;
    Point3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
};
