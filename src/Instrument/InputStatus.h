#pragma once
// An instrument's rating of one of its values by the age of its last arrival.
#include "platform/Clock.h"

enum InputStatus : int {
    InputStatusNone = 0, // no input: the value is at least noneAge old, or never came
    InputStatusOld = 1,  // at least oldAge old
    InputStatusOk = 2,
};

// Ages are seconds on the program's millisecond clock since the stamp.
inline InputStatus rateInputAge(long stampMs, double noneAgeSeconds, double oldAgeSeconds) {
    const double age = static_cast<double>(zelvo::platform::clockMs() - stampMs) * 0.001;
    if (age >= noneAgeSeconds) return InputStatusNone;
    if (age >= oldAgeSeconds) return InputStatusOld;
    return InputStatusOk;
}
