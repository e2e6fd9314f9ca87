#pragma once
// Twilight, sunrise and sunset of a day at a place, from a published
// low-precision solar formula (good to a minute or two at mid latitudes), and
// the day cut into night, twilight and day bands for the tide curve.
#include <vector>

struct SunPeriod {
    enum Kind { Night = 0, Twilight = 1, Day = 2 };
    int kind = Night;
    double from = 0.0;  // hours
    double to = 0.0;
    bool operator==(const SunPeriod&) const = default;
};

// Hours 0..24 in the zone; -1 for a time that does not happen that day.
struct SunTimes {
    double twilightStart = -1.0;
    double sunrise = -1.0;
    double sunset = -1.0;
    double twilightEnd = -1.0;
    std::vector<SunPeriod> periods;
};

// The day number of the formula at the hour (UT).
double sunDayNumber(int year, int month, int day, double hour);
// The zone is subtracted from UT (zone -2 shows UT + 2 hours); latitude and
// longitude in degrees, north and east positive.
SunTimes computeSunTimes(int year, int month, int day, double zone, double latitude, double longitude);
