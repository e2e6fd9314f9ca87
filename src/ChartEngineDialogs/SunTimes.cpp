#include "ChartEngineDialogs/SunTimes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const double pi = std::acos(-1.0);
const double rads = pi / 180.0;
const double degs = 180.0 / pi;

// An angle in radians brought into 0..2 pi.
double range(double a) {
    double b = a - 2.0 * pi * std::trunc(a / (2.0 * pi));
    if (b < 0.0) b += 2.0 * pi;
    return b;
}

double intoDay(double hours) {
    double h = std::fmod(hours, 24.0);
    if (h < 0.0) h += 24.0;
    return h;
}

// The hour angle (radians) at which the sun's centre stands `depression`
// below the horizon: pi for a sun that never goes that low, 0 for one that
// never comes that high. The exact relation of the spherical triangle: the
// shortcut tan(latitude) x tan(declination + depression) is minutes off for
// the sunrise and a quarter of an hour off for civil twilight.
double hourAngle(double latitude, double declination, double depression) {
    const double phi = latitude * rads;
    double f = (std::sin(phi) * std::sin(declination) + std::sin(depression)) / (std::cos(phi) * std::cos(declination));
    if (!(f <= 0.99999)) f = 1.0;
    if (f < -0.99999) f = -1.0;
    return std::asin(f) + pi / 2.0;
}

// The bands of the day (UT hours) from the events that happen. The state at
// midnight is the state after the last event of the day, so a day whose
// events wrap round midnight (far from the zone's meridian) is cut as well as
// one whose events come in order.
std::vector<SunPeriod> dayBands(const SunTimes& t, double noonAltitude) {
    if (t.sunrise < 0.0) {
        if (noonAltitude >= 0.0) return {{SunPeriod::Day, 0.0, 24.0}};
        if (noonAltitude < -6.0) return {{SunPeriod::Night, 0.0, 24.0}};
        if (t.twilightStart < 0.0) return {{SunPeriod::Twilight, 0.0, 24.0}};
    }
    struct Event {
        double hour;
        int after;  // the kind that starts with the event
    };
    std::vector<Event> events;
    if (t.twilightStart >= 0.0) {
        events.push_back({t.twilightStart, SunPeriod::Twilight});
        events.push_back({t.twilightEnd, SunPeriod::Night});
    }
    if (t.sunrise >= 0.0) {
        events.push_back({t.sunrise, SunPeriod::Day});
        events.push_back({t.sunset, SunPeriod::Twilight});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.hour < b.hour; });
    std::vector<SunPeriod> bands;
    int kind = events.back().after;
    double from = 0.0;
    for (const Event& event : events) {
        bands.push_back({kind, from, event.hour});
        kind = event.after;
        from = event.hour;
    }
    bands.push_back({kind, from, 24.0});
    return bands;
}

} // namespace

double sunDayNumber(int year, int month, int day, double hour) {
    const long days = 367L * year + (275L * month) / 9 - (7L * (year + (month + 9) / 12)) / 4 + day;
    return static_cast<double>(days) - 730531.5 + hour / 24.0;
}

SunTimes computeSunTimes(int year, int month, int day, double zone, double latitude, double longitude) {
    const double d = sunDayNumber(year, month, day, 12.0);
    const double meanLongitude = range((280.461 + 0.9856474 * d) * rads);
    const double meanAnomaly = range((357.528 + 0.9856003 * d) * rads);
    const double lambda =
        range(meanLongitude + (1.915 * std::sin(meanAnomaly) + 0.02 * std::sin(2.0 * meanAnomaly)) * rads);
    const double obliquity = 23.439 * rads - 0.0000004 * rads * d;
    const double alpha = std::atan2(std::cos(obliquity) * std::sin(lambda), std::cos(lambda));
    const double delta = std::asin(std::sin(obliquity) * std::sin(lambda));
    double ll = meanLongitude - alpha;
    if (meanLongitude < pi) ll += 2.0 * pi;
    const double equation = 1440.0 * (1.0 - ll / (2.0 * pi));

    const double ha = hourAngle(latitude, delta, 0.8316666666666666652 * rads);
    const double hb = hourAngle(latitude, delta, 6.0 * rads);
    const double noon = 12.0 - longitude / 15.0 + equation / 60.0;
    SunTimes t;
    t.sunrise = noon - 12.0 * ha / pi;
    t.sunset = noon + 12.0 * ha / pi;
    const double twilight = 12.0 * (hb - ha) / pi;
    t.twilightStart = t.sunrise - twilight;
    t.twilightEnd = t.sunset + twilight;
    double noonAltitude = degs * delta + 90.0 - latitude;
    if (degs * delta > latitude) noonAltitude = 180.0 - noonAltitude;

    for (double* time : {&t.twilightStart, &t.sunrise, &t.sunset, &t.twilightEnd}) *time = intoDay(*time);
    constexpr double oneMinute = 1.0 / 60.0;
    if (std::fabs(t.sunrise - t.sunset) <= oneMinute) t.sunrise = t.sunset = -1.0;
    if (std::fabs(t.twilightStart - t.twilightEnd) <= oneMinute) t.twilightStart = t.twilightEnd = -1.0;

    // Into the zone. A band that crosses midnight there is cut in two.
    for (const SunPeriod& band : dayBands(t, noonAltitude)) {
        const double f = band.from - zone;
        const double to = band.to - zone;
        if (f < 0.0 && to >= 0.0) {
            t.periods.push_back({band.kind, 0.0, to});
            t.periods.push_back({band.kind, f + 24.0, 24.0});
        } else if (f <= 24.0 && to > 24.0) {
            t.periods.push_back({band.kind, 0.0, to - 24.0});
            t.periods.push_back({band.kind, f, 24.0});
        } else {
            // Wholly inside one day: moved by whole days into 0..24.
            const double days = std::floor(f / 24.0);
            t.periods.push_back({band.kind, f - 24.0 * days, to - 24.0 * days});
        }
    }
    // A time that does not happen stays missing.
    for (double* time : {&t.twilightStart, &t.sunrise, &t.sunset, &t.twilightEnd})
        if (*time >= 0.0) *time = intoDay(*time - zone);
    return t;
}
