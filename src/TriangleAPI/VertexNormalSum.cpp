#include "TriangleAPI/VertexNormalSum.h"

#include "TriangleAPI/HugePages.h"

#include <utility>

VertexNormalSum::VertexNormalSum(std::size_t pointCount) {
    reserveInHugePages(sums, pointCount * 3);
    sums.assign(pointCount * 3, 0.0f);
}

std::vector<float> VertexNormalSum::finish() && {
    for (std::size_t i = 0; i < sums.size(); i += 3) {
        const double x = sums[i], y = sums[i + 1], z = sums[i + 2];
        const double length = std::sqrt(x * x + y * y + z * z);
        if (std::fabs(length) <= epsilon) continue;
        sums[i] = static_cast<float>(x / length);
        sums[i + 1] = static_cast<float>(y / length);
        sums[i + 2] = static_cast<float>(z / length);
    }
    return std::move(sums);
}
