/*
 * Measures elapsed seconds by subtracting a stored start reading from the current one. The
 * constructor asks the counter for its frequency once, and that answer fixes which clock restart
 * and elapsedSeconds read from then on. Stopping stores the reading, and only restart sets the
 * watch running again, from zero.
 */
#include "Utility/ZelvoTimer.h"

#include "platform/Clock.h"

#include <chrono>
#include <stdexcept>

namespace {

class SteadyCounter final : public PerformanceCounter {
public:
    bool queryFrequency(std::int64_t& ticksPerSecond) const override {
        using Period = std::chrono::steady_clock::period;
        // With a numerator of 1, the period's denominator is the number of ticks per second.
        static_assert(Period::num == 1, "steady clock ticks must be fractions of a second");
        ticksPerSecond = static_cast<std::int64_t>(Period::den);
        return true;
    }
    std::int64_t queryCounter() const override {
        return static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
};

class NoCounter final : public PerformanceCounter {
public:
    bool queryFrequency(std::int64_t&) const override { return false; }
    std::int64_t queryCounter() const override { return 0; }
};

} // namespace

const PerformanceCounter& PerformanceCounter::system() {
    static const SteadyCounter counter;
    return counter;
}

const PerformanceCounter& PerformanceCounter::millisecondClock() {
    static const NoCounter counter;
    return counter;
}

ZelvoTimer::ZelvoTimer() : ZelvoTimer(PerformanceCounter::system()) {}

// Only the address is kept, so the counter must outlive the stopwatch.
ZelvoTimer::ZelvoTimer(const PerformanceCounter& counter) : m_counter(&counter) {
    std::int64_t frequency = 0;
    if (!m_counter->queryFrequency(frequency)) {
        m_mode = ClockMode;
        m_clockStart = zelvo::platform::clockMs();
        return;
    }
    m_counterStart = m_counter->queryCounter();
    m_mode = PerformanceCounterMode;
    m_frequency = frequency;
    // The frequency is the divisor in elapsedSeconds, so zero is refused here.
    if (m_frequency == 0)
        throw std::underflow_error("PerformanceFrequency is zero");
}

void ZelvoTimer::restart() {
    m_frozenElapsed = 0.0;
    m_running = true;
    if (m_mode == PerformanceCounterMode)
        m_counterStart = m_counter->queryCounter();
    else
        m_clockStart = zelvo::platform::clockMs();
}

void ZelvoTimer::stop() {
    // The reading must be taken before m_running is cleared, or elapsedSeconds would return the
    // old frozen value. A second stop keeps the first result.
    m_frozenElapsed = elapsedSeconds();
    m_running = false;
}

double ZelvoTimer::elapsedSeconds() const {
    if (!m_running)
        return m_frozenElapsed;
    // Ticks are subtracted as integers before the conversion to double, so a large counter value
    // costs no precision. At 1000000000 ticks per second, 2500000 ticks give 0.0025.
    if (m_mode == PerformanceCounterMode)
        return static_cast<double>(m_counter->queryCounter() - m_counterStart) / static_cast<double>(m_frequency);
    return static_cast<double>(zelvo::platform::clockMs() - m_clockStart) * 0.001;
}
