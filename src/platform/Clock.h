#pragma once
// The program's millisecond clock: wall milliseconds since the process started,
// on a steady clock (ages of readings must not jump with the system time and
// must not be CPU time). Tests take the clock over with ScopedClockOverride.

namespace zelvo::platform {

// Milliseconds since the process started (or the overriding test's value).
long clockMs();
// The same reading in seconds.
double clockSeconds();

// While alive, clockMs() returns the value this object holds instead of the
// real clock. Overrides nest: the newest one wins until it is destroyed.
class ScopedClockOverride {
public:
    explicit ScopedClockOverride(long startMs = 0);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

    void set(long ms);
    void advance(long ms);
    long now() const;

private:
    long m_ms;
    ScopedClockOverride* m_previous;
};

} // namespace zelvo::platform
