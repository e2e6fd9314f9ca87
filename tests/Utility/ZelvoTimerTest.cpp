/*
 * Checks a stopwatch that divides ticks of a performance counter by their frequency, or falls back
 * to a millisecond clock when no counter is present. Most of the tests drive time by hand, through
 * ManualCounter or a clock override, so exact readings can be expected; the last one runs against
 * the real system counter.
 */
#include "Utility/ZelvoTimer.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// A counter the test winds by hand.
class ManualCounter : public PerformanceCounter {
public:
    explicit ManualCounter(bool present, std::int64_t frequency) : m_present(present), m_frequency(frequency) {}
    // Fills in the frequency even when the counter is reported absent; the return value alone
    // tells whether there is one.
    bool queryFrequency(std::int64_t& ticksPerSecond) const override {
        ticksPerSecond = m_frequency;
        return m_present;
    }
    std::int64_t queryCounter() const override { return ticks; }
    // Starts well above zero, so a timer that forgot to subtract its starting count would fail at
    // once.
    std::int64_t ticks = 1'000'000;

private:
    bool m_present;
    std::int64_t m_frequency;
};

TEST(ZelvoTimer, CounterModeDividesTicksByFrequency) {
    // The timer sees later changes to ticks, so the counter is declared first and outlives it.
    ManualCounter counter(true, 4000);
    ZelvoTimer timer(counter);
    EXPECT_EQ(timer.getMode(), ZelvoTimer::PerformanceCounterMode);
    EXPECT_EQ(timer.getFrequency(), 4000);
    EXPECT_EQ(timer.elapsedSeconds(), 0.0);
    counter.ticks += 10;
    EXPECT_DOUBLE_EQ(timer.elapsedSeconds(), 0.0025);
    // Readings add up from the start, not from the previous call: 12010 ticks / 4000 = 3.0025 s.
    counter.ticks += 4000 * 3;
    EXPECT_DOUBLE_EQ(timer.elapsedSeconds(), 3.0025);
}

TEST(ZelvoTimer, StopFreezesUntilRestart) {
    ManualCounter counter(true, 1000);
    ZelvoTimer timer(counter);
    counter.ticks += 1500;
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    // Ticks that pass after the stop must not show in the reading, which stays at 1500 / 1000 =
    // 1.5.
    counter.ticks += 9999;
    EXPECT_EQ(timer.elapsedSeconds(), 1.5);
    EXPECT_EQ(timer.elapsedSeconds(), 1.5);
    // A second stop keeps the frozen reading.
    timer.stop();
    EXPECT_EQ(timer.elapsedSeconds(), 1.5);

    timer.restart();
    EXPECT_TRUE(timer.isRunning());
    EXPECT_EQ(timer.elapsedSeconds(), 0.0);
    counter.ticks += 250;
    EXPECT_EQ(timer.elapsedSeconds(), 0.25);
}

TEST(ZelvoTimer, ZeroFrequencyThrows) {
    ManualCounter counter(true, 0);
    try {
        ZelvoTimer timer(counter);
        // Reached only if the constructor did not throw; without it the test would pass silently.
        FAIL() << "a zero frequency must not give a stopwatch";
    } catch (const std::underflow_error& e) {
        EXPECT_STREQ(e.what(), "PerformanceFrequency is zero");
    }
}

TEST(ZelvoTimer, WithoutCounterRunsOnTheMillisecondClock) {
    zelvo::platform::ScopedClockOverride clock(5000);
    ManualCounter none(false, 0);
    ZelvoTimer timer(none);
    EXPECT_EQ(timer.getMode(), ZelvoTimer::ClockMode);
    EXPECT_EQ(timer.elapsedSeconds(), 0.0);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(timer.elapsedSeconds(), 0.001);
    // 1 + 1234 milliseconds make 1.235 s.
    clock.advance(1234);
    EXPECT_DOUBLE_EQ(timer.elapsedSeconds(), 1.235);
    // The counter plays no part in clock mode.
    none.ticks += 1'000'000;
    EXPECT_DOUBLE_EQ(timer.elapsedSeconds(), 1.235);

    timer.stop();
    clock.advance(500);
    EXPECT_DOUBLE_EQ(timer.elapsedSeconds(), 1.235);
    timer.restart();
    clock.advance(20);
    EXPECT_DOUBLE_EQ(timer.elapsedSeconds(), 0.02);
}

TEST(ZelvoTimer, SystemCounterFollowsWallTime) {
    ZelvoTimer timer;
    EXPECT_EQ(timer.getMode(), ZelvoTimer::PerformanceCounterMode);
    EXPECT_GT(timer.getFrequency(), 0);
    timer.restart();
    // The upper bound is loose because real time passes between the restart and this reading.
    const double atRestart = timer.elapsedSeconds();
    EXPECT_GE(atRestart, 0.0);
    EXPECT_LT(atRestart, 1.0);
    // Sleeping costs no processor time, yet the reading moves on.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(timer.elapsedSeconds(), 0.03);
}

} // namespace
