#pragma once
// A position with the program clock's reading of its arrival and a valid flag.
// Whoever clears the flag does so directly.
#include "Vector2D/GeoPos.h"
#include "platform/Clock.h"

struct TimedGeoPos {
    long tick = 0;
    bool valid = false;
    GeoPos pos;

    // Copies the position, stamps it and marks it valid.
    void set(const GeoPos& position) {
        pos = position;
        tick = zelvo::platform::clockMs();
        valid = true;
    }
};
