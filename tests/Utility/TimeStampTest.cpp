/*
 * Checks that a time stamp comes out with the same six fields however it is built (from a
 * broken-down local time, the current moment, a date or a Julian date) and that they survive a
 * binary file. fieldsOf reduces a stamp to an array of ints, so one comparison covers it whole.
 * The year counts from 1900 in a single byte, which gives the range 1900 to 2155. Tests that
 * depend on the current time read the clock before and after construction and accept any second in
 * between.
 */
#include "Utility/TimeStamp.h"

#include "LocalTimeFields.h"
#include "Utility/JulianDate.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <memory>

using utilitytest::localTime;

namespace {

using Bytes = std::array<int, 6>;

// Uses the same order as the file form, so the result can also be compared with raw bytes read
// back from disk.
Bytes fieldsOf(const TimeStamp& s) {
    return {s.hour, s.minute, s.second, s.day, s.month, s.year};
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

TEST(TimeStamp, FieldsAndTexts) {
    const struct {
        std::tm time;
        // The year here is the offset from 1900: 2008 gives 108 and 2155 gives 255, the largest
        // value one byte holds. A second of 60 is kept, not carried into the next minute.
        Bytes fields;
        const char* digits;
        // Day and month are not padded here, unlike in the digit text: 5 March 2010 is 5/3-2010
        // here but 20100305 there.
        const char* shown;
    } cases[] = {
        {localTime(2008, 3, 15, 14, 5, 9), {14, 5, 9, 15, 3, 108}, "20080315140509", "15/3-2008 14:05:09"},
        {localTime(2010, 3, 5, 8, 4, 9), {8, 4, 9, 5, 3, 110}, "20100305080409", "5/3-2010 08:04:09"},
        {localTime(1900, 1, 1, 0, 0, 0), {0, 0, 0, 1, 1, 0}, "19000101000000", "1/1-1900 00:00:00"},
        {localTime(2155, 12, 31, 23, 59, 60), {23, 59, 60, 31, 12, 255}, "21551231235960", "31/12-2155 23:59:60"},
    };
    for (const auto& c : cases) {
        const TimeStamp stamp(c.time);
        EXPECT_EQ(fieldsOf(stamp), c.fields) << c.digits;
        EXPECT_EQ(stamp.getDigitText(), c.digits);
        EXPECT_EQ(formatTimeStamp(stamp), c.shown);
    }
}

TEST(TimeStamp, DefaultIsTheLocalTimeNow) {
    const std::time_t before = std::time(nullptr);
    const TimeStamp stamp;
    const std::time_t after = std::time(nullptr);
    bool matched = false;
    // The clock may tick while the stamp is being built, so each second from before to after is
    // tried, both ends included.
    for (std::time_t t = before; t <= after; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        matched = matched || fieldsOf(stamp) == fieldsOf(TimeStamp(local));
    }
    EXPECT_TRUE(matched) << formatTimeStamp(stamp);
}

TEST(TimeStamp, DateConstructorLimitsMonthAndDay) {
    const struct {
        // The year is already an offset from 1900. Month and day are limited separately, so 13
        // becomes 12 and day 0 becomes 1, while the year wraps: 300 - 256 = 44.
        int year, month, day;
        int expectedYear, expectedMonth, expectedDay;
    } cases[] = {
        {108, 3, 15, 108, 3, 15}, {108, 13, 0, 108, 12, 1}, {108, 0, 45, 108, 1, 31},
        {108, 2, 31, 108, 2, 31}, // an impossible date is kept
        {300, 6, 1, 44, 6, 1},    // the year is one byte
    };
    for (const auto& c : cases) {
        const std::time_t before = std::time(nullptr);
        const TimeStamp stamp(c.year, c.month, c.day);
        const std::time_t after = std::time(nullptr);
        EXPECT_EQ(stamp.year, c.expectedYear);
        EXPECT_EQ(stamp.month, c.expectedMonth) << c.month;
        EXPECT_EQ(stamp.day, c.expectedDay) << c.day;
        // The time of day is the current one.
        bool matched = false;
        for (std::time_t t = before; t <= after; ++t) {
            std::tm local{};
            localtime_r(&t, &local);
            matched = matched || (stamp.hour == local.tm_hour && stamp.minute == local.tm_min && stamp.second == local.tm_sec);
        }
        EXPECT_TRUE(matched);
    }
}

TEST(TimeStamp, FromJulianDate) {
    const struct {
        // The whole part names the date and the fraction counts from midnight, not noon: .75 of a
        // day is 18:00. A time of 9.5 seconds gives second 9, as the fraction of a second is
        // dropped.
        double dayCount;
        Bytes fields;
    } cases[] = {
        {2451545.75, {18, 0, 0, 1, 1, 100}},
        {JulianDate(15, 3, 2008).getJulianDay() + (14 * 3600 + 5 * 60 + 9.5) / 86400.0, {14, 5, 9, 15, 3, 108}},
        {JulianDate(1, 1, 2156).getJulianDay(), {0, 0, 0, 1, 1, 0}},  // 2156 wraps to 1900
        {JulianDate(31, 12, 1899).getJulianDay(), {0, 0, 0, 31, 12, 255}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldsOf(TimeStamp(JulianDate(c.dayCount))), c.fields) << c.dayCount;
}

TEST(TimeStamp, FileFormIsSixBytesInFieldOrder) {
    const auto path = zelvo::test::freshDir("stamps") / "stamp.bin";
    const TimeStamp stamp(localTime(2008, 3, 15, 14, 5, 9));
    {
        File file(std::fopen(path.c_str(), "wb"));
        ASSERT_TRUE(file);
        EXPECT_EQ(stamp.writeToFile(file.get()), 1u);
    }
    {
        File file(std::fopen(path.c_str(), "rb"));
        ASSERT_TRUE(file);
        // The buffer is larger than the record, so a seventh byte in the file would raise the
        // count above 6.
        unsigned char bytes[8] = {};
        ASSERT_EQ(std::fread(bytes, 1, sizeof bytes, file.get()), 6u);
        EXPECT_EQ(Bytes({bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]}), Bytes({14, 5, 9, 15, 3, 108}));
    }
    {
        File file(std::fopen(path.c_str(), "rb"));
        // Each field starts out different from the stored one, so a read that skipped a field
        // would show.
        TimeStamp back(localTime(1999, 1, 2, 3, 4, 5));
        EXPECT_EQ(back.readFromFile(file.get()), 1u);
        EXPECT_EQ(fieldsOf(back), fieldsOf(stamp));
        // At the end of the file the next read reports 0.
        EXPECT_EQ(back.readFromFile(file.get()), 0u);
    }
}

TEST(TimeStamp, ShortFileReportsZero) {
    const auto path = zelvo::test::freshDir("stamps") / "short.bin";
    {
        File file(std::fopen(path.c_str(), "wb"));
        // Five bytes fill hour to month and leave none for the year.
        const unsigned char five[] = {1, 2, 3, 4, 5};
        std::fwrite(five, 1, sizeof five, file.get());
    }
    File file(std::fopen(path.c_str(), "rb"));
    TimeStamp stamp(localTime(2000, 6, 7, 8, 9, 10));
    EXPECT_EQ(stamp.readFromFile(file.get()), 0u);
    // What was there is read; the missing year stays as it was.
    EXPECT_EQ(fieldsOf(stamp), Bytes({1, 2, 3, 4, 5, 100}));
}

} // namespace
