/*
 * Compares a stopwatch with a stored due time, which each due step moves on.
 */
#include "Utility/StepCadence.h"

StepCadence::StepCadence(double periodSeconds, const PerformanceCounter& counter)
    : stopwatch(counter), period(periodSeconds), next(periodSeconds) {}

bool StepCadence::due() {
    const double now = stopwatch.elapsedSeconds();
    if (now < next) return false;
    next += period;
    // With period 10 and a first step at 25, 20 is already past, so 35 comes next.
    if (next <= now) next = now + period;
    return true;
}
