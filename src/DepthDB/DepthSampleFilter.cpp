/*
 * Decides whether a measured depth is plausible, first against fixed limits and then against the
 * oldest sample still held. Samples enter the ring at the front with their time and leave at the
 * back. Settings are fetched on each call, so changes take effect at once.
 */
#include "DepthDB/DepthSampleFilter.h"

#include "DepthDB/DepthDB.h"
#include "Utility/NumericHelpers.h"

#include <cmath>
#include <tuple>
#include <utility>

namespace {

TimeStamp stampOf(const JulianDate& moment) { return TimeStamp(moment); }

} // namespace

DepthSample::DepthSample(double d) : depth(d), time() {}
DepthSample::DepthSample(double d, const TimeStamp& t) : depth(d), time(t) {}

bool isLaterThan(const TimeStamp& a, const TimeStamp& b) {
    // The fields compare from year down to second; equal times do not count as later.
    return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second) >
           std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second);
}

DepthSampleFilter::DepthSampleFilter() {
    DepthDB::getInstance();
    applyCapacitySetting();
}

DepthSampleFilter::~DepthSampleFilter() = default;

JulianDate DepthSampleFilter::now() const { return JulianDate(); }

void DepthSampleFilter::applyCapacitySetting() {
    const int setting = DepthDB::getDepthErrorFilterSamples();
    const unsigned int wanted = setting > 0 ? static_cast<unsigned int>(setting) : 1u;
    if (wanted == capacity) return;
    while (ring.size() > wanted) ring.pop_back();
    capacity = wanted;
}

// Leaves at most capacity - 1 samples: with capacity 3, two remain for the next call.
void DepthSampleFilter::trimToBelowCapacity() {
    while (!ring.empty() && ring.size() >= capacity) ring.pop_back();
}

bool DepthSampleFilter::accept(const double& depth) {
    if (DepthDB::getDepthLimitFilterActive()) {
        double lower = DepthDB::getDepthLimitFilterMin();
        double upper = DepthDB::getDepthLimitFilterMax();
        // Limits entered the wrong way round still work: 50 and 2 mean 2 to 50, both ends
        // included.
        if (lower > upper) std::swap(lower, upper);
        if (depth < lower || depth > upper) return false;
    }

    applyCapacitySetting();

    const JulianDate current = now();
    if (DepthDB::getDepthErrorFilterActive()) {
        if (DepthDB::getDepthErrorFilterIntervalActive()) {
            const double interval = DepthDB::getDepthErrorFilterInterval();
            // The interval is in seconds and Julian days are days, hence the division by 86400.
            const TimeStamp threshold = stampOf(JulianDate(current.getJulianDay() - interval * (1.0 / 86400.0)));
            while (!ring.empty() && !isLaterThan(ring.back().time, threshold)) ring.pop_back();
        }
        if (!ring.empty()) {
            const double reference = ring.back().depth;
            if (!isNearlyZero(reference)) {
                // A reference of 10 and a depth of 12.5 deviate by 25 percent.
                const double deviation = std::fabs((depth - reference) / reference * 100.0);
                if (deviation > DepthDB::getDepthErrorFilterPercentage()) {
                    // Rejected depths are stored too, so a lasting change becomes the reference.
                    // With capacity 3, after 10, 10 a jump to 50 is refused twice and then
                    // accepted.
                    ring.emplace_front(depth, stampOf(current));
                    trimToBelowCapacity();
                    return false;
                }
            }
        }
    }

    ring.emplace_front(depth, stampOf(current));
    trimToBelowCapacity();
    return true;
}
