#include "Tracker/TrackPoints.h"

#include <algorithm>
#include <limits>

std::int32_t TrackPoint::unitsOf(double degrees) {
    if (!std::isfinite(degrees)) return kNowhere;
    const double units = std::round(degrees * kUnitsPerDegree);
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(units, -kHighest, kHighest));
}

void TrackPoints::clear(bool carryValues) {
    positions.clear();
    positions.shrink_to_fit();
    values.clear();
    values.shrink_to_fit();
    withValues = carryValues;
    count = 0;
}

void TrackPoints::append(double latitude, double longitude, float value) {
    const Place at = placeOf(count);
    if (at.block == positions.size()) {
        positions.push_back(std::make_shared_for_overwrite<Position[]>(capacityOf(at.block)));
        if (withValues) values.push_back(std::make_shared_for_overwrite<qfloat16[]>(capacityOf(at.block)));
    }
    positions[at.block][at.offset] = Position{TrackPoint::unitsOf(latitude), TrackPoint::unitsOf(longitude)};
    if (withValues) values[at.block][at.offset] = qfloat16(value);
    ++count;
}

TrackPoints::View TrackPoints::view() const {
    View copy;
    copy.positions.assign(positions.begin(), positions.end());
    copy.values.assign(values.begin(), values.end());
    copy.count = count;
    return copy;
}

std::size_t TrackPoints::heldBytes() const {
    // A block's count of owners and its size take about two words beside it.
    constexpr std::size_t kBlockHead = 2 * sizeof(void*);
    std::size_t bytes = positions.capacity() * sizeof(positions.front()) + values.capacity() * sizeof(values.front()) +
                        (positions.size() + values.size()) * kBlockHead;
    for (std::size_t block = 0; block < positions.size(); ++block) bytes += capacityOf(block) * sizeof(Position);
    for (std::size_t block = 0; block < values.size(); ++block) bytes += capacityOf(block) * sizeof(qfloat16);
    return bytes;
}
