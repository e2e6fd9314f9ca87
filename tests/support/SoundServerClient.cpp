/*
 * Drives a PulseAudio-protocol sound server as a client: it looks up, adds, mutes and removes
 * sinks, writes stream entries, uploads samples and waits for the server to reach a wished state.
 * libpulse runs the callbacks on a thread of its own, while the calling thread sleeps on that
 * loop's lock until a callback has filled in its answer. Requests other than a sample upload go
 * through State::ask, which gives up after a time. Server events only raise a counter that tells
 * waitFor when to look again. A failed connection or an unanswered request leaves an error behind,
 * after which ask sends nothing more.
 */
#include "support/SoundServerClient.h"

#include <pulse/ext-stream-restore.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace zelvo::test {
namespace {
using Clock = std::chrono::steady_clock;
} // namespace

// The alarm sound's own format, so that nothing is resampled between the
// sound and the recording. PulseAudio without rewinds: a sink that renders
// ahead and rewinds for a new sound has already handed its monitor the
// silence the sound's start replaces. PipeWire's pulse server takes the last
// argument without using it.
std::string nullSinkArguments(const std::string& name) {
    // Module arguments are separated by spaces and the name goes in unquoted, so it must not
    // contain any.
    return "sink_name=" + name + " rate=" + std::to_string(SoundRate) + " channels=1 format=s16le norewinds=1";
}

// Returns once the context is ready or has failed; a failure is not thrown but kept as text in
// m_error.
PulseConnection::PulseConnection(const std::string& name) : m_loop(pa_threaded_mainloop_new()) {
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, name.c_str());
    m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), name.c_str(), properties);
    pa_proplist_free(properties);
    pa_context_set_state_callback(
        m_context, [](pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        m_loop);
    // Held from before the loop thread starts until the wait below gives it up, so no state change
    // can slip in between the look at the state and the wait.
    pa_threaded_mainloop_lock(m_loop);
    pa_threaded_mainloop_start(m_loop);
    // Null picks libpulse's default server. Without autospawn a missing server shows as an error
    // instead of libpulse starting a daemon itself.
    pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    while (PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) && pa_context_get_state(m_context) != PA_CONTEXT_READY)
        pa_threaded_mainloop_wait(m_loop);
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
        m_error = std::string("no sound server: ") + pa_strerror(pa_context_errno(m_context));
    pa_threaded_mainloop_unlock(m_loop);
}

PulseConnection::~PulseConnection() {
    pa_threaded_mainloop_lock(m_loop);
    // Disconnecting changes the context's state, so the callbacks are taken off first and are not
    // called during the teardown.
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    pa_threaded_mainloop_unlock(m_loop);
    // Stopping joins the loop thread, which may need the lock to finish, so the lock is released
    // before.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

struct SoundServerClient::State {
    // Stays ahead of loop, context and error, which are initialised from it in the order of
    // declaration.
    PulseConnection connection{"zelvo sound test"};
    pa_threaded_mainloop* loop = connection.loop();
    pa_context* context = connection.context();
    std::string error = connection.error();
    std::mutex eventLock;
    std::condition_variable eventCame;
    // Guarded by eventLock, not by the loop's lock. Only a change of the number matters, not which
    // event caused it.
    std::uint64_t events = 0;

    // What the server answered to one request.
    struct Answer {
        pa_threaded_mainloop* loop;
        bool done = false;
        bool success = false;
        std::uint32_t index = PA_INVALID_INDEX;
        std::uint32_t module = PA_INVALID_INDEX;
        std::vector<std::string> names;
        std::string text;

        // Called from callbacks on the loop thread with the loop's lock held, so the waiting
        // caller sees done and the result together.
        void finish(bool ok) {
            done = true;
            success = ok;
            pa_threaded_mainloop_signal(loop, 0);
        }
    };

    // Sends the request and waits until it is answered or a few seconds passed.
    Answer ask(const std::function<pa_operation*(Answer&)>& send) {
        Answer answer{loop};
        // After an earlier failure nothing is sent: the caller gets an answer with done false and
        // both indexes invalid.
        if (!error.empty()) return answer;
        pa_threaded_mainloop_lock(loop);
        pa_operation* op = send(answer);
        // pa_threaded_mainloop_wait has no time limit of its own, so this deadline works only
        // because the timer below wakes the loop every 100 ms.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        timeval when{};
        pa_timeval_add(pa_gettimeofday(&when), 100 * PA_USEC_PER_MSEC);
        // Woken now and then to see the time: the server may not answer.
        pa_time_event* tick = api->time_new(
            api, &when,
            [](pa_mainloop_api* a, pa_time_event* e, const timeval*, void* l) {
                timeval next{};
                pa_timeval_add(pa_gettimeofday(&next), 100 * PA_USEC_PER_MSEC);
                // A time event fires once, so each tick sets the next.
                a->time_restart(e, &next);
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0);
            },
            loop);
        // A null operation was never sent, and one cancelled by a broken connection gets no
        // callback; both end the wait without done being set. Any other wake-up just leads to
        // another look.
        while (op && !answer.done && pa_operation_get_state(op) == PA_OPERATION_RUNNING && Clock::now() < deadline)
            pa_threaded_mainloop_wait(loop);
        api->time_free(tick);
        if (op) {
            // The callback points at the answer in this stack frame. A request that timed out must
            // be cancelled before the lock is released, or a late reply would write into a frame
            // that is gone.
            pa_operation_cancel(op);
            pa_operation_unref(op);
        }
        // A refused request was still answered and leaves the client usable; only a missing answer
        // sets the error that stops later requests.
        if (!answer.done) error = "the sound server did not answer";
        pa_threaded_mainloop_unlock(loop);
        return answer;
    }
    bool done(const std::function<pa_operation*(Answer&)>& send) {
        const Answer answer = ask(send);
        return answer.done && answer.success;
    }

    // The sink of that name: its index and its module's, or none.
    Answer sinkNamed(const std::string& name) {
        return ask([&](Answer& answer) {
            return pa_context_get_sink_info_by_name(
                context, name.c_str(),
                [](pa_context*, const pa_sink_info* info, int eol, void* a) {
                    auto* ans = static_cast<Answer*>(a);
                    if (eol == 0 && info) {
                        ans->index = info->index;
                        ans->module = info->owner_module;
                    }
                    // The end mark is positive after the entry and negative when the lookup
                    // failed, as for an unknown name. Both count as answered, so a missing sink
                    // shows only by its invalid index.
                    if (eol != 0) ans->finish(true);
                },
                &answer);
        });
    }

    static void onSuccess(pa_context*, int ok, void* answer) { static_cast<Answer*>(answer)->finish(ok != 0); }
    static void onIndex(pa_context*, std::uint32_t index, void* a) {
        auto* answer = static_cast<Answer*>(a);
        answer->index = index;
        answer->finish(index != PA_INVALID_INDEX);
    }
};

SoundServerClient::SoundServerClient() : m_state(std::make_shared<State>()) {
    State& s = *m_state;
    if (!s.error.empty()) return;
    pa_threaded_mainloop_lock(s.loop);
    pa_context_set_subscribe_callback(
        s.context,
        [](pa_context*, pa_subscription_event_type_t, std::uint32_t, void* state) {
            auto* st = static_cast<State*>(state);
            {
                std::lock_guard<std::mutex> lock(st->eventLock);
                ++st->events;
            }
            st->eventCame.notify_all();
        },
        &s);
    pa_threaded_mainloop_unlock(s.loop);
    // Sent after the callback is in place, so the first event is counted, and after the unlock,
    // because ask takes the lock itself and must release it fully while it waits.
    s.done([&](State::Answer& answer) {
        return pa_context_subscribe(s.context, PA_SUBSCRIPTION_MASK_ALL, &State::onSuccess, &answer);
    });
}

SoundServerClient::~SoundServerClient() = default;

bool SoundServerClient::ok() const { return m_state->error.empty(); }

std::string SoundServerClient::error() const { return m_state->error; }

long SoundServerClient::sinkIndex(const std::string& name) {
    const State::Answer sink = m_state->sinkNamed(name);
    // -1 stands for a missing sink and for a server that did not answer; error() is set only in
    // the second case.
    return sink.index == PA_INVALID_INDEX ? -1 : static_cast<long>(sink.index);
}

bool SoundServerClient::unloadSinkModule(const std::string& name) {
    State& s = *m_state;
    // A sink goes with the module that made it, so its owner is looked up first; without a sink or
    // an owner nothing is unloaded.
    const std::uint32_t module = s.sinkNamed(name).module;
    if (module == PA_INVALID_INDEX) return false;
    return s.done([&](State::Answer& answer) {
        return pa_context_unload_module(s.context, module, &State::onSuccess, &answer);
    });
}

bool SoundServerClient::addNullSink(const std::string& name) {
    State& s = *m_state;
    const std::string arguments = nullSinkArguments(name);
    if (!s.done([&](State::Answer& answer) {
            return pa_context_load_module(s.context, "module-null-sink", arguments.c_str(), &State::onIndex, &answer);
        }))
        return false;
    // Made the default as the desktop does with a device plugged in again.
    s.done([&](State::Answer& answer) {
        return pa_context_set_default_sink(s.context, name.c_str(), &State::onSuccess, &answer);
    });
    // The reply to the request above is not looked at; what counts is that the server itself names
    // the sink as default within the limit.
    return waitFor([&] { return defaultSink() == name; }, std::chrono::seconds(10));
}

bool SoundServerClient::muteSink(const std::string& name, bool mute) {
    State& s = *m_state;
    return s.done([&](State::Answer& answer) {
        return pa_context_set_sink_mute_by_name(s.context, name.c_str(), mute, &State::onSuccess, &answer);
    });
}

bool SoundServerClient::writeStreamEntry(const std::string& entry, bool mute, double volume) {
    State& s = *m_state;
    pa_ext_stream_restore_info info{};
    info.name = entry.c_str();
    pa_channel_map_init_mono(&info.channel_map);
    // Volume 1.0 becomes PA_VOLUME_NORM (65536) and 0.5 becomes 32768. The single channel has to
    // agree with the mono map above.
    pa_cvolume_set(&info.volume, 1, static_cast<pa_volume_t>(std::lround(volume * PA_VOLUME_NORM)));
    info.mute = mute;
    return s.done([&](State::Answer& answer) {
        // Replace overwrites an entry of the same name and keeps the others; the last 1 applies it
        // to streams already playing too.
        return pa_ext_stream_restore_write(s.context, PA_UPDATE_REPLACE, &info, 1, 1, &State::onSuccess, &answer);
    });
}

bool SoundServerClient::removeSample(const std::string& name) {
    State& s = *m_state;
    return s.done([&](State::Answer& answer) {
        return pa_context_remove_sample(s.context, name.c_str(), &State::onSuccess, &answer);
    });
}

bool SoundServerClient::uploadSample(const std::string& name, const std::vector<std::int16_t>& sound) {
    State& s = *m_state;
    struct Upload {
        State* state;
        pa_stream* stream = nullptr;
        const std::vector<std::int16_t>* sound;
        std::size_t written = 0;
        bool over = false;
        bool ok = false;
    } upload{&s, nullptr, &sound};
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(SoundRate), 1};
    const std::size_t bytes = sound.size() * sizeof(std::int16_t);
    pa_threaded_mainloop_lock(s.loop);
    upload.stream = pa_stream_new(s.context, name.c_str(), &spec, nullptr);
    pa_stream_set_write_callback(
        upload.stream,
        [](pa_stream* stream, std::size_t wanted, void* u) {
            auto* up = static_cast<Upload*>(u);
            const std::size_t total = up->sound->size() * sizeof(std::int16_t);
            // The server asks for as much as it can take, which may be more or less than what is
            // left. For 1000 samples (2000 bytes) and requests of 1500 bytes, the writes are 1500
            // and then 500.
            const std::size_t now = std::min(wanted, total - up->written);
            pa_stream_write(stream, reinterpret_cast<const char*>(up->sound->data()) + up->written, now, nullptr, 0,
                            PA_SEEK_RELATIVE);
            up->written += now;
            if (up->written == total) {
                // The callback goes before the upload is finished, so no further request for data
                // reaches a completed upload.
                pa_stream_set_write_callback(stream, nullptr, nullptr);
                pa_stream_finish_upload(stream);
            }
        },
        &upload);
    pa_stream_set_state_callback(
        upload.stream,
        [](pa_stream* stream, void* u) {
            auto* up = static_cast<Upload*>(u);
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_TERMINATED || state == PA_STREAM_FAILED) {
                up->over = true;
                // A finished upload ends its stream as terminated, so that state is the success
                // here and failed is the refusal.
                up->ok = state == PA_STREAM_TERMINATED;
                pa_threaded_mainloop_signal(up->state->loop, 0);
            }
        },
        &upload);
    if (pa_stream_connect_upload(upload.stream, bytes) == 0)
        while (!upload.over) pa_threaded_mainloop_wait(s.loop);
    // Both callbacks point at the local upload, so they are removed under the lock before this
    // function returns.
    pa_stream_set_state_callback(upload.stream, nullptr, nullptr);
    pa_stream_set_write_callback(upload.stream, nullptr, nullptr);
    pa_stream_unref(upload.stream);
    pa_threaded_mainloop_unlock(s.loop);
    return upload.ok;
}

std::vector<std::string> SoundServerClient::samples() {
    State& s = *m_state;
    return s
        .ask([&](State::Answer& answer) {
            return pa_context_get_sample_info_list(
                s.context,
                [](pa_context*, const pa_sample_info* sample, int eol, void* a) {
                    auto* ans = static_cast<State::Answer*>(a);
                    if (eol == 0 && sample) ans->names.push_back(sample->name ? sample->name : "");
                    // The result flag is not passed on: a failed listing returns the names
                    // gathered until then, possibly none.
                    if (eol != 0) ans->finish(eol > 0);
                },
                &answer);
        })
        .names;
}

std::string SoundServerClient::defaultSink() {
    State& s = *m_state;
    return s
        .ask([&](State::Answer& answer) {
            return pa_context_get_server_info(
                s.context,
                [](pa_context*, const pa_server_info* info, void* a) {
                    auto* ans = static_cast<State::Answer*>(a);
                    // Copied here because libpulse keeps the info only for the length of the
                    // callback. The text stays empty when the server has no default sink.
                    if (info && info->default_sink_name) ans->text = info->default_sink_name;
                    ans->finish(info != nullptr);
                },
                &answer);
        })
        .text;
}

std::vector<std::string> SoundServerClient::playing() {
    State& s = *m_state;
    return s
        .ask([&](State::Answer& answer) {
            return pa_context_get_sink_input_info_list(
                s.context,
                [](pa_context*, const pa_sink_input_info* stream, int eol, void* a) {
                    auto* ans = static_cast<State::Answer*>(a);
                    if (eol == 0 && stream) {
                        const char* name = pa_proplist_gets(stream->proplist, PA_PROP_MEDIA_NAME);
                        // A stream without a media name is listed as an empty string, so the size
                        // of the list is still the number of streams.
                        ans->names.push_back(name ? name : "");
                    }
                    if (eol != 0) ans->finish(eol > 0);
                },
                &answer);
        })
        .names;
}

// Checks the condition at least once, even with a zero limit, then again after events and a last
// time at the deadline.
bool SoundServerClient::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    State& s = *m_state;
    const auto deadline = Clock::now() + limit;
    while (true) {
        std::uint64_t seen = 0;
        {
            // The count is read before the condition is checked. If it is 5 here and an event
            // makes it 6 during the check, the wait below returns at once instead of missing it.
            // The lock is dropped for the check: a condition that asks the server needs the loop's
            // lock, which the event callback already holds when it takes eventLock, and holding
            // both in opposite order could deadlock.
            std::lock_guard<std::mutex> lock(s.eventLock);
            seen = s.events;
        }
        if (condition()) return true;
        std::unique_lock<std::mutex> lock(s.eventLock);
        if (!s.eventCame.wait_until(lock, deadline, [&] { return s.events != seen; })) {
            lock.unlock();
            // A last look at the deadline finds a change that came without an event.
            return condition();
        }
    }
}

} // namespace zelvo::test
