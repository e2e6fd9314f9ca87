// Work due every quarter second, asked about by steps that come at their own
// pace: it runs at the quarter second's rate whatever the steps' rate, and
// never twice in one step.
#include "Utility/StepCadence.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

using zelvo::platform::ScopedClockOverride;

TEST(StepCadence, RunsAtItsOwnRateWhateverThePaceOfTheSteps) {
    struct Case {
        long stepMs;
        int steps;
        int due;
    };
    // 10 s of steps every 100 ms: 40 quarter seconds, not the 50 or the 67 a
    // test of "more than 0.25 s since the block" would give. Steps slower than
    // the period run it at every step, and make up for none they missed.
    for (const Case& c : {Case{100, 100, 40}, Case{110, 100, 44}, Case{50, 200, 40}, Case{333, 30, 30}}) {
        SCOPED_TRACE(c.stepMs);
        ScopedClockOverride clock(5000);
        StepCadence cadence(0.25);
        int due = 0;
        for (int i = 0; i < c.steps; ++i) {
            clock.advance(c.stepMs);
            due += cadence.due() ? 1 : 0;
        }
        EXPECT_EQ(due, c.due);
    }
}

TEST(StepCadence, AStepLateByMuchRunsItOnceAndTheNextComesAPeriodLater) {
    ScopedClockOverride clock(0);
    StepCadence cadence(0.25);
    clock.advance(2000);
    EXPECT_TRUE(cadence.due());
    EXPECT_FALSE(cadence.due());
    clock.advance(200);
    EXPECT_FALSE(cadence.due());
    clock.advance(50);
    EXPECT_TRUE(cadence.due());
}
