#pragma once
// The unit normals of a mesh's points, summed triangle by triangle: every
// triangle adds its unit normal to its three corners, and finish makes the sums
// unit length. Degenerate triangles add nothing, so a point that only they (or
// none) use keeps a zero normal. Float sums depend on their order: whoever sums
// the same triangles in the same order gets the same bits. The sums are kept in
// slots, one a point, which finish puts in point order.
#include "Utility/NumericHelpers.h"

#include <cmath>
#include <cstddef>
#include <vector>

class VertexNormalSum {
public:
    explicit VertexNormalSum(std::size_t pointCount);

    // The slots of corners a, b, c (counter-clockwise) at pa, pb, pc (x, y, z each).
    void addTriangle(int a, int b, int c, const float* pa, const float* pb, const float* pc) {
        const double ax = double(pb[0]) - pa[0], ay = double(pb[1]) - pa[1], az = double(pb[2]) - pa[2];
        const double bx = double(pc[0]) - pa[0], by = double(pc[1]) - pa[1], bz = double(pc[2]) - pa[2];
        const double nx = ay * bz - az * by;
        const double ny = az * bx - ax * bz;
        const double nz = ax * by - ay * bx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (std::fabs(length) <= epsilon) return;
        const auto ux = static_cast<float>(nx / length), uy = static_cast<float>(ny / length),
                   uz = static_cast<float>(nz / length);
        for (const int corner : {a, b, c}) {
            float* sum = &sums[static_cast<std::size_t>(corner) * 3];
            sum[0] += ux;
            sum[1] += uy;
            sum[2] += uz;
        }
    }

    // Asks for a slot's sum to be brought into the cache for an addTriangle soon.
    void prefetch(int slot) const { __builtin_prefetch(&sums[static_cast<std::size_t>(slot) * 3], 1); }

    // The normals, three floats a point: slot s holds point s.
    std::vector<float> finish() &&;
    // The same, with slot s holding point pointOfSlot[s] (a permutation of the points).
    std::vector<float> finish(const std::vector<int>& pointOfSlot) &&;

private:
    const double epsilon = machineEpsilon();
    std::vector<float> sums;
};
