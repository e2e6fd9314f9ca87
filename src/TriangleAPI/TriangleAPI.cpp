/*
 * Keeps input and mesh in step through one flag: setInputPoints clears it, and
 * getTriangulationData triangulates while it is false.
 */
#include "TriangleAPI/TriangleAPI.h"

void TriangleAPI::setInputPoints(const std::vector<Point3D>& points) {
    triangulated = false;
    triangulationData.setPoints(points);
}

const TriangulationData& TriangleAPI::getTriangulationData() {
    if (!triangulated) triangulate();
    return triangulationData;
}

const TriangleMesh& TriangleAPI::getTriangleMesh() { return getTriangulationData().getMesh(); }
