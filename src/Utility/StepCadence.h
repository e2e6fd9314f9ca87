#pragma once
// Work due every so many seconds, asked about by a step that comes whenever it
// comes (the heartbeat's every 100 to 333 ms): it is due once at the first step
// at or past each multiple of the period, so over time it runs at the period's
// own rate, not at the rate of the steps that happen to pass it. A step that
// comes more than a period late does not make up for the ones missed.
#include "Utility/ZelvoTimer.h"

class StepCadence {
public:
    explicit StepCadence(double periodSeconds,
                         const PerformanceCounter& counter = PerformanceCounter::millisecondClock());

    // True when the work is due now; it is then not due again before the next
    // multiple of the period.
    bool due();

private:
    ZelvoTimer stopwatch;
    double period;
    double next;
};
