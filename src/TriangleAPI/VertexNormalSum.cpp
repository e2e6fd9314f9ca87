#include "TriangleAPI/VertexNormalSum.h"

#include "TriangleAPI/HugePages.h"

#include <utility>

VertexNormalSum::VertexNormalSum(std::size_t pointCount) {
    reserveInHugePages(sums, pointCount * 3);
    sums.assign(pointCount * 3, 0.0f);
}

namespace {

// Scales the sum at `from` to unit length into `to` (the two may be one); a
// zero sum gives a zero normal.
void makeUnit(const float* from, float* to, double epsilon) {
    const double x = from[0], y = from[1], z = from[2];
    const double length = std::sqrt(x * x + y * y + z * z);
    if (std::fabs(length) <= epsilon) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        return;
    }
    to[0] = static_cast<float>(x / length);
    to[1] = static_cast<float>(y / length);
    to[2] = static_cast<float>(z / length);
}

} // namespace

std::vector<float> VertexNormalSum::finish() && {
    for (std::size_t i = 0; i < sums.size(); i += 3) makeUnit(&sums[i], &sums[i], epsilon);
    return std::move(sums);
}

std::vector<float> VertexNormalSum::finish(const std::vector<int>& pointOfSlot) && {
    std::vector<float> normals;
    reserveInHugePages(normals, sums.size());
    normals.resize(sums.size());
    for (std::size_t s = 0; s < pointOfSlot.size(); ++s)
        makeUnit(&sums[s * 3], &normals[static_cast<std::size_t>(pointOfSlot[s]) * 3], epsilon);
    return normals;
}
