/*
 * Keeps two successive fixes and interpolates the position for a moment between them; a refusal or
 * a gap of maxGapMs breaks the pair.
 */
#include "Vessel/FixTrail.h"

void FixTrail::accepted(const GeoPos& fix, long clockMs) {
    // Worked out first, since holdsLatest reads values overwritten below.
    const bool continues = holdsLatest() && clockMs - latest->clockMs < maxGapMs;
    previous = continues ? latest : std::nullopt;
    latest = Fix{fix, clockMs};
    refusedSinceLatest = false;
}

void FixTrail::forget() {
    latest.reset();
    previous.reset();
    refusedSinceLatest = false;
}

std::optional<GeoPos> FixTrail::positionAt(long clockMs) const {
    if (!previous || !latest || clockMs < previous->clockMs || clockMs > latest->clockMs) return std::nullopt;
    const long span = latest->clockMs - previous->clockMs;
    // Two fixes read in one go: the later one stands for both.
    if (span <= 0) return latest->position;
    double course = 0.0;
    double distance = 0.0;
    previous->position.greatCircleCourseDistanceTo(latest->position, course, distance);
    // Fixes at 1000 and 3000 ms give a share of 0.25 for the moment 1500 ms.
    const double share = static_cast<double>(clockMs - previous->clockMs) / static_cast<double>(span);
    return previous->position.greatCircleDestination(course, distance * share);
}
