#include "Utility/JulianDate.h"

#include "LocalTimeFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

using utilitytest::localTime;

namespace {

struct CalendarCase {
    int day, month, year;
    double dayCount;
    int weekday;
};

// Day counts change at midnight (the astronomical Julian day plus one half).
const CalendarCase kCalendarCases[] = {
    {1, 1, 2000, 2451545, 6},    // a Saturday
    {15, 10, 1582, 2299161, 5},  // first Gregorian day, a Friday
    {4, 10, 1582, 2299160, 4},   // last Julian day, a Thursday
    {29, 2, 2000, 2451604, 2},   // leap day of a century leap year, a Tuesday
    {1, 3, 1900, 2415080, 4},    // 1900 is no leap year: 28 Feb is the day before
    {28, 2, 1900, 2415079, 3},
    {31, 12, 1999, 2451544, 5},
    {1, 1, 1970, 2440588, 4},    // the Unix epoch, a Thursday
    {9, 3, 2026, 2461109, 1},    // a Monday
    {1, 1, 1, 1721424, 6},       // proleptic Julian calendar
};

TEST(JulianDate, CalendarToDayCount) {
    for (const auto& c : kCalendarCases) {
        JulianDate date(c.day, c.month, c.year);
        EXPECT_EQ(date.getJulianDay(), c.dayCount) << c.day << "." << c.month << "." << c.year;
        EXPECT_EQ(date.getWeekday(), c.weekday) << c.day << "." << c.month << "." << c.year;
        // The calendar side is what was given.
        EXPECT_EQ(date.getDay(), c.day);
        EXPECT_EQ(date.getMonth(), c.month);
        EXPECT_EQ(date.getYear(), c.year);
    }
}

TEST(JulianDate, DayCountToCalendarRoundTrips) {
    for (const auto& c : kCalendarCases) {
        JulianDate date(c.dayCount);
        EXPECT_EQ(date.getDay(), c.day) << c.dayCount;
        EXPECT_EQ(date.getMonth(), c.month) << c.dayCount;
        EXPECT_EQ(date.getYear(), c.year) << c.dayCount;
        EXPECT_EQ(date.getHour(), 0);
        EXPECT_EQ(date.getMinute(), 0);
        EXPECT_EQ(date.getSecond(), 0);
        EXPECT_EQ(date.getWeekday(), c.weekday) << c.dayCount;
    }
}

TEST(JulianDate, EveryDayOfSeveralYearsRoundTrips) {
    // Month and year edges, leap years and the century rule, day by day.
    JulianDate first(1, 1, 1896);
    JulianDate last(31, 12, 2104);
    const double start = first.getJulianDay();
    const double end = last.getJulianDay();
    int expectedWeekday = first.getWeekday();
    for (double count = start; count <= end; count += 1.0) {
        JulianDate fromCount(count);
        JulianDate back(fromCount.getDay(), fromCount.getMonth(), fromCount.getYear());
        ASSERT_EQ(back.getJulianDay(), count);
        ASSERT_EQ(fromCount.getWeekday(), expectedWeekday) << count;
        expectedWeekday = (expectedWeekday + 1) % 7;
    }
}

TEST(JulianDate, TimeOfDayFromFraction) {
    const struct {
        double dayCount;
        int day, month, year, hour, minute, second;
    } cases[] = {
        {2451545.75, 1, 1, 2000, 18, 0, 0},
        {2451545.5, 1, 1, 2000, 12, 0, 0},
        {2451545.0 + (13.0 * 3600 + 37 * 60 + 30.5) / 86400.0, 1, 1, 2000, 13, 37, 30},
        {2451544.9999999, 31, 12, 1999, 23, 59, 59},
    };
    for (const auto& c : cases) {
        JulianDate date(c.dayCount);
        EXPECT_EQ(date.getDay(), c.day) << c.dayCount;
        EXPECT_EQ(date.getMonth(), c.month);
        EXPECT_EQ(date.getYear(), c.year);
        EXPECT_EQ(date.getHour(), c.hour) << c.dayCount;
        EXPECT_EQ(date.getMinute(), c.minute) << c.dayCount;
        EXPECT_EQ(date.getSecond(), c.second) << c.dayCount;
    }
}

TEST(JulianDate, LocalTimeAddsTheFractionOfTheDay) {
    JulianDate noon(localTime(2000, 1, 1, 12, 0, 0));
    EXPECT_EQ(noon.getJulianDay(), 2451545.5);

    JulianDate evening(localTime(2024, 2, 29, 18, 30, 45));
    JulianDate midnight(29, 2, 2024);
    EXPECT_NEAR(evening.getJulianDay() - midnight.getJulianDay(), (18 * 3600 + 30 * 60 + 45) / 86400.0, 1e-9);
    // The calendar side comes back from the count, with the time of day.
    EXPECT_EQ(evening.getDay(), 29);
    EXPECT_EQ(evening.getMonth(), 2);
    EXPECT_EQ(evening.getYear(), 2024);
    EXPECT_EQ(evening.getHour(), 18);
    EXPECT_EQ(evening.getMinute(), 30);
    EXPECT_EQ(evening.getSecond(), 45);
}

TEST(JulianDate, EtaAcrossMidnightAndYearEnd) {
    // 31 Dec 2023, 22:15 plus 5.5 hours to go.
    JulianDate now(localTime(2023, 12, 31, 22, 15, 0));
    JulianDate eta(now.getJulianDay() + 5.5 / 24.0);
    EXPECT_EQ(eta.getDay(), 1);
    EXPECT_EQ(eta.getMonth(), 1);
    EXPECT_EQ(eta.getYear(), 2024);
    EXPECT_EQ(eta.getHour(), 3);
    EXPECT_EQ(eta.getMinute(), 45);
    EXPECT_EQ(eta.getSecond(), 0);
}

// A whole second of the day stored as a day count comes back as that second, never the
// one before it, over a whole day and on dates of several eras.
TEST(JulianDate, EveryWholeSecondOfADayComesBackAsItself) {
    for (const double midnight : {2451545.0, 2460658.0, 2415021.0}) {
        for (int s = 0; s < 86400; ++s) {
            const JulianDate date(midnight + s / 86400.0);
            ASSERT_EQ(date.getHour() * 3600 + date.getMinute() * 60 + date.getSecond(), s)
                << "second " << s << " after day " << midnight;
        }
    }
}

TEST(JulianDate, NowMatchesTheClock) {
    const std::time_t before = std::time(nullptr);
    JulianDate now;
    std::tm local{};
    localtime_r(&before, &local);
    JulianDate today(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    const double fraction = now.getJulianDay() - today.getJulianDay();
    // Tolerates a midnight passing between the two readings.
    EXPECT_GE(fraction, -1.0);
    EXPECT_LT(fraction, 1.0);
}

TEST(JulianDate, BrokenDayCountGivesNoGarbage) {
    JulianDate broken(std::nan(""));
    EXPECT_EQ(broken.getHour(), 0);
    EXPECT_EQ(broken.getMinute(), 0);
    EXPECT_EQ(broken.getSecond(), 0);
}

} // namespace
