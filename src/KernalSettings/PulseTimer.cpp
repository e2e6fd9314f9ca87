/*
 * Keeps at most one pending event on a PulseAudio main loop: arming again moves it, and firing
 * frees it before the callback runs.
 */
#include "KernalSettings/PulseTimer.h"

#include <pulse/pulseaudio.h>

void PulseTimer::arm(pa_mainloop_api* api, std::chrono::milliseconds delay) {
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(delay.count()) * PA_USEC_PER_MSEC);
    if (m_event && api == m_api) {
        m_api->time_restart(m_event, &when);
        return;
    }
    // An event made on another loop is freed through that loop's api, so this comes before m_api
    // changes.
    cancel();
    m_api = api;
    m_event = api->time_new(api, &when, &PulseTimer::onDue, this);
}

void PulseTimer::cancel() {
    if (!m_event) return;
    m_api->time_free(m_event);
    m_event = nullptr;
}

void PulseTimer::onDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    auto* timer = static_cast<PulseTimer*>(self);
    // Cancelled before it runs: what it runs may arm it again.
    timer->cancel();
    timer->m_due();
}
