/*
 * Pins down the edge behaviour of small floating-point and interval helpers: signed zeros, NaN,
 * infinities, crossed bounds and empty ranges. Most tests run a table of inputs through one helper
 * and compare exactly, without a tolerance, since the last bit is often the point. Helpers that
 * write through a reference get a fresh copy or a marker value first, so both a change and the
 * lack of one can be seen.
 */
#include "Utility/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(NumericHelpers, MachineEpsilonIsHalfTheGapAboveOne) {
    // That is 2 to the power -53, half of std::numeric_limits<double>::epsilon(), so the two must
    // not be swapped.
    EXPECT_EQ(machineEpsilon(), std::ldexp(1.0, -53));
    EXPECT_EQ(machineEpsilon(), 1.1102230246251565e-16);
    // One process-wide value.
    EXPECT_EQ(&machineEpsilon(), &machineEpsilon());
}

TEST(NumericHelpers, SignOf) {
    const struct {
        double x, sign;
    } cases[] = {{3.5, 1.0}, {-1e-300, -1.0}, {0.0, 0.0}, {-0.0, 0.0}, {kNaN, 0.0}, {-kInf, -1.0}};
    for (const auto& c : cases) {
        const double s = signOf(c.x);
        EXPECT_EQ(s, c.sign) << c.x;
        // -0.0 == 0.0 holds, so the comparison above would let a negative zero through; only the
        // sign bit tells them apart.
        EXPECT_FALSE(std::signbit(s) && s == 0.0) << "sign of " << c.x << " must be +0.0";
    }
}

TEST(NumericHelpers, PositiveModuloWrapsAngles) {
    const struct {
        double x, m, expected;
    } cases[] = {
        {-30.0, 360.0, 330.0}, {720.0, 360.0, 0.0},  {370.0, 360.0, 10.0},
        {359.5, 360.0, 359.5}, {-1e-14, 360.0, 360.0}, // rounds up to m itself
        {-7.0, 3.0, 2.0},
    };
    // The result can be m itself. Near 360 neighbouring doubles lie about 5.7e-14 apart, so 360 -
    // 1e-14 rounds back to 360, and callers cannot count on a result below m.
    for (const auto& c : cases)
        EXPECT_EQ(positiveModulo(c.x, c.m), c.expected) << c.x << " mod " << c.m;

    const double negativeZero = positiveModulo(-360.0, 360.0);
    EXPECT_EQ(negativeZero, 0.0);
    EXPECT_TRUE(std::signbit(negativeZero)); // -0.0 is not below zero, so it stays
}

TEST(NumericHelpers, ClampDouble) {
    const struct {
        double value, min, max, expected;
    } cases[] = {
        {5.0, 0.0, 10.0, 5.0}, {-1.0, 0.0, 10.0, 0.0}, {11.0, 0.0, 10.0, 10.0},
        {5.0, 10.0, 0.0, 0.0}, // crossed bounds: the max test comes first
        {-5.0, 10.0, 0.0, 10.0},
    };
    for (const auto& c : cases) {
        double v = c.value;
        // At most one bound is applied. With min 10 and max 0, the value 5 is above max and
        // becomes 0; a min test after that would have raised it to 10.
        clampDouble(v, c.min, c.max);
        EXPECT_EQ(v, c.expected) << c.value << " in [" << c.min << ", " << c.max << "]";
    }
    double nan = kNaN;
    clampDouble(nan, 0.0, 1.0);
    // Comparisons with NaN are false, so neither bound takes hold.
    EXPECT_TRUE(std::isnan(nan));

    float f = 7.5f;
    clampFloat(f, 0.0f, 2.0f);
    EXPECT_EQ(f, 2.0f);
    f = -3.0f;
    clampFloat(f, 0.0f, 2.0f);
    EXPECT_EQ(f, 0.0f);
}

TEST(NumericHelpers, IsValidNumber) {
    // Zero of either sign is valid, but a subnormal is not, although it is finite.
    const struct {
        double x;
        bool valid;
    } cases[] = {
        {1.0, true},   {-0.0, true}, {0.0, true}, {std::numeric_limits<double>::max(), true},
        {kNaN, false}, {kInf, false}, {-kInf, false}, {std::numeric_limits<double>::denorm_min(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidNumber(c.x), c.valid) << c.x;
}

TEST(NumericHelpers, IntersectIntervals) {
    // The upper ends are exclusive: 0..10 and 10..20 give low = 10 and high = 10, which leaves
    // nothing in common.
    const struct {
        int a, b, c, d;
        bool overlap;
        int low, high;
    } cases[] = {
        {0, 10, 5, 20, true, 5, 10}, {5, 20, 0, 10, true, 5, 10}, {0, 10, 2, 3, true, 2, 3},
        {0, 10, 10, 20, false, 0, 0}, {0, 5, 5, 9, false, 0, 0},  {10, 20, 0, 10, false, 0, 0},
        {5, 5, 0, 10, false, 0, 0},  // empty first interval
        {0, 10, 7, 3, false, 0, 0},  // reversed second interval
    };
    for (const auto& c : cases) {
        // The marker shows whether the outputs were written when there is no overlap.
        int low = -99;
        int high = -99;
        EXPECT_EQ(intersectIntervals(c.a, c.b, c.c, c.d, low, high), c.overlap)
            << c.a << "," << c.b << " / " << c.c << "," << c.d;
        if (c.overlap) {
            EXPECT_EQ(low, c.low);
            EXPECT_EQ(high, c.high);
        } else {
            EXPECT_EQ(low, -99); // untouched
            EXPECT_EQ(high, -99);
        }
    }
}

TEST(NumericHelpers, NearlyEqualAndZeroUseHalfTheUnitGap) {
    const double gap = std::ldexp(1.0, -52);
    EXPECT_FALSE(isNearlyEqual(1.0, 1.0 + gap));
    // A difference equal to the limit still counts as equal, while the gap of 2 to the power -52
    // above is twice the limit and does not.
    EXPECT_TRUE(isNearlyEqual(0.0, std::ldexp(1.0, -53)));
    EXPECT_TRUE(isNearlyEqual(2.5, 2.5));
    EXPECT_TRUE(isNearlyZero(1e-17));
    EXPECT_TRUE(isNearlyZero(-1e-17));
    EXPECT_FALSE(isNearlyZero(1e-15));
    EXPECT_FALSE(isNearlyZero(kNaN));
}

TEST(NumericHelpers, NudgeAwayFromZero) {
    const double eps = machineEpsilon();
    // Values closer to zero than eps move out to eps and keep their side, so -1e-20 becomes -eps.
    // -0.0 goes to +eps because it does not compare as below zero.
    const struct {
        double x, expected;
    } cases[] = {{0.0, eps}, {-0.0, eps}, {1e-20, eps}, {-1e-20, -eps}, {0.5, 0.5}, {-2.0, -2.0}};
    for (const auto& c : cases) {
        double x = c.x;
        nudgeAwayFromZero(x);
        EXPECT_EQ(x, c.expected) << c.x;
    }
    double nan = kNaN;
    nudgeAwayFromZero(nan);
    EXPECT_TRUE(std::isnan(nan));
}

} // namespace
