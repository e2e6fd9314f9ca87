#pragma once
// A triangulation's input points or its mesh, with their bounding box. An empty
// box has every minimum at the largest single-precision value and every maximum
// at its negation.
#include "TriangleAPI/Point3D.h"
#include "TriangleAPI/TriangleMesh.h"

#include <vector>

class TriangulationData {
public:
    static constexpr double EmptyBoxLimit = 3.4028234663852886e38;

    TriangulationData() = default;
    virtual ~TriangulationData() = default;
    TriangulationData(const TriangulationData&) = default;
    TriangulationData& operator=(const TriangulationData&) = default;
    TriangulationData(TriangulationData&&) noexcept = default;
    TriangulationData& operator=(TriangulationData&&) noexcept = default;

    // Drops the points, empties the mesh and the box.
    void clear();
    // Clears, keeps the points and sets the box around them.
    void setPoints(const std::vector<Point3D>& points);
    // Clears (the points go too), keeps the mesh and sets the box around its points.
    void setMesh(TriangleMesh mesh);

    const std::vector<Point3D>& getPoints() const { return points; }
    const TriangleMesh& getMesh() const { return mesh; }

    double minX = EmptyBoxLimit;
    double maxX = -EmptyBoxLimit;
    double minY = EmptyBoxLimit;
    double maxY = -EmptyBoxLimit;
    double minZ = EmptyBoxLimit;
    double maxZ = -EmptyBoxLimit;

private:
    void resetBox();
    void extendBox(double x, double y, double z);

    std::vector<Point3D> points;
    TriangleMesh mesh;
};
