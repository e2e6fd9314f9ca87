#pragma once
// A one-shot timer on a sound library's main loop: what it is given runs on
// the loop's thread once the delay has passed, unless it is cancelled first.
// Armed, cancelled and destroyed with the loop's lock held (or the loop
// stopped).
#include <chrono>
#include <functional>

struct pa_mainloop_api;
struct pa_time_event;
struct timeval;

class PulseTimer {
public:
    explicit PulseTimer(std::function<void()> whenDue) : m_due(std::move(whenDue)) {}
    ~PulseTimer() { cancel(); }
    PulseTimer(const PulseTimer&) = delete;
    PulseTimer& operator=(const PulseTimer&) = delete;

    // Runs after the delay from now; an armed timer is armed anew.
    void arm(pa_mainloop_api* api, std::chrono::milliseconds delay);
    void cancel();

private:
    static void onDue(pa_mainloop_api* api, pa_time_event* event, const timeval* when, void* self);

    std::function<void()> m_due;
    pa_mainloop_api* m_api = nullptr;
    pa_time_event* m_event = nullptr;
};
