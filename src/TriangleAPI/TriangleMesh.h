#pragma once
// The result of a triangulation as flat lists: the points (x, y, z as floats, in
// input order), one unit normal per point (zero for a point that no triangle
// uses), the edges and the convex-hull segments (two point indices each) and the
// triangles (three point indices each, counter-clockwise, zero-based).
#include <vector>

class TriangleMesh {
public:
    TriangleMesh() = default;
    // Takes the lists, sets the counts from their lengths and computes the normals.
    TriangleMesh(std::vector<float> points, std::vector<int> edges, std::vector<int> segments,
                 std::vector<int> triangles);
    // As above, with the normals given: a VertexNormalSum's over these triangles.
    TriangleMesh(std::vector<float> points, std::vector<float> normals, std::vector<int> edges,
                 std::vector<int> segments, std::vector<int> triangles);
    virtual ~TriangleMesh() = default;
    TriangleMesh(const TriangleMesh&) = default;
    TriangleMesh& operator=(const TriangleMesh&) = default;
    TriangleMesh(TriangleMesh&&) noexcept = default;
    TriangleMesh& operator=(TriangleMesh&&) noexcept = default;

    // All counts 0, all lists empty.
    void clear();

    int getNumberOfPoints() const { return numberOfPoints; }
    int getNumberOfEdges() const { return numberOfEdges; }
    int getNumberOfSegments() const { return numberOfSegments; }
    int getNumberOfTriangles() const { return numberOfTriangles; }

    const std::vector<float>& getPoints() const { return points; }
    const std::vector<float>& getNormals() const { return normals; }
    const std::vector<int>& getEdges() const { return edges; }
    const std::vector<int>& getSegments() const { return segments; }
    const std::vector<int>& getTriangles() const { return triangles; }
    // A copy of the triangles' point indices.
    std::vector<int> getTriangleIndices() const { return triangles; }

private:
    int numberOfPoints = 0;
    std::vector<float> points;
    std::vector<float> normals;
    int numberOfEdges = 0;
    std::vector<int> edges;
    int numberOfSegments = 0;
    std::vector<int> segments;
    int numberOfTriangles = 0;
    std::vector<int> triangles;
};
