#pragma once
// A triangulation of (x, y, z) points with its result kept until the next input.
// The mesh is computed on first demand: the getters triangulate when needed.
#include "TriangleAPI/Point3D.h"
#include "TriangleAPI/TriangleMesh.h"
#include "TriangleAPI/TriangulationData.h"

#include <vector>

class TriangleAPI {
public:
    TriangleAPI() = default;
    virtual ~TriangleAPI() = default;
    TriangleAPI(const TriangleAPI&) = delete;
    TriangleAPI& operator=(const TriangleAPI&) = delete;

    // Fills the data from its input points and marks it triangulated, except
    // with fewer than 3 points, when nothing changes and the next demand tries again.
    virtual void triangulate() = 0;

    // The next triangulation's input; the box describes these points until then.
    void setInputPoints(const std::vector<Point3D>& points);

    // Valid until the next setInputPoints or the end of this object.
    const TriangulationData& getTriangulationData();
    const TriangleMesh& getTriangleMesh();

    // As the box stands: the input points' range before a triangulation, the
    // mesh points' after it.
    double getMinZ() const { return triangulationData.minZ; }
    double getMaxZ() const { return triangulationData.maxZ; }

    bool isTriangulated() const { return triangulated; }

protected:
    bool triangulated = false;
    TriangulationData triangulationData;
};

// The Delaunay triangulation of the input points' x and y. The mesh keeps the
// input points in input order; an exact duplicate of an earlier point joins no
// triangle. Every finite edge is listed once, smaller index first, the convex
// hull is a counter-clockwise ring of segments, and fewer than 3 points or
// points all on one line give the empty mesh.
class Delaunay : public TriangleAPI {
public:
    void triangulate() override;
};
