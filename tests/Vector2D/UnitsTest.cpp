/*
 * Checks the unit helpers with tables of fixed expectations: a value is converted from one
 * numbered unit to another, or turned into text, and compared. Units are small integer codes, and
 * the codes in the conversion tables are the ones the text functions map to and from. Codes
 * outside the range and unknown texts are fed in as well, since they have to give a default.
 */
#include "Vector2D/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(UnitsTest, DistanceConversions) {
    struct Case {
        double value;
        int from, to;
        double expected;
    } cases[] = {
        {1, 4, 0, 1851.852},           // nm of 1851.852 m, not 1852
        {1000, 2, 4, 1.0},             // a thousand program fathoms make a mile
        {1, 5, 4, 1609.344 / 1851.852},
        {1, 1, 0, 0.3048},
        {2.5, 3, 0, 2500},
        {100, 0, 1, 328.0839895013123},
        {7, 9, 0, 7},                  // unknown unit converts as metres
        {7, 0, -1, 7},
    };
    // The margin scales with the expected value and has 1e-12 added, so it would not vanish at an
    // expected zero. For 1851.852 it is about 1.9e-6.
    for (const Case& c : cases)
        EXPECT_NEAR(convertDistance(c.value, c.from, c.to), c.expected, 1e-9 * std::fabs(c.expected) + 1e-12)
            << c.value << " " << c.from << "->" << c.to;
    // With a mile of 1852 m the result would be 0.8689762; the margin of 1e-7 tells the two miles
    // apart.
    EXPECT_NEAR(convertDistance(1, 5, 4), 0.8690457, 1e-7);
}

TEST(UnitsTest, SpeedTemperatureAndPressure) {
    EXPECT_DOUBLE_EQ(speedFromMetresPerSecond(10, 1), 36.0);
    // Knots use the same mile: 10 * 3600 / 1851.852 = 19.43999844, where 1852 m would give
    // 19.4384.
    EXPECT_NEAR(speedFromMetresPerSecond(10, 2), 19.439998444800124, 1e-12);
    EXPECT_NEAR(speedFromMetresPerSecond(10, 3), 22.36936292054402, 1e-12);
    EXPECT_EQ(speedFromMetresPerSecond(10, 4), 10.0);
    EXPECT_DOUBLE_EQ(temperatureFromCelsius(20, 1), 68.0);
    EXPECT_DOUBLE_EQ(temperatureFromCelsius(20, 2), 293.15);
    EXPECT_EQ(temperatureFromCelsius(20, 7), 20.0);
    EXPECT_NEAR(pressureFromHectopascal(1013.25, 1), 1.0, 1e-12);
    EXPECT_NEAR(pressureFromHectopascal(1.33, 2), 1.0, 1e-12);
    EXPECT_EQ(pressureFromHectopascal(1000, 3), 1000.0);
}

TEST(UnitsTest, UnitTextsRoundTripAndUnknownTextsFallBack) {
    for (int i = 0; i < 6; ++i) EXPECT_EQ(distanceUnitFromText(distanceUnitText(i)), i);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(speedUnitFromText(speedUnitText(i)), i);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(temperatureUnitFromText(temperatureUnitText(i)), i);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pressureUnitFromText(pressureUnitText(i)), i);

    EXPECT_EQ(distanceUnitText(2), "F");
    EXPECT_EQ(temperatureUnitText(1), "°F");
    EXPECT_EQ(distanceUnitText(6), "m");
    EXPECT_EQ(speedUnitText(-1), "m/s");
    EXPECT_EQ(temperatureUnitText(3), "°C");
    EXPECT_EQ(pressureUnitText(4), "hPa");

    EXPECT_EQ(pressureUnitFromText("psi"), 1); // pressure falls back to "atm"
    EXPECT_EQ(speedUnitFromText("mph"), 0);
    EXPECT_EQ(speedUnitFromText("KN"), 0); // case-sensitive
    EXPECT_EQ(distanceUnitFromText("NM"), 0);
    EXPECT_EQ(distanceUnitFromText("F"), 2);
    EXPECT_EQ(distanceUnitFromText("f"), 1);
}

TEST(UnitsTest, FormatDistanceChoosesDecimalsByMagnitude) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    } cases[] = {
        {9.87654, -1, "9.877"},  {98.7654, -1, "98.77"}, {987.654, -1, "987.7"},
        {9876.54, -1, "9877"},   {-9.87654, -1, "-9.877"}, {3.14159, 2, "3.14"},
        {2.5, 0, "2"},           {std::numeric_limits<double>::quiet_NaN(), -1, "nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatDistance(c.value, 4, 4, c.decimals), c.expected) << c.value;
    // The decimals follow the converted value: 1.000 has three, while 9876.54 above has none.
    EXPECT_EQ(formatDistance(1851.852, 0, 4, -1), "1.000");
}

} // namespace
