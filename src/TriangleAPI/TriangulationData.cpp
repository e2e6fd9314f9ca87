/*
 * Holds either a point list or a mesh, not both: each setter first clears, which drops the other
 * content and inverts the box, then stores its input and grows the box point by point.
 */
#include "TriangleAPI/TriangulationData.h"

#include <algorithm>
#include <utility>

void TriangulationData::clear() {
    points.clear();
    points.shrink_to_fit();
    mesh.clear();
    resetBox();
}

void TriangulationData::setPoints(const std::vector<Point3D>& input) {
    clear();
    points = input;
    for (const Point3D& p : points) extendBox(p.x, p.y, p.z);
}

void TriangulationData::setMesh(TriangleMesh newMesh) {
    clear();
    mesh = std::move(newMesh);
    const std::vector<float>& xyz = mesh.getPoints();
    // A trailing incomplete triple is left out: 7 floats give i = 0 and i = 3.
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) extendBox(xyz[i], xyz[i + 1], xyz[i + 2]);
}

void TriangulationData::resetBox() {
    minX = minY = minZ = EmptyBoxLimit;
    maxX = maxY = maxZ = -EmptyBoxLimit;
}

void TriangulationData::extendBox(double x, double y, double z) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    minZ = std::min(minZ, z);
    maxZ = std::max(maxZ, z);
}
