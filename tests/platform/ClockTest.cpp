/*
 * Checks the clock on its own time, where it starts at zero or above and never steps back, and
 * under overrides, which nest and unwind by scope.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace zelvo::platform;

TEST(ClockTest, RealClockStartsNearZeroAndNeverGoesBack) {
    const long first = clockMs();
    EXPECT_GE(first, 0);
    long previous = first;
    for (int i = 0; i < 1000; ++i) {
        const long now = clockMs();
        ASSERT_GE(now, previous);
        previous = now;
    }
    // The two readings are taken one after the other, so the tolerance allows for time passing
    // between them.
    EXPECT_NEAR(clockSeconds(), clockMs() / 1000.0, 0.5);
}

TEST(ClockTest, OverrideControlsTheClockAndNestedOverridesUnwind) {
    {
        ScopedClockOverride outer(5000);
        EXPECT_EQ(clockMs(), 5000);
        outer.advance(250);
        EXPECT_EQ(clockMs(), 5250);
        EXPECT_DOUBLE_EQ(clockSeconds(), 5.25);
        {
            ScopedClockOverride inner(-100);
            EXPECT_EQ(clockMs(), -100);
            inner.set(42);
            EXPECT_EQ(clockMs(), 42);
        }
        EXPECT_EQ(clockMs(), 5250);
    }
    // Back on the real clock: a test process is young, far below the overridden values.
    EXPECT_LT(clockMs(), 5000 + 300000);
    EXPECT_GE(clockMs(), 0);
}
