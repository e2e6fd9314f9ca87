/*
 * Writes each point to a slot no earlier point used, so views sharing the blocks stay unchanged
 * while the list grows or is cleared.
 */
#include "Tracker/TrackPoints.h"

#include <algorithm>
#include <limits>

std::int32_t TrackPoint::unitsOf(double degrees) {
    if (!std::isfinite(degrees)) return kNowhere;
    const double units = std::round(degrees * kUnitsPerDegree);
    // The lower bound is minus the highest value, so no finite coordinate becomes kNowhere; 180
    // degrees gives 1800000000, within range.
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(units, -kHighest, kHighest));
}

void TrackPoints::clear(bool carryValues) {
    // Views still holding these blocks keep them alive.
    blocks.clear();
    blocks.shrink_to_fit();
    withValues = carryValues;
    count = 0;
}

void TrackPoints::append(double latitude, double longitude, float value) {
    const Place at = placeOf(count);
    // Point 16 falls at offset 0 of block 1 while one block exists, so a block of 32 is added, 40
    // words with values. It starts uninitialised: only slots below count may be read.
    if (at.block == blocks.size())
        blocks.push_back(std::make_shared_for_overwrite<Word[]>(wordsOf(capacityOf(at.block), withValues)));
    Word* words = blocks[at.block].get();
    const Position position{TrackPoint::unitsOf(latitude), TrackPoint::unitsOf(longitude)};
    std::memcpy(words + at.offset, &position, sizeof position);
    if (withValues) {
        const qfloat16 half(value);
        std::memcpy(reinterpret_cast<std::byte*>(words + capacityOf(at.block)) + at.offset * sizeof half, &half,
                    sizeof half);
    }
    ++count;
}

TrackPoints::View TrackPoints::view() const {
    View copy;
    copy.blocks.assign(blocks.begin(), blocks.end());
    copy.withValues = withValues;
    copy.count = count;
    return copy;
}

std::size_t TrackPoints::heldBytes() const {
    // A block's owners' count, its size and the heap's head of it, as glibc's
    // heap measures them.
    constexpr std::size_t kBlockHead = 48;
    // Capacity, not size: spare pointer slots take memory too.
    std::size_t bytes = blocks.capacity() * sizeof(blocks.front());
    for (std::size_t block = 0; block < blocks.size(); ++block)
        bytes += wordsOf(capacityOf(block), withValues) * sizeof(Word) + kBlockHead;
    return bytes;
}
