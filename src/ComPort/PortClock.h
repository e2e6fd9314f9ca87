#pragma once
// Ports and instruments time their periods on the program's millisecond clock
// (the same clock their reading ages use), so a test that takes the clock over
// drives both.
#include "Utility/ZelvoTimer.h"

// A counter without a frequency: a ZelvoTimer built on it runs on clockMs().
const PerformanceCounter& millisecondClockCounter();
