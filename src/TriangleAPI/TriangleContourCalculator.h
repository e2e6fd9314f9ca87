#pragma once
// Contour lines of a triangle mesh. For each triangle, addTriangle hands the
// points of the triangle's boundary to the bands between neighbouring levels:
// every corner to the band (or bands) its height lies in, and every point where
// an edge crosses a level to the two bands that meet there. Consecutive band
// points that both lie on a level are a piece of that level's contour line.
#include "TriangleAPI/Point3D.h"

#include <memory>
#include <vector>

class TriangleMesh;

struct ContourSegment {
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
};

class TriangleContourCalculator {
public:
    using Band = std::vector<Point3D>;

    class TriangleContourCalculationResult {
    public:
        // n empty bands, no segments, n levels of 0 for the caller to fill (ascending).
        explicit TriangleContourCalculationResult(int levelCount);
        virtual ~TriangleContourCalculationResult() = default;

        int numberOfLevels = 0;
        // Band k lies between level k and level k + 1.
        std::vector<Band> bands;
        std::vector<ContourSegment> segments;
        std::vector<double> levels;
    };

    // Appends the boundary points of triangle A, B, C to the bands: the edges
    // A to B, B to C and C to A, each with its first corner and then its level
    // crossings in the edge's direction.
    static void addTriangle(const Point3D& a, const Point3D& b, const Point3D& c, int levelCount,
                            const double* levels, std::vector<Band>& bands);
};

// The contour lines of the mesh at the levels (ascending heights, in the mesh's
// z): for every triangle whose corners are not all at one height, its bands are
// filled by addTriangle, and each band is walked as a ring; a pair of
// consecutive points whose heights equal each other and a level gives a segment
// from the first point to the second. Segments are in the mesh's x and y.
// Fewer than one level gives a result without segments.
std::unique_ptr<TriangleContourCalculator::TriangleContourCalculationResult>
traceContours(const TriangleMesh& mesh, const std::vector<double>& levels);
