/*
 * Passes on PerformanceCounter's own millisecond clock by reference, without making a copy.
 */
#include "ComPort/PortClock.h"

const PerformanceCounter& millisecondClockCounter() { return PerformanceCounter::millisecondClock(); }
