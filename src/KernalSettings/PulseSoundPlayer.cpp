#include "KernalSettings/PulseSoundPlayer.h"

#include <pulse/pulseaudio.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace {

// Holds the main loop's lock for a call from outside its thread.
class PulseLoopLock {
public:
    explicit PulseLoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~PulseLoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    PulseLoopLock(const PulseLoopLock&) = delete;
    PulseLoopLock& operator=(const PulseLoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

// The folder of the server's socket when the session's server is the local
// one found by default; empty when PULSE_SERVER names another (its coming
// cannot be watched: the retry finds it).
std::filesystem::path defaultSocketFolder() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return {};
    if (const char* runtime = std::getenv("PULSE_RUNTIME_PATH"); runtime && *runtime) return runtime;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::filesystem::path(runtime) / "pulse";
    return {};
}

// A wait for the server's answer, ended by the answer or by a time limit.
struct PulseAnswerWait {
    pa_threaded_mainloop* loop;
    bool over = false;

    void end() {
        over = true;
        pa_threaded_mainloop_signal(loop, 0);
    }
    static void onAnswer(pa_context*, int, void* wait) { static_cast<PulseAnswerWait*>(wait)->end(); }
    static void onLimit(pa_mainloop_api*, pa_time_event*, const timeval*, void* wait) { static_cast<PulseAnswerWait*>(wait)->end(); }
};

std::string contextError(pa_context* context) {
    return context ? pa_strerror(pa_context_errno(context)) : "no connection";
}

} // namespace

PulseSoundPlayer::PulseSoundPlayer(const std::filesystem::path& file, std::chrono::milliseconds retry)
    // The server takes letters, digits, '.', '-' and '_' in a sample's name.
    : m_sampleName("ZelvoC.alarm." + std::to_string(::getpid())), m_retry(retry) {
    std::string error;
    m_sound = readWaveFile(file, error);
    if (!m_sound) {
        setTrouble("the sound file cannot be played: " + error);
        return;
    }
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        setTrouble("no sound: the sound library cannot start");
        return;
    }
    pa_threaded_mainloop_set_name(m_loop, "alarm sound");
    m_socketFolder = defaultSocketFolder();
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        setTrouble("no sound: the sound library cannot start");
        return;
    }
    PulseLoopLock lock(m_loop);
    connect();
}

PulseSoundPlayer::~PulseSoundPlayer() {
    if (!m_loop) return;
    {
        PulseLoopLock lock(m_loop);
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
        if (m_retryEvent) api->time_free(m_retryEvent);
        if (m_watchEvent) api->io_free(m_watchEvent);
        m_retryEvent = nullptr;
        m_watchEvent = nullptr;
        // The server keeps a cached sample until it is removed: ours goes with
        // us. Waited for until the server answers, or for half a second at
        // most: a server that hangs does not keep the program from ending.
        if (m_context) pa_context_set_state_callback(m_context, nullptr, nullptr);
        if (m_context && m_sampleReady && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
            PulseAnswerWait removal{m_loop};
            pa_operation* op = pa_context_remove_sample(m_context, m_sampleName.c_str(), &PulseAnswerWait::onAnswer, &removal);
            timeval when{};
            pa_timeval_add(pa_gettimeofday(&when), 500 * PA_USEC_PER_MSEC);
            pa_time_event* limit = api->time_new(api, &when, &PulseAnswerWait::onLimit, &removal);
            while (op && !removal.over && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
                pa_threaded_mainloop_wait(m_loop);
            api->time_free(limit);
            if (op) {
                pa_operation_cancel(op);
                pa_operation_unref(op);
            }
        }
        dropContext();
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    if (m_watchFd >= 0) ::close(m_watchFd);
}

void PulseSoundPlayer::play() {
    if (!m_loop) return;
    PulseLoopLock lock(m_loop);
    if (m_sampleReady) {
        startPlay();
    } else if (m_context && pa_context_get_state(m_context) != PA_CONTEXT_FAILED &&
               pa_context_get_state(m_context) != PA_CONTEXT_TERMINATED) {
        // Played as soon as the sample is in the server's cache.
        m_playWanted = true;
    }
}

std::string PulseSoundPlayer::trouble() const {
    std::lock_guard<std::mutex> lock(m_troubleMutex);
    return m_trouble;
}

void PulseSoundPlayer::setTrouble(std::string reason) {
    std::lock_guard<std::mutex> lock(m_troubleMutex);
    m_trouble = std::move(reason);
}

void PulseSoundPlayer::connect() {
    dropContext();
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    if (m_retryEvent) api->time_free(m_retryEvent);
    m_retryEvent = nullptr;
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "ZelvoC");
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    m_context = pa_context_new_with_proplist(api, "ZelvoC", properties);
    pa_proplist_free(properties);
    if (!m_context) {
        serverLost("the sound library cannot make a connection");
        return;
    }
    pa_context_set_state_callback(m_context, &PulseSoundPlayer::onContextState, this);
    // Never a server started for us: the session's own is the one to follow.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        serverLost("no sound server: " + contextError(m_context));
}

void PulseSoundPlayer::dropContext() {
    if (m_upload) {
        pa_stream_set_state_callback(m_upload, nullptr, nullptr);
        pa_stream_set_write_callback(m_upload, nullptr, nullptr);
        pa_stream_disconnect(m_upload);
        pa_stream_unref(m_upload);
        m_upload = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_sampleReady = false;
    m_uploaded = 0;
}

void PulseSoundPlayer::serverLost(const std::string& reason) {
    setTrouble(reason);
    m_sampleReady = false;
    m_playWanted = false;
    watchSocketFolder();
    armRetry();
}

void PulseSoundPlayer::onContextState(pa_context*, void* self) { static_cast<PulseSoundPlayer*>(self)->contextChanged(); }

void PulseSoundPlayer::contextChanged() {
    switch (pa_context_get_state(m_context)) {
    case PA_CONTEXT_READY: {
        if (m_upload) return;
        const pa_sample_spec spec{m_sound->bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE,
                                  static_cast<std::uint32_t>(m_sound->rate),
                                  static_cast<std::uint8_t>(m_sound->channels)};
        m_uploaded = 0;
        m_upload = pa_stream_new(m_context, m_sampleName.c_str(), &spec, nullptr);
        if (!m_upload) {
            serverLost("the sound server does not take the alarm sound: " + contextError(m_context));
            return;
        }
        pa_stream_set_state_callback(m_upload, &PulseSoundPlayer::onUploadState, this);
        pa_stream_set_write_callback(m_upload, &PulseSoundPlayer::onUploadWrite, this);
        if (pa_stream_connect_upload(m_upload, m_sound->data.size()) < 0)
            serverLost("the sound server does not take the alarm sound: " + contextError(m_context));
        return;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Dropped from the retry or the watch, not inside the library's call.
        serverLost("no sound server: " + contextError(m_context));
        return;
    default:
        return;
    }
}

void PulseSoundPlayer::onUploadWrite(pa_stream*, std::size_t bytes, void* self) {
    static_cast<PulseSoundPlayer*>(self)->uploadWanted(bytes);
}

void PulseSoundPlayer::uploadWanted(std::size_t bytes) {
    const std::size_t left = m_sound->data.size() - m_uploaded;
    const std::size_t now = std::min(bytes, left);
    if (now > 0) {
        if (pa_stream_write(m_upload, m_sound->data.data() + m_uploaded, now, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            serverLost("the sound server does not take the alarm sound: " + contextError(m_context));
            return;
        }
        m_uploaded += now;
    }
    if (m_uploaded == m_sound->data.size()) {
        pa_stream_set_write_callback(m_upload, nullptr, nullptr);
        pa_stream_finish_upload(m_upload);
    }
}

void PulseSoundPlayer::onUploadState(pa_stream*, void* self) { static_cast<PulseSoundPlayer*>(self)->uploadChanged(); }

void PulseSoundPlayer::uploadChanged() {
    switch (pa_stream_get_state(m_upload)) {
    case PA_STREAM_TERMINATED:
        // The whole sample is in the server's cache.
        if (m_uploaded != m_sound->data.size()) break;
        pa_stream_set_state_callback(m_upload, nullptr, nullptr);
        pa_stream_unref(m_upload);
        m_upload = nullptr;
        m_sampleReady = true;
        setTrouble({});
        if (m_playWanted) startPlay();
        m_playWanted = false;
        return;
    case PA_STREAM_FAILED:
        break;
    default:
        return;
    }
    serverLost("the sound server does not take the alarm sound: " + contextError(m_context));
}

void PulseSoundPlayer::startPlay() {
    pa_operation* op = pa_context_play_sample(m_context, m_sampleName.c_str(), nullptr, PA_VOLUME_NORM,
                                              &PulseSoundPlayer::onPlayed, this);
    if (!op) {
        setTrouble("the sound server does not play the alarm sound: " + contextError(m_context));
        return;
    }
    pa_operation_unref(op);
}

void PulseSoundPlayer::onPlayed(pa_context*, int success, void* self) {
    static_cast<PulseSoundPlayer*>(self)->played(success != 0);
}

void PulseSoundPlayer::played(bool success) {
    // A play the server refuses (no output device, say) is told; the next that
    // it takes ends the trouble.
    if (success)
        setTrouble({});
    else
        setTrouble("the sound server does not play the alarm sound: " + contextError(m_context));
}

void PulseSoundPlayer::armRetry() {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    timeval when{};
    pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(m_retry.count()) * PA_USEC_PER_MSEC);
    if (m_retryEvent)
        api->time_restart(m_retryEvent, &when);
    else
        m_retryEvent = api->time_new(api, &when, &PulseSoundPlayer::onRetry, this);
}

void PulseSoundPlayer::onRetry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
    auto* player = static_cast<PulseSoundPlayer*>(self);
    api->time_free(event);
    player->m_retryEvent = nullptr;
    player->connect();
}

void PulseSoundPlayer::watchSocketFolder() {
    if (m_watchEvent || m_socketFolder.empty()) return;
    if (m_watchFd < 0) m_watchFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watchFd < 0) return;
    // The server makes its folder when it first starts: until then the retry finds it.
    if (::inotify_add_watch(m_watchFd, m_socketFolder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ATTRIB) < 0) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    m_watchEvent = api->io_new(
        api, m_watchFd, PA_IO_EVENT_INPUT,
        [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
            static_cast<PulseSoundPlayer*>(self)->socketFolderChanged();
        },
        this);
}

void PulseSoundPlayer::socketFolderChanged() {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    bool socketCame = false;
    for (ssize_t got; (got = ::read(m_watchFd, buffer.data(), buffer.size())) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            if (event->len > 0 && std::string(event->name) == "native") socketCame = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // Only while the server is away: a working connection is left alone.
    if (!socketCame || m_sampleReady || m_upload) return;
    if (m_context && pa_context_get_state(m_context) != PA_CONTEXT_FAILED &&
        pa_context_get_state(m_context) != PA_CONTEXT_TERMINATED)
        return;
    connect();
}
