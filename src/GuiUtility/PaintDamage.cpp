#include "GuiUtility/PaintDamage.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace {

std::uint64_t keyOf(const PaintMark& mark) {
    const QRect& b = mark.box;
    std::uint64_t k = mark.hash;
    for (const int v : {b.x(), b.y(), b.width(), b.height()})
        k = (k ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))) * 0x100000001b3ULL;
    return k;
}

} // namespace

std::vector<QRect> changedBoxes(const std::vector<PaintMark>& before, const std::vector<PaintMark>& after) {
    // The calls of the first run by what they drew, in the order they came.
    struct Equals {
        std::vector<std::size_t> at;
        std::size_t next = 0;
    };
    std::unordered_map<std::uint64_t, Equals> earlier;
    earlier.reserve(before.size());
    for (std::size_t i = 0; i < before.size(); ++i) earlier[keyOf(before[i])].at.push_back(i);

    std::vector<QRect> changed;
    std::vector<bool> matched(before.size(), false);
    // The latest place in the first run of a call met so far in the second.
    std::size_t latest = 0;
    bool any = false;
    for (const PaintMark& mark : after) {
        const auto found = earlier.find(keyOf(mark));
        if (found == earlier.end() || found->second.next >= found->second.at.size()) {
            changed.push_back(mark.box);
            continue;
        }
        const std::size_t was = found->second.at[found->second.next++];
        matched[was] = true;
        if (any && was < latest) {
            // Drawn after a call it came before: where the two overlap, the
            // other one now lies underneath.
            changed.push_back(mark.box);
            continue;
        }
        latest = was;
        any = true;
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!matched[i]) changed.push_back(before[i].box);
    return changed;
}

std::vector<QRect> mergeBoxes(std::vector<QRect> boxes, int gap) {
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const QRect& r) { return r.isEmpty(); }), boxes.end());
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const QRect reach = boxes[i].adjusted(-gap, -gap, gap, gap);
            for (std::size_t j = i + 1; j < boxes.size();) {
                if (reach.intersects(boxes[j])) {
                    boxes[i] |= boxes[j];
                    boxes[j] = boxes.back();
                    boxes.pop_back();
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
    return boxes;
}
