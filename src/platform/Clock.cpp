#include "platform/Clock.h"

#include <atomic>
#include <chrono>

namespace zelvo::platform {
namespace {
using SteadyClock = std::chrono::steady_clock;

// Taken during static initialisation, so "since start" means since the process
// began running its code, as the C run-time clock of the original platform did.
const SteadyClock::time_point g_start = SteadyClock::now();
std::atomic<ScopedClockOverride*> g_override{nullptr};
} // namespace

long clockMs() {
    if (const ScopedClockOverride* o = g_override.load(std::memory_order_acquire)) return o->now();
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - g_start).count());
}

double clockSeconds() { return static_cast<double>(clockMs()) / 1000.0; }

ScopedClockOverride::ScopedClockOverride(long startMs)
    : m_ms(startMs), m_previous(g_override.exchange(this, std::memory_order_acq_rel)) {}

ScopedClockOverride::~ScopedClockOverride() { g_override.store(m_previous, std::memory_order_release); }

void ScopedClockOverride::set(long ms) { m_ms = ms; }
void ScopedClockOverride::advance(long ms) { m_ms += ms; }
long ScopedClockOverride::now() const { return m_ms; }

} // namespace zelvo::platform
