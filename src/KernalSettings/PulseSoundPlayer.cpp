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
};

std::string contextError(pa_context* context) {
    return context ? pa_strerror(pa_context_errno(context)) : "no connection";
}

// Sent on and forgotten: its answer, if any, is followed through events.
void forget(pa_operation* operation) {
    if (operation) pa_operation_unref(operation);
}

bool silent(const pa_cvolume& volume) {
    return pa_cvolume_valid(&volume) && pa_cvolume_max(&volume) == PA_VOLUME_MUTED;
}

std::string property(const pa_proplist* properties, const char* key) {
    const char* value = properties ? pa_proplist_gets(properties, key) : nullptr;
    return value ? value : "";
}

using Cause = AlarmSoundTrouble::Cause;

// The program as the server and the desktop's sound settings name it.
constexpr char ApplicationName[] = "ZelvoC";

} // namespace

PulseSoundPlayer::PulseSoundPlayer(const std::filesystem::path& file, std::chrono::milliseconds retry) : m_retryDelay(retry) {
    if (const char* device = std::getenv(DeviceUnderTestVariable)) m_deviceUnderTest = device;
    std::string error;
    m_sound = readWaveFile(file, error);
    if (!m_sound) {
        setLinkTrouble({Cause::BadFile, "the sound file cannot be played: " + error});
        return;
    }
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        setLinkTrouble({Cause::NoServer, "no sound: the sound library cannot start"});
        return;
    }
    pa_threaded_mainloop_set_name(m_loop, "alarm sound");
    m_socketFolder = defaultSocketFolder();
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        setLinkTrouble({Cause::NoServer, "no sound: the sound library cannot start"});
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
        m_retry.cancel();
        m_answerLimit.cancel();
        if (m_watchEvent) api->io_free(m_watchEvent);
        m_watchEvent = nullptr;
        // The server keeps a cached sample until it is removed: ours goes with
        // us. Waited for until the server answers, or for half a second at
        // most: a server that hangs does not keep the program from ending.
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        }
        if (m_context && m_sampleReady && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
            PulseAnswerWait removal{m_loop};
            pa_operation* op = pa_context_remove_sample(m_context, SampleName, &PulseAnswerWait::onAnswer, &removal);
            PulseTimer limit([&removal] { removal.end(); });
            limit.arm(api, std::chrono::milliseconds(500));
            while (op && !removal.over && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
                pa_threaded_mainloop_wait(m_loop);
            limit.cancel();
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
    // One play on its way at a time: a server that does not answer collects
    // no pile of plays, and its time limit ends the wait.
    if (m_play.asked && !m_play.onOutput) return;
    if (!m_context || pa_context_get_state(m_context) == PA_CONTEXT_FAILED ||
        pa_context_get_state(m_context) == PA_CONTEXT_TERMINATED)
        return;
    if (m_newConnectionFirst) {
        m_newConnectionFirst = false;
        connect();
        if (!m_context) return;
    }
    m_play = Play{};
    m_play.asked = true;
    m_answerLimit.arm(pa_threaded_mainloop_get_api(m_loop), AnswerLimit);
    // Otherwise sent as soon as the sample is in the server's cache.
    if (m_sampleReady) sendPlay();
}

AlarmSoundTrouble PulseSoundPlayer::trouble() const {
    std::lock_guard<std::mutex> lock(m_troubleMutex);
    return m_linkTrouble.heard() ? m_playTrouble : m_linkTrouble;
}

void PulseSoundPlayer::setLinkTrouble(AlarmSoundTrouble trouble) {
    std::lock_guard<std::mutex> lock(m_troubleMutex);
    m_linkTrouble = std::move(trouble);
}

void PulseSoundPlayer::setPlayTrouble(AlarmSoundTrouble trouble) {
    std::lock_guard<std::mutex> lock(m_troubleMutex);
    m_playTrouble = std::move(trouble);
}

void PulseSoundPlayer::connect() {
    dropContext();
    m_retry.cancel();
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, ApplicationName);
    // A role of its own: the servers give a sample played without one the
    // role of the desktop's event sounds, whose volume many people turn off.
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "alarm");
    m_context = pa_context_new_with_proplist(api, ApplicationName, properties);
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
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_sampleReady = false;
    m_uploaded = 0;
    m_play = Play{};
    m_answerLimit.cancel();
}

void PulseSoundPlayer::serverLost(const std::string& reason) {
    setLinkTrouble({Cause::NoServer, reason});
    // Indexes of a server that may have gone name nothing of ours any more.
    m_stranded.clear();
    m_sampleReady = false;
    m_play = Play{};
    m_answerLimit.cancel();
    watchSocketFolder();
    m_retry.arm(pa_threaded_mainloop_get_api(m_loop), m_retryDelay);
}

void PulseSoundPlayer::onContextState(pa_context*, void* self) { static_cast<PulseSoundPlayer*>(self)->contextChanged(); }

void PulseSoundPlayer::contextChanged() {
    switch (pa_context_get_state(m_context)) {
    case PA_CONTEXT_READY:
        if (m_upload || m_sampleReady) return;
        // Told of the plays' streams, and of a sample the server loses.
        pa_context_set_subscribe_callback(
            m_context,
            [](pa_context*, pa_subscription_event_type_t event, std::uint32_t index, void* self) {
                static_cast<PulseSoundPlayer*>(self)->serverEvent(event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK,
                                                                  event & PA_SUBSCRIPTION_EVENT_TYPE_MASK, index);
            },
            this);
        forget(pa_context_subscribe(
            m_context, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SAMPLE_CACHE),
            nullptr, nullptr));
        removeStranded();
        startUpload();
        return;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Dropped from the retry or the watch, not inside the library's call.
        serverLost("no sound server: " + contextError(m_context));
        return;
    default:
        return;
    }
}

void PulseSoundPlayer::startUpload() {
    if (m_upload) return;
    const pa_sample_spec spec{m_sound->bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE,
                              static_cast<std::uint32_t>(m_sound->rate),
                              static_cast<std::uint8_t>(m_sound->channels)};
    m_sampleReady = false;
    m_uploaded = 0;
    // Under the one name, a copy left by an earlier run is replaced.
    m_upload = pa_stream_new(m_context, SampleName, &spec, nullptr);
    if (!m_upload) {
        serverLost("the sound server does not take the alarm sound: " + contextError(m_context));
        return;
    }
    pa_stream_set_state_callback(m_upload, &PulseSoundPlayer::onUploadState, this);
    pa_stream_set_write_callback(m_upload, &PulseSoundPlayer::onUploadWrite, this);
    if (pa_stream_connect_upload(m_upload, m_sound->data.size()) < 0)
        serverLost("the sound server does not take the alarm sound: " + contextError(m_context));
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
        setLinkTrouble({});
        if (m_play.asked && !m_play.sent) sendPlay();
        return;
    case PA_STREAM_FAILED:
        break;
    default:
        return;
    }
    serverLost("the sound server does not take the alarm sound: " + contextError(m_context));
}

void PulseSoundPlayer::sendPlay() {
    m_play.sent = true;
    forget(pa_context_play_sample_with_proplist(m_context, SampleName, nullptr, PA_VOLUME_NORM, nullptr,
                                                &PulseSoundPlayer::onPlayed, this));
}

void PulseSoundPlayer::onPlayed(pa_context*, std::uint32_t stream, void* self) {
    static_cast<PulseSoundPlayer*>(self)->played(stream);
}

void PulseSoundPlayer::played(std::uint32_t stream) {
    if (!m_play.asked) return;
    if (stream != PA_INVALID_INDEX) {
        m_play.stream = stream;
        askStream(stream);
        return;
    }
    // Refused for want of the sample or of an output: the cache tells which.
    if (pa_context_errno(m_context) == PA_ERR_NOENTITY) {
        forget(pa_context_get_sample_info_by_name(
            m_context, SampleName,
            [](pa_context*, const pa_sample_info* sample, int eol, void* self) {
                static_cast<PulseSoundPlayer*>(self)->sampleLookedUp(sample, eol);
            },
            this));
        return;
    }
    setPlayTrouble({Cause::Refused, "the sound server does not play the alarm sound: " + contextError(m_context)});
    m_play = Play{};
    m_answerLimit.cancel();
}

void PulseSoundPlayer::sampleLookedUp(const pa_sample_info* sample, int eol) {
    if (eol > 0) return;
    if (eol == 0 && sample) {
        // Ours is there: it is the output that is missing.
        if (!m_play.asked || !m_play.sent) return;
        setPlayTrouble({Cause::NoDevice, "the sound server has no output device to play the alarm sound on"});
        // PipeWire's pulse server may go on refusing a connection every play
        // once its outputs have changed, though a device is there again for
        // any new connection.
        m_newConnectionFirst = true;
        m_play = Play{};
        m_answerLimit.cancel();
        return;
    }
    if (!m_play.asked || !m_play.sent) return;
    if (m_play.reuploaded) {
        setPlayTrouble({Cause::Refused, "the sound server loses the alarm sound as soon as it has it"});
        m_play = Play{};
        m_answerLimit.cancel();
        return;
    }
    // The server lost the sample: it goes there again, and the play waiting
    // for it is sent once it is there.
    m_play.reuploaded = true;
    m_play.sent = false;
    m_sampleReady = false;
    startUpload();
}

void PulseSoundPlayer::serverEvent(unsigned facility, unsigned type, std::uint32_t index) {
    if (facility == PA_SUBSCRIPTION_EVENT_SAMPLE_CACHE) {
        if (type != PA_SUBSCRIPTION_EVENT_REMOVE || !m_sampleReady) return;
        forget(pa_context_get_sample_info_by_name(
            m_context, SampleName,
            [](pa_context*, const pa_sample_info*, int eol, void* self) {
                auto* player = static_cast<PulseSoundPlayer*>(self);
                if (eol < 0 && player->m_sampleReady) {
                    player->m_sampleReady = false;
                    player->startUpload();
                }
            },
            this));
        return;
    }
    if (facility != PA_SUBSCRIPTION_EVENT_SINK_INPUT || index != m_play.stream || !m_play.asked) return;
    if (type == PA_SUBSCRIPTION_EVENT_REMOVE) {
        playEnded();
        return;
    }
    askStream(index);
}

void PulseSoundPlayer::askStream(std::uint32_t stream) {
    forget(pa_context_get_sink_input_info(
        m_context, stream,
        [](pa_context*, const pa_sink_input_info* info, int eol, void* self) {
            if (eol == 0 && info) static_cast<PulseSoundPlayer*>(self)->streamSeen(*info);
        },
        this));
}

void PulseSoundPlayer::streamSeen(const pa_sink_input_info& stream) {
    if (!m_play.asked || stream.index != m_play.stream) return;
    // A stream not yet on an output has no volume of its own to read either.
    if (stream.sink == PA_INVALID_INDEX) return;
    if (!m_play.onOutput) {
        m_play.onOutput = true;
        m_answerLimit.cancel();
    }
    m_play.facts = {stream.mute != 0, silent(stream.volume)};
    m_output.reset();
    forget(pa_context_get_sink_info_by_index(
        m_context, stream.sink,
        [](pa_context*, const pa_sink_info* sink, int eol, void* self) {
            auto* player = static_cast<PulseSoundPlayer*>(self);
            if (eol == 0 && sink)
                player->outputSeen(*sink);
            else if (eol < 0)
                player->judge();
        },
        this));
}

void PulseSoundPlayer::outputSeen(const pa_sink_info& sink) {
    SoundOutput output;
    output.name = sink.name ? sink.name : "";
    output.description = sink.description ? sink.description : "";
    output.muted = sink.mute != 0;
    output.silent = silent(sink.volume);
    output.nullSink = isNullSink(sink.driver ? sink.driver : "", property(sink.proplist, "factory.name"));
    m_output = output;
    if (!output.nullSink || output.name == m_deviceUnderTest) {
        judge();
        return;
    }
    // Whether anything takes the null sink's monitor on is told by the
    // streams that record it.
    m_outputMonitor = sink.monitor_source;
    m_output->monitorReaders = 0;
    forget(pa_context_get_source_output_info_list(
        m_context,
        [](pa_context*, const pa_source_output_info* reader, int eol, void* self) {
            static_cast<PulseSoundPlayer*>(self)->readersSeen(reader, eol);
        },
        this));
}

void PulseSoundPlayer::readersSeen(const pa_source_output_info* reader, int eol) {
    if (!m_output) return;
    if (eol == 0 && reader) {
        if (reader->source == m_outputMonitor) ++m_output->monitorReaders;
        return;
    }
    judge();
}

void PulseSoundPlayer::judge() {
    if (!m_play.asked || !m_play.onOutput) return;
    const AlarmSoundTrouble verdict = judgePlay(m_play.facts, m_output, m_deviceUnderTest);
    m_play.judged = true;
    // Told at once when it is not heard; that it is heard is told once the
    // play has ended as its last look found it. The last look, not the
    // first, holds: PipeWire's pulse server tells a new stream's volume as
    // 0 % until it has the stream's own volume, and then tells of the change.
    m_play.heardAtLastLook = verdict.heard();
    if (!verdict.heard()) setPlayTrouble(verdict);
}

void PulseSoundPlayer::playEnded() {
    if (!m_play.onOutput)
        setPlayTrouble({Cause::Refused, "the sound server ended the alarm sound without playing it"});
    else if (m_play.judged && m_play.heardAtLastLook)
        setPlayTrouble({});
    m_play.stream = PA_INVALID_INDEX;
    m_play.asked = false;
    m_answerLimit.cancel();
}

void PulseSoundPlayer::answerLimitPassed() {
    if (!m_play.asked || m_play.onOutput) return;
    setPlayTrouble({Cause::NoAnswer, "the sound server has not played the alarm sound " +
                                         std::to_string(AnswerLimit.count() / 1000) + " s after it was asked to"});
    if (m_play.stream != PA_INVALID_INDEX) m_stranded.push_back(m_play.stream);
    // A server that hangs, or one whose session manager has gone, may answer
    // a new connection: the sound goes there again.
    connect();
}

void PulseSoundPlayer::removeStranded() {
    // Taken away only while it still is a play of ours that no output took:
    // the index may have gone to another stream since.
    for (const std::uint32_t stream : m_stranded)
        forget(pa_context_get_sink_input_info(
            m_context, stream,
            [](pa_context* context, const pa_sink_input_info* info, int eol, void*) {
                if (eol == 0 && info && info->sink == PA_INVALID_INDEX &&
                    property(info->proplist, PA_PROP_MEDIA_NAME) == PulseSoundPlayer::SampleName &&
                    property(info->proplist, PA_PROP_APPLICATION_NAME) == ApplicationName)
                    forget(pa_context_kill_sink_input(context, info->index, nullptr, nullptr));
            },
            nullptr));
    m_stranded.clear();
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
