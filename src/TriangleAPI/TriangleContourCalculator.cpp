/*
 * Cuts each mesh triangle at the given levels and collects the cuts as line segments.
 * traceContours passes over triangles that are flat or that no level reaches, has addTriangle fill
 * the bands edge by edge, then walks each band as a closed ring, looking for neighbours on a
 * level. The bands are scratch space shared by all triangles, so they are cleared before each one.
 * The binary searches need ascending levels.
 */
#include "TriangleAPI/TriangleContourCalculator.h"

#include "TriangleAPI/TriangleMesh.h"
#include "Utility/NumericHelpers.h"

#include <algorithm>

namespace {

using Band = TriangleContourCalculator::Band;

// A corner joins the first band whose interval holds its height, and once more
// the same band when it lies on the band's lower level, else the band above.
void addCorner(const Point3D& v, int levelCount, const double* levels, std::vector<Band>& bands) {
    for (int i = 0; i + 1 < levelCount; ++i) {
        // Both ends are closed and the first match wins. With levels 0, 10, 20 a corner at 10
        // matches i = 0 and joins bands 0 and 1, one at 0 joins band 0 twice, and one at 25 joins
        // none.
        if (levels[i] <= v.z && v.z <= levels[i + 1]) {
            bands[static_cast<std::size_t>(i)].push_back(v);
            bands[static_cast<std::size_t>(isNearlyEqual(v.z, levels[i]) ? i : i + 1)].push_back(v);
            return;
        }
    }
}

void addEdge(const Point3D& a, const Point3D& b, int levelCount, const double* levels, std::vector<Band>& bands) {
    // Only the first corner is added; b follows as the first corner of the next edge.
    addCorner(a, levelCount, levels, bands);
    const bool aIsLow = a.z <= b.z;
    const Point3D& low = aIsLow ? a : b;
    const Point3D& high = aIsLow ? b : a;
    const double rise = high.z - low.z;
    // A level edge crosses nothing, and rise is the divisor below.
    if (isNearlyZero(rise)) return;

    // Levels strictly between the two heights: [first, last].
    const double* end = levels + levelCount;
    // With levels 0, 10, 20, 30 and an edge from 5 to 20, first is 1 and last is 2 - 1 = 1: only
    // level 10 is crossed, as the corner at 20 is left to addCorner.
    const int first = static_cast<int>(std::upper_bound(levels, end, low.z) - levels);
    const int last = static_cast<int>(std::lower_bound(levels, end, high.z) - levels) - 1;
    if (first > last) return;

    // Crossings must follow the direction from a to b, because the bands are later read as rings;
    // a falling edge therefore runs from the highest level down.
    const int step = aIsLow ? 1 : -1;
    for (int k = aIsLow ? first : last; k >= first && k <= last; k += step) {
        const double t = (levels[k] - low.z) / rise;
        // The height is the level itself, not an interpolated value, so rounding cannot take the
        // point off its level.
        const Point3D crossing(low.x + t * (high.x - low.x), low.y + t * (high.y - low.y), levels[k]);
        // Level 0 has no band below it.
        if (k > 0) bands[static_cast<std::size_t>(k - 1)].push_back(crossing);
        bands[static_cast<std::size_t>(k)].push_back(crossing);
    }
}

// True when z lies within the machine epsilon of one of the levels.
bool isOnLevel(double z, const std::vector<double>& levels) {
    // Finds the lowest level not below z by more than epsilon; if that one is too high, so are all
    // after it.
    const auto it = std::lower_bound(levels.begin(), levels.end(), z - machineEpsilon());
    return it != levels.end() && *it <= z + machineEpsilon();
}

} // namespace

TriangleContourCalculator::TriangleContourCalculationResult::TriangleContourCalculationResult(int levelCount)
    : numberOfLevels(std::max(levelCount, 0)),
      bands(static_cast<std::size_t>(numberOfLevels)),
      levels(static_cast<std::size_t>(numberOfLevels), 0.0) {}

void TriangleContourCalculator::addTriangle(const Point3D& a, const Point3D& b, const Point3D& c, int levelCount,
                                            const double* levels, std::vector<Band>& bands) {
    addEdge(a, b, levelCount, levels, bands);
    addEdge(b, c, levelCount, levels, bands);
    addEdge(c, a, levelCount, levels, bands);
}

std::unique_ptr<TriangleContourCalculator::TriangleContourCalculationResult>
traceContours(const TriangleMesh& mesh, const std::vector<double>& levels) {
    const int levelCount = static_cast<int>(levels.size());
    auto result = std::make_unique<TriangleContourCalculator::TriangleContourCalculationResult>(levelCount);
    result->levels = levels;
    if (levelCount < 1) return result;

    const std::vector<float>& xyz = mesh.getPoints();
    const std::vector<int>& triangles = mesh.getTriangles();
    std::vector<Band>& bands = result->bands;
    const double eps = machineEpsilon();

    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        Point3D corner[3];
        for (int k = 0; k < 3; ++k) {
            const float* p = &xyz[static_cast<std::size_t>(triangles[t + static_cast<std::size_t>(k)]) * 3];
            corner[k] = Point3D(p[0], p[1], p[2]);
        }
        // A flat triangle lying on a level would otherwise give its whole outline as segments.
        if (corner[0].z == corner[1].z && corner[1].z == corner[2].z) continue;

        // Every point a band can receive lies within the corners' heights, so a
        // triangle that no level reaches gives no segment.
        const double low = std::min({corner[0].z, corner[1].z, corner[2].z});
        const double high = std::max({corner[0].z, corner[1].z, corner[2].z});
        // With levels 0, 10, 20 and corners from 12 to 18, the first candidate is 20, above the
        // top corner, so the triangle is skipped.
        const auto reached = std::lower_bound(levels.begin(), levels.end(), low - eps);
        if (reached == levels.end() || *reached > high + eps) continue;

        for (Band& band : bands) band.clear();
        TriangleContourCalculator::addTriangle(corner[0], corner[1], corner[2], levelCount, levels.data(), bands);
        for (const Band& band : bands) {
            const std::size_t m = band.size();
            // A single point would be paired with itself.
            if (m < 2) continue;
            for (std::size_t j = 0; j < m; ++j) {
                const Point3D& from = band[j];
                const Point3D& to = band[(j + 1) % m];
                if (isNearlyEqual(from.z, to.z) && isOnLevel(from.z, levels))
                    result->segments.push_back({static_cast<float>(from.x), static_cast<float>(from.y),
                                                static_cast<float>(to.x), static_cast<float>(to.y)});
            }
        }
    }
    for (Band& band : bands) band.clear();
    return result;
}
