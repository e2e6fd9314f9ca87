#include "app/Heartbeat.h"

#include <gtest/gtest.h>

TEST(HeartbeatTest, NextWaitFollowsTheIntervalOrTwiceALateTicksWorkWithinItsBounds) {
    struct Case {
        unsigned configured;
        double sincePrevious;
        double work;
        unsigned wait;
    };
    const Case cases[] = {
        {100, 100.0, 20.0, 100},   // on time
        {100, 150.0, 20.0, 100},   // late: 40 ms, raised to the shortest wait
        {100, 150.0, 250.0, 333},  // late: 500 ms, lowered to the longest wait
        {100, 150.0, 120.7, 241},  // late: twice the work, truncated
        {5000, 5000.0, 1.0, 333},  // a long interval governs only the first wait
        {10, 5.0, 1.0, 100},       // a short one too
        {1000, 300.0, 1.0, 333},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.configured << " ms, " << c.sincePrevious << " since, " << c.work << " work");
        EXPECT_EQ(nextHeartbeatInterval(c.configured, c.sincePrevious, c.work), c.wait);
    }
}

TEST(HeartbeatTest, IntervalTypesOfTheUpdateRateCommands) {
    const std::pair<unsigned, int> cases[] = {{10, 2}, {100, 3}, {1000, 4}, {5000, 5}, {0, 1}, {99, 1}, {333, 1}};
    for (const auto& [interval, type] : cases) EXPECT_EQ(heartbeatIntervalType(interval), type) << interval;
}
