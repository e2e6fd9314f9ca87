#pragma once
// A sound played through the session's PulseAudio server (PipeWire's pulse
// server as well). The file is decoded once and handed to the server's sample
// cache under one name of the program's; each play asks the server to play
// that sample, so a play has no stream of ours to run dry and is heard whole.
// The server is found the standard way (PULSE_SERVER, else the socket in
// XDG_RUNTIME_DIR) and followed: when it goes, the player waits for its socket
// to come again and connects anew, with a retry every few seconds as a safety
// net for servers whose coming it cannot see.
//
// Each play is followed until it ends: a play the server refuses, does not
// put on an output within a short time, or puts on an output that is muted,
// silenced or leads to no device is a sound the navigator does not hear, and
// trouble() says why. A play left unanswered makes the player connect anew.
#include "KernalSettings/AlarmSound.h"
#include "KernalSettings/PulseTimer.h"
#include "KernalSettings/SoundOutputCheck.h"
#include "KernalSettings/WaveFile.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct pa_context;
struct pa_io_event;
struct pa_sample_info;
struct pa_sink_info;
struct pa_sink_input_info;
struct pa_source_output_info;
struct pa_stream;
struct pa_threaded_mainloop;

class PulseSoundPlayer final : public AlarmSoundPlayer {
public:
    // The name of the sound in the server's cache: one for the program, so
    // that a run that ended without removing it leaves nothing to pile up.
    static constexpr char SampleName[] = "ZelvoC.alarm";
    // A play not on an output this long after it was asked for is not heard.
    static constexpr std::chrono::milliseconds AnswerLimit{2000};
    // The environment setting that names the null sink a test records from:
    // the tests' device, where a user's null sink leads nowhere.
    static constexpr char DeviceUnderTestVariable[] = "ZELVO_SOUND_DEVICE_UNDER_TEST";

    explicit PulseSoundPlayer(const std::filesystem::path& file,
                              std::chrono::milliseconds retry = std::chrono::seconds(3));
    ~PulseSoundPlayer() override;
    PulseSoundPlayer(const PulseSoundPlayer&) = delete;
    PulseSoundPlayer& operator=(const PulseSoundPlayer&) = delete;

    void play() override;
    AlarmSoundTrouble trouble() const override;

private:
    // One play, from the ask until its stream ends.
    struct Play {
        bool asked = false;
        bool sent = false;
        // The sample the server lost went there again for this play.
        bool reuploaded = false;
        std::uint32_t stream = UINT32_MAX;  // the server's index of the play's stream
        bool onOutput = false;
        PlayedStream facts;
        bool judged = false;
        bool heardAtLastLook = true;
    };

    // Everything below runs with the main loop's lock held.
    void connect();
    void dropContext();
    void serverLost(const std::string& reason);
    void contextChanged();
    void startUpload();
    void uploadChanged();
    void uploadWanted(std::size_t bytes);
    void sendPlay();
    void played(std::uint32_t stream);
    void sampleLookedUp(const pa_sample_info* sample, int eol);
    void serverEvent(unsigned facility, unsigned type, std::uint32_t index);
    void askStream(std::uint32_t stream);
    void streamSeen(const pa_sink_input_info& stream);
    void outputSeen(const pa_sink_info& sink);
    void readersSeen(const pa_source_output_info* reader, int eol);
    void judge();
    void playEnded();
    void answerLimitPassed();
    void removeStranded();
    void watchSocketFolder();
    void socketFolderChanged();
    void setLinkTrouble(AlarmSoundTrouble trouble);
    void setPlayTrouble(AlarmSoundTrouble trouble);

    static void onContextState(pa_context* context, void* self);
    static void onUploadState(pa_stream* stream, void* self);
    static void onUploadWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onPlayed(pa_context* context, std::uint32_t stream, void* self);

    std::optional<WaveSound> m_sound;
    std::string m_deviceUnderTest;
    std::chrono::milliseconds m_retryDelay;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_upload = nullptr;
    std::size_t m_uploaded = 0;
    bool m_sampleReady = false;
    Play m_play;
    // The server refused the last play for want of an output: the next one
    // goes over a new connection (see sampleLookedUp).
    bool m_newConnectionFirst = false;
    // The output the play went to, and the index of its monitor.
    std::optional<SoundOutput> m_output;
    std::uint32_t m_outputMonitor = UINT32_MAX;
    // Streams of plays the server made but never put on an output: taken
    // away over the next connection, so that none is left in the server.
    std::vector<std::uint32_t> m_stranded;
    // The time limit of the play on its way.
    PulseTimer m_answerLimit{[this] { answerLimitPassed(); }};
    // The safety net for a server whose coming the socket folder does not show.
    PulseTimer m_retry{[this] { connect(); }};
    // The folder of the server's socket, watched for the socket's coming.
    std::filesystem::path m_socketFolder;
    int m_watchFd = -1;
    pa_io_event* m_watchEvent = nullptr;

    mutable std::mutex m_troubleMutex;
    // Whether the server is there with the sound in its cache.
    AlarmSoundTrouble m_linkTrouble;
    // What the last play that told anything told.
    AlarmSoundTrouble m_playTrouble;
};
