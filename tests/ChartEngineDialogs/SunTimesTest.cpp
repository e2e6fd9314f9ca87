/*
 * Compares computed sun times with an almanac table and checks the day, twilight and night bands
 * derived from them. Times are decimal hours, and -1 stands for an event that does not happen on
 * that day. The zone counts against UT: zone -2 is UT + 2. The cases cover middle and high
 * latitudes, polar days and nights, bands cut at midnight by the zone, and places where the UT day
 * begins in daylight.
 */
#include "ChartEngineDialogs/SunTimes.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// One row of the table: place, date and four times in decimal hours of UT, in the order in which
// the test lines up the computed ones.
struct AlmanacDay {
    double latitude = 0.0, longitude = 0.0;
    int year = 0, month = 0, day = 0;
    double times[4] = {-1, -1, -1, -1};  // twilight start, sunrise, sunset, twilight end; -1: none
};

// tests/fixtures/sun_times/almanac.csv, made by make_almanac.py beside it.
std::vector<AlmanacDay> readAlmanac() {
    // A file that cannot be opened gives an empty list and no error here; the minimum number of
    // days in the test catches it.
    std::ifstream in(zelvo::test::fixture("sun_times/almanac.csv"));
    std::vector<AlmanacDay> days;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        std::string field;
        std::vector<std::string> parts;
        while (std::getline(fields, field, ',')) parts.push_back(field);
        // Rows without exactly nine fields are skipped silently. A last field left empty is not
        // delivered by getline, so an absent twilight end has to be written as "-".
        if (parts.size() != 9) continue;
        AlmanacDay d;
        d.latitude = std::stod(parts[0]);
        d.longitude = std::stod(parts[1]);
        d.year = std::stoi(parts[2]);
        d.month = std::stoi(parts[3]);
        d.day = std::stoi(parts[4]);
        // Fields 5 to 8 hold the times; "-" becomes -1, the same mark that computeSunTimes uses.
        for (int i = 0; i < 4; ++i) d.times[i] = parts[5 + i] == "-" ? -1.0 : std::stod(parts[5 + i]);
        days.push_back(d);
    }
    return days;
}

std::vector<SunPeriod> periodsOf(const SunTimes& t) { return t.periods; }

} // namespace

TEST(SunTimesTest, AgreesWithTheAlmanacWithinTwoMinutesAtMidLatitudes) {
    const std::vector<AlmanacDay> days = readAlmanac();
    ASSERT_GE(days.size(), 10u);
    int compared = 0;
    for (const AlmanacDay& d : days) {
        const SunTimes t = computeSunTimes(d.year, d.month, d.day, 0, d.latitude, d.longitude);
        const double computed[4] = {t.twilightStart, t.sunrise, t.sunset, t.twilightEnd};
        for (int i = 0; i < 4; ++i) {
            const std::string where = std::to_string(d.latitude) + " " + std::to_string(d.month) + "/" +
                                      std::to_string(d.day) + " time " + std::to_string(i);
            // The mark is assigned and not calculated, so it can be compared exactly.
            if (d.times[i] < 0.0) {
                EXPECT_EQ(computed[i], -1.0) << where << ": the almanac has no such time";
            } else if (std::fabs(d.latitude) <= 60.0) {
                // Two minutes are 2 / 60 = 0.033 h.
                EXPECT_NEAR(computed[i], d.times[i], 2.0 / 60.0) << where;
                ++compared;
            } else {
                // Beyond 60 degrees the sun crosses the horizon at a flat angle, where a small
                // error in its height shifts the time much more, hence ten minutes.
                EXPECT_NEAR(computed[i], d.times[i], 10.0 / 60.0) << where << " (high latitude)";
            }
        }
    }
    // Guards against a table that leaves little to compare: 30 times need at least eight days of
    // four times.
    EXPECT_GE(compared, 30);
}

TEST(SunTimesTest, PolarDayNightAndTwilightDaysAreOneBand) {
    const struct {
        double latitude;
        int month;
        std::vector<SunPeriod> expected;
        bool twilightTimes;
    } cases[] = {
        {70.0, 6, {{SunPeriod::Day, 0, 24}}, false},
        {80.0, 12, {{SunPeriod::Night, 0, 24}}, false},
        {-80.0, 6, {{SunPeriod::Night, 0, 24}}, false},
        {-70.0, 12, {{SunPeriod::Day, 0, 24}}, false},
    };
    for (const auto& c : cases) {
        const SunTimes t = computeSunTimes(2023, c.month, 21, 0, c.latitude, 15.0);
        EXPECT_EQ(t.sunrise, -1.0);
        EXPECT_EQ(t.sunset, -1.0);
        EXPECT_EQ(periodsOf(t), c.expected) << c.latitude;
    }
    // Polar night with civil twilight at noon: night, twilight, night.
    const SunTimes winter = computeSunTimes(2023, 12, 21, 0, 70.0, 20.0);
    ASSERT_EQ(winter.periods.size(), 3u);
    EXPECT_EQ(winter.periods[0].kind, SunPeriod::Night);
    EXPECT_EQ(winter.periods[1].kind, SunPeriod::Twilight);
    // The band's ends are the reported times themselves, so they must match without a tolerance.
    EXPECT_DOUBLE_EQ(winter.periods[1].from, winter.twilightStart);
    EXPECT_DOUBLE_EQ(winter.periods[1].to, winter.twilightEnd);
    EXPECT_EQ(winter.periods[2].kind, SunPeriod::Night);
    // A light summer night: no twilight times, twilight round sunset and sunrise.
    const SunTimes light = computeSunTimes(2023, 6, 21, 0, 62.0, 5.0);
    EXPECT_EQ(light.twilightStart, -1.0);
    ASSERT_EQ(light.periods.size(), 3u);
    EXPECT_EQ(light.periods[0], (SunPeriod{SunPeriod::Twilight, 0.0, light.sunrise}));
    EXPECT_EQ(light.periods[1], (SunPeriod{SunPeriod::Day, light.sunrise, light.sunset}));
    EXPECT_EQ(light.periods[2], (SunPeriod{SunPeriod::Twilight, light.sunset, 24.0}));
}

TEST(SunTimesTest, TheZoneMovesBandsAndCutsThoseThatCrossMidnight) {
    // 55.5 N 8.5 E in winter: night 0..7.1, ..., night 15.7..24 (UT).
    const SunTimes ut = computeSunTimes(2023, 12, 21, 0, 55.5, 8.5);
    ASSERT_EQ(ut.periods.size(), 5u);
    // nightEnd is the hour at which the evening night begins, about 15.7, and nightStart the hour
    // at which the morning night ends, about 7.1.
    const double nightEnd = ut.periods.back().from;
    const double nightStart = ut.periods.front().to;

    // Zone -2 (UT + 2): the evening night band reaches past midnight and is cut.
    const SunTimes east = computeSunTimes(2023, 12, 21, -2, 55.5, 8.5);
    // Five bands become six. The evening night 15.7..24 moves to 17.7..26 and is cut into 0..2 and
    // 17.7..24. Both parts stay at the old band's place, the one from midnight first, so the list
    // is not sorted by hour.
    ASSERT_EQ(east.periods.size(), 6u);
    EXPECT_EQ(east.periods[0].kind, SunPeriod::Night);
    EXPECT_DOUBLE_EQ(east.periods[0].from, 2.0);
    EXPECT_NEAR(east.periods[0].to, nightStart + 2.0, 1e-9);
    EXPECT_EQ(east.periods[4], (SunPeriod{SunPeriod::Night, 0.0, 2.0}));
    EXPECT_NEAR(east.periods[5].from, nightEnd + 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(east.periods[5].to, 24.0);
    EXPECT_NEAR(east.sunrise, ut.sunrise + 2.0, 1e-9);

    // Zone 1 (UT - 1): the morning night band is cut.
    const SunTimes west = computeSunTimes(2023, 12, 21, 1, 55.5, 8.5);
    ASSERT_EQ(west.periods.size(), 6u);
    // The morning night 0..7.1 moves to -1..6.1. The part before midnight comes back as 23..24 and
    // stands second.
    EXPECT_EQ(west.periods[0], (SunPeriod{SunPeriod::Night, 0.0, nightStart - 1.0}));
    EXPECT_EQ(west.periods[1], (SunPeriod{SunPeriod::Night, 23.0, 24.0}));
    EXPECT_NEAR(west.sunset, ut.sunset - 1.0, 1e-9);
}

TEST(SunTimesTest, AMissingTimeStaysMissingThroughTheZone) {
    // Moving the mark along with the zone would turn -1 into 1.0, which looks like a real 01:00.
    const SunTimes polar = computeSunTimes(2023, 6, 21, -2, 78.0, 15.0);
    EXPECT_EQ(polar.sunrise, -1.0);
    EXPECT_EQ(polar.sunset, -1.0);
    EXPECT_EQ(polar.twilightStart, -1.0);
    EXPECT_EQ(polar.twilightEnd, -1.0);
}

TEST(SunTimesTest, DaysWhoseEventsWrapRoundMidnightStillGetTheirBands) {
    // 35 S 150 E: in UT the sun rises in the evening and sets the next morning.
    const SunTimes t = computeSunTimes(2023, 6, 21, 0, -35.0, 150.0);
    // The length of the day below is worked out for this order of events, so it is checked first.
    ASSERT_GT(t.sunrise, t.sunset);
    double day = 0.0;
    double night = 0.0;
    double previousTo = 0.0;
    for (const SunPeriod& p : t.periods) {
        // Starting from 0, each band must begin where the one before ended. With the last end at
        // 24, this leaves neither a gap nor an overlap.
        EXPECT_NEAR(p.from, previousTo, 1e-9) << "the bands follow each other";
        EXPECT_LE(p.from, p.to);
        previousTo = p.to;
        if (p.kind == SunPeriod::Day) day += p.to - p.from;
        if (p.kind == SunPeriod::Night) night += p.to - p.from;
    }
    EXPECT_DOUBLE_EQ(previousTo, 24.0);
    // Daylight comes in two pieces, 0..sunset and sunrise..24. With sunrise near 21 and sunset
    // near 6.8 that is 3 + 6.8 = 9.8 hours.
    EXPECT_NEAR(day, 24.0 - t.sunrise + t.sunset, 1e-9) << "a winter day of about 9.8 hours";
    // The other 14.2 hours or so are shared by the night and two short twilights.
    EXPECT_GT(night, 12.0);
}
