#include "TriangleAPI/TriangleMesh.h"

#include "Utility/NumericHelpers.h"

#include <cmath>
#include <utility>

TriangleMesh::TriangleMesh(std::vector<float> pointList, std::vector<int> edgeList, std::vector<int> segmentList,
                           std::vector<int> triangleList)
    : numberOfPoints(static_cast<int>(pointList.size() / 3)),
      points(std::move(pointList)),
      numberOfEdges(static_cast<int>(edgeList.size() / 2)),
      edges(std::move(edgeList)),
      numberOfSegments(static_cast<int>(segmentList.size() / 2)),
      segments(std::move(segmentList)),
      numberOfTriangles(static_cast<int>(triangleList.size() / 3)),
      triangles(std::move(triangleList)) {
    computeNormals();
}

void TriangleMesh::clear() { *this = TriangleMesh(); }

// Every triangle adds its unit normal to its three corners; the sums are then
// made unit length. Degenerate triangles add nothing, so a point that only they
// (or none) use keeps a zero normal.
void TriangleMesh::computeNormals() {
    normals.assign(static_cast<std::size_t>(numberOfPoints) * 3, 0.0f);
    for (int t = 0; t < numberOfTriangles; ++t) {
        const int* corner = &triangles[static_cast<std::size_t>(t) * 3];
        const float* p0 = &points[static_cast<std::size_t>(corner[0]) * 3];
        const float* p1 = &points[static_cast<std::size_t>(corner[1]) * 3];
        const float* p2 = &points[static_cast<std::size_t>(corner[2]) * 3];
        const double ax = double(p1[0]) - p0[0], ay = double(p1[1]) - p0[1], az = double(p1[2]) - p0[2];
        const double bx = double(p2[0]) - p0[0], by = double(p2[1]) - p0[1], bz = double(p2[2]) - p0[2];
        const double nx = ay * bz - az * by;
        const double ny = az * bx - ax * bz;
        const double nz = ax * by - ay * bx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (isNearlyZero(length)) continue;
        const auto ux = static_cast<float>(nx / length), uy = static_cast<float>(ny / length),
                   uz = static_cast<float>(nz / length);
        for (int k = 0; k < 3; ++k) {
            float* sum = &normals[static_cast<std::size_t>(corner[k]) * 3];
            sum[0] += ux;
            sum[1] += uy;
            sum[2] += uz;
        }
    }
    for (std::size_t i = 0; i < normals.size(); i += 3) {
        const double x = normals[i], y = normals[i + 1], z = normals[i + 2];
        const double length = std::sqrt(x * x + y * y + z * z);
        if (isNearlyZero(length)) continue;
        normals[i] = static_cast<float>(x / length);
        normals[i + 1] = static_cast<float>(y / length);
        normals[i + 2] = static_cast<float>(z / length);
    }
}
