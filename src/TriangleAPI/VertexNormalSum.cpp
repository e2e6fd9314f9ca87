/*
 * Turns the sums that addTriangle gathers into unit normals, in slot order or moved to point
 * order. Both forms of finish move the list out of the object, so finish is the last call on it.
 */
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
        // A sum this short, such as the 0, 0, 0 of an unused point, has no direction to divide out
        // and stays as it is.
        if (std::fabs(length) <= epsilon) continue;
        sums[i] = static_cast<float>(x / length);
        sums[i + 1] = static_cast<float>(y / length);
        sums[i + 2] = static_cast<float>(z / length);
    }
    return std::move(sums);
}

std::vector<float> VertexNormalSum::finish(const std::vector<int>& pointOfSlot) && {
    std::vector<float> normals = std::move(*this).finish();
    // The normals move to their points in place, cycle by cycle of the
    // permutation, so no second list of this size is needed.
    struct Normal {
        float x, y, z;
    };
    std::vector<bool> placed(pointOfSlot.size(), false);
    for (std::size_t start = 0; start < pointOfSlot.size(); ++start) {
        if (placed[start]) continue;
        Normal carried{normals[start * 3], normals[start * 3 + 1], normals[start * 3 + 2]};
        std::size_t slot = start;
        // With pointOfSlot {2, 0, 1}, normal 0 goes to 2, the displaced 2 to 1 and the displaced 1
        // to 0, back at start. A list that is no permutation might never return there.
        do {
            placed[slot] = true;
            slot = static_cast<std::size_t>(pointOfSlot[slot]);
            float* target = &normals[slot * 3];
            const Normal displaced{target[0], target[1], target[2]};
            target[0] = carried.x;
            target[1] = carried.y;
            target[2] = carried.z;
            carried = displaced;
        } while (slot != start);
    }
    return normals;
}
