/*
 * Checks the conversion of latitudes and longitudes to degree text and back. One table walks a
 * single latitude through the precision codes, a second covers signs, carries and digit widths,
 * and a third feeds the parser hand-written texts. The last test joins both directions: it formats
 * values, parses the result and compares it with the input within the rounding of the chosen
 * precision.
 */
#include "Vector2D/LatLonText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

TEST(LatLonTextTest, EveryPrecisionOfOneLatitude) {
    // The fraction 0.51234 is 30.7404 minutes, or 30 minutes and 44.424 seconds. Codes 1 to 5
    // round to minutes, seconds and then one to three decimals of a second; 6 to 8 give one to
    // three decimals of a minute. The decimals follow the minute or second mark without a point,
    // and 9 and -1 give the same text as 8.
    const double lat = 55.51234;
    struct Case {
        int precision;
        const char* expected;
    } cases[] = {
        {0, "56° N"},         {1, "55°31' N"},       {2, "55°30'44\" N"},  {3, "55°30'44\"4 N"},
        {4, "55°30'44\"42 N"}, {5, "55°30'44\"424 N"}, {6, "55°30'7 N"},     {7, "55°30'74 N"},
        {8, "55°30'740 N"},   {9, "55°30'740 N"},    {-1, "55°30'740 N"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatLatitude(lat, c.precision), c.expected) << c.precision;
}

// A carry has to run through all units: 12.999999 is 12 degrees and 59.99994 minutes, which rounds
// to 60 and must show as 13°00', never as 12°60'. The letter comes from the unrounded value, so
// -0.0001 is south although its digits are all zero.
TEST(LatLonTextTest, SignsCarriesAndDegreeWidths) {
    struct Case {
        double value;
        bool latitude;
        int precision;
        const char* expected;
    } cases[] = {
        {-8.25, false, 8, "008°15'000 W"},
        {0.0, true, 8, "00°00'000 N"},
        {-0.0, true, 8, "00°00'000 N"}, // a negative zero is north
        {-0.0001, true, 1, "00°00' S"},
        {12.999999, true, 1, "13°00' N"},
        {59.99999999, true, 8, "60°00'000 N"},
        {179.9999999, false, 2, "180°00'00\" E"},
        {-12.9999999, true, 5, "13°00'00\"000 S"},
        {9.99, true, 0, "10° N"},
        {123.5, false, 6, "123°30'0 E"},
    };
    for (const Case& c : cases) {
        const std::string text = c.latitude ? formatLatitude(c.value, c.precision) : formatLongitude(c.value, c.precision);
        EXPECT_EQ(text, c.expected) << c.value << " precision " << c.precision;
    }
    EXPECT_EQ(formatLatLon(55.5, -12.25, " ", 1), "55°30' N 012°15' W");
    EXPECT_EQ(formatAngleDms(-1.5, 1, true, '+', '-'), "01°30' -");
}

TEST(LatLonTextTest, ParseReadsTheWorkedExamples) {
    // In "-10 30 N" the minutes are added to the signed degrees, -10 + 30/60 = -9.5. The literal
    // with \xB0 is split in two because a hex escape would otherwise swallow the digits 30 after
    // it.
    struct Case {
        const char* text;
        char positive, negative;
        double expected;
    } cases[] = {
        {"55°30'740 N", 'N', 'S', 55.0 + 30.74 / 60},
        {"55°30'44\"424 S", 'N', 'S', -55.51234},
        {"55 30.5 N", 'N', 'S', 55.0 + 30.5 / 60},
        {"55,5;N", 'N', 'S', 55.5},
        {"008°15'000 W", 'E', 'W', -8.25},
        {"55°30'", 'N', 'S', 55.0},        // the 30 is taken as the hemisphere piece
        {"-10 30 N", 'N', 'S', -9.5},      // a sign belongs to the degrees only
        {"55\xB0" "30'740 S", 'N', 'S', -(55.0 + 30.74 / 60)}, // the single degree byte of older texts
        {"55°30'7x N", 'N', 'S', 55.5},    // an unreadable piece stops the parse
    };
    for (const Case& c : cases) EXPECT_NEAR(parseLatLonText(c.text, c.positive, c.negative), c.expected, 1e-12) << c.text;

    // DBL_MAX is the failure value, outside the range of real angles, so a caller can tell it from
    // a position at 0.
    for (const char* bad : {"55", "", "N", "x 30 N"}) EXPECT_EQ(parseLatLonText(bad, 'N', 'S'), DBL_MAX) << bad;
}

// Every precision's text carries its hemisphere and reads back to the value it
// shows, south and west included.
TEST(LatLonTextTest, EveryFormattedTextParsesBackWithItsHemisphere) {
    const double values[] = {55.51234, -55.51234, 0.25, -0.25, 12.999999, -71.0};
    for (double v : values) {
        for (int precision = 0; precision <= 8; ++precision) {
            const std::string lat = formatLatitude(v, precision);
            // The factor 2.5 gives longitudes with three-digit degrees while keeping them in
            // range: -71 becomes -177.5.
            const std::string lon = formatLongitude(v * 2.5, precision);
            const double parsedLat = parseLatLonText(lat, 'N', 'S');
            const double parsedLon = parseLatLonText(lon, 'E', 'W');
            // Each text shows its value to the resolution of its precision.
            const double resolution[] = {0.5, 0.5 / 60, 0.5 / 3600, 0.05 / 3600, 0.005 / 3600,
                                         0.0005 / 3600, 0.05 / 60, 0.005 / 60, 0.0005 / 60};
            // The error allowed is half of the last unit shown, for example 0.5/60 degrees for
            // whole minutes.
            EXPECT_NEAR(parsedLat, v, resolution[precision] + 1e-12) << lat;
            EXPECT_NEAR(parsedLon, v * 2.5, resolution[precision] + 1e-12) << lon;
            // At precision 0 the value -0.25 is shown as zero degrees south and must parse to
            // -0.0. The comparison above can't tell that from 0.0, so the sign bit is checked
            // separately.
            EXPECT_EQ(std::signbit(parsedLat), v < 0) << lat;
            EXPECT_EQ(std::signbit(parsedLon), v < 0) << lon;
        }
    }
}

} // namespace
