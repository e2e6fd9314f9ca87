#pragma once
// A value with the moment it was stored on the program's millisecond clock.
#include "platform/Clock.h"

template <class T>
struct StampedValue {
    // Clock reading (ms since program start) when the value was stored.
    long stamp = 0;
    bool valid = false;
    T value{};

    // Stores the value, stamps it now and marks it valid.
    void set(const T& v) {
        value = v;
        stamp = zelvo::platform::clockMs();
        valid = true;
    }
    // Seconds since the value was stored.
    double ageSeconds() const { return static_cast<double>(zelvo::platform::clockMs() - stamp) * 0.001; }
};
