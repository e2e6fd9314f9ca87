#pragma once
// A sound played through the session's PulseAudio server (PipeWire's pulse
// server as well). The file is decoded once and handed to the server's sample
// cache; each play asks the server to play that sample, so a play has no
// stream of ours to run dry and is heard whole. The server is found the
// standard way (PULSE_SERVER, else the socket in XDG_RUNTIME_DIR) and
// followed: when it goes, the player waits for its socket to come again and
// connects anew, with a retry every few seconds as a safety net for servers
// whose coming it cannot see.
#include "KernalSettings/AlarmSound.h"
#include "KernalSettings/WaveFile.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

struct pa_context;
struct pa_mainloop_api;
struct timeval;
struct pa_io_event;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

class PulseSoundPlayer final : public AlarmSoundPlayer {
public:
    explicit PulseSoundPlayer(const std::filesystem::path& file,
                              std::chrono::milliseconds retry = std::chrono::seconds(3));
    ~PulseSoundPlayer() override;
    PulseSoundPlayer(const PulseSoundPlayer&) = delete;
    PulseSoundPlayer& operator=(const PulseSoundPlayer&) = delete;

    void play() override;
    std::string trouble() const override;

private:
    // Everything below runs with the main loop's lock held.
    void connect();
    void dropContext();
    void serverLost(const std::string& reason);
    void contextChanged();
    void uploadChanged();
    void uploadWanted(std::size_t bytes);
    void startPlay();
    void played(bool success);
    void armRetry();
    void watchSocketFolder();
    void socketFolderChanged();
    void setTrouble(std::string reason);

    static void onContextState(pa_context* context, void* self);
    static void onUploadState(pa_stream* stream, void* self);
    static void onUploadWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onPlayed(pa_context* context, int success, void* self);
    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const timeval* when, void* self);

    std::optional<WaveSound> m_sound;
    std::string m_sampleName;
    std::chrono::milliseconds m_retry;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_upload = nullptr;
    std::size_t m_uploaded = 0;
    bool m_sampleReady = false;
    // A play asked for while the sample was on its way to the server.
    bool m_playWanted = false;
    pa_time_event* m_retryEvent = nullptr;
    // The folder of the server's socket, watched for the socket's coming.
    std::filesystem::path m_socketFolder;
    int m_watchFd = -1;
    pa_io_event* m_watchEvent = nullptr;

    mutable std::mutex m_troubleMutex;
    std::string m_trouble;
};
