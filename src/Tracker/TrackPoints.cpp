#include "Tracker/TrackPoints.h"

#include <algorithm>
#include <limits>

std::int32_t TrackPoint::unitsOf(double degrees) {
    if (!std::isfinite(degrees)) return kNowhere;
    const double units = std::round(degrees * kUnitsPerDegree);
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(units, -kHighest, kHighest));
}

void TrackPoints::clear() {
    blocks.clear();
    blocks.shrink_to_fit();
    count = 0;
}

void TrackPoints::append(double latitude, double longitude, float value) {
    const Place at = placeOf(count);
    if (at.block == blocks.size()) blocks.push_back(std::make_shared_for_overwrite<TrackPoint[]>(capacityOf(at.block)));
    blocks[at.block][at.offset] = TrackPoint{TrackPoint::unitsOf(latitude), TrackPoint::unitsOf(longitude), value};
    ++count;
}

TrackPoints::View TrackPoints::view() const {
    View copy;
    copy.blocks.assign(blocks.begin(), blocks.end());
    copy.count = count;
    return copy;
}

std::size_t TrackPoints::heldBytes() const {
    std::size_t bytes = blocks.capacity() * sizeof(blocks.front());
    for (std::size_t block = 0; block < blocks.size(); ++block) bytes += capacityOf(block) * sizeof(TrackPoint);
    return bytes;
}
