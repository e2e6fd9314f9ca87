#pragma once
// The program's stopwatch: elapsed wall time in seconds, on a high-resolution
// counter when there is one and on the program's millisecond clock otherwise.
#include <cstdint>

// The high-resolution counter the stopwatch reads. The system one runs on the
// steady clock; tests hand a stopwatch their own.
class PerformanceCounter {
public:
    virtual ~PerformanceCounter() = default;
    // Ticks per second; false when there is no such counter.
    virtual bool queryFrequency(std::int64_t& ticksPerSecond) const = 0;
    virtual std::int64_t queryCounter() const = 0;

    static const PerformanceCounter& system();
    // A counter without a frequency: a stopwatch built on it runs on the
    // program's millisecond clock, which tests take over.
    static const PerformanceCounter& millisecondClock();
};

class ZelvoTimer {
public:
    enum Mode : std::int32_t {
        ClockMode = 0,              // the millisecond clock
        PerformanceCounterMode = 1, // the high-resolution counter
    };

    // Constructs and starts. Without a counter frequency it runs on the
    // millisecond clock; a frequency of 0 throws std::underflow_error.
    ZelvoTimer();
    explicit ZelvoTimer(const PerformanceCounter& counter);

    void restart();
    void stop();
    // While stopped, the reading frozen by stop().
    double elapsedSeconds() const;

    std::int32_t getMode() const { return m_mode; }
    // Counter ticks per second (performance-counter mode only).
    std::int64_t getFrequency() const { return m_frequency; }
    bool isRunning() const { return m_running; }

private:
    const PerformanceCounter* m_counter;
    std::int32_t m_mode = ClockMode;
    bool m_running = true;
    double m_frozenElapsed = 0.0;
    long m_clockStart = 0;
    std::int64_t m_counterStart = 0;
    std::int64_t m_frequency = 0;
};
