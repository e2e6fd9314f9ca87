/*
 * Builds a mesh from flat lists that are moved into it, deriving the counts from the list lengths.
 * The constructor without normals delegates to the other one with an empty list, then sums the
 * normals from the stored points and triangles.
 */
#include "TriangleAPI/TriangleMesh.h"

#include "TriangleAPI/VertexNormalSum.h"

#include <utility>

namespace {

// Corner indices are not checked: each must be below points.size() / 3.
VertexNormalSum sumNormals(const std::vector<float>& points, const std::vector<int>& triangles) {
    VertexNormalSum normals(points.size() / 3);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int* corner = &triangles[t];
        normals.addTriangle(corner[0], corner[1], corner[2], &points[static_cast<std::size_t>(corner[0]) * 3],
                            &points[static_cast<std::size_t>(corner[1]) * 3],
                            &points[static_cast<std::size_t>(corner[2]) * 3]);
    }
    return normals;
}

} // namespace

TriangleMesh::TriangleMesh(std::vector<float> pointList, std::vector<int> edgeList, std::vector<int> segmentList,
                           std::vector<int> triangleList)
    : TriangleMesh(std::move(pointList), {}, std::move(edgeList), std::move(segmentList), std::move(triangleList)) {
    // Reads the members, since the parameters have already been moved from.
    normals = sumNormals(points, triangles).finish();
}

// Each count is declared before its list, so it reads the parameter's size before the move empties
// it.
TriangleMesh::TriangleMesh(std::vector<float> pointList, std::vector<float> normalList, std::vector<int> edgeList,
                           std::vector<int> segmentList, std::vector<int> triangleList)
    : numberOfPoints(static_cast<int>(pointList.size() / 3)),
      points(std::move(pointList)),
      normals(std::move(normalList)),
      numberOfEdges(static_cast<int>(edgeList.size() / 2)),
      edges(std::move(edgeList)),
      numberOfSegments(static_cast<int>(segmentList.size() / 2)),
      segments(std::move(segmentList)),
      numberOfTriangles(static_cast<int>(triangleList.size() / 3)),
      triangles(std::move(triangleList)) {}

void TriangleMesh::clear() { *this = TriangleMesh(); }
