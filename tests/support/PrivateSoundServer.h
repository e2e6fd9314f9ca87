#pragma once
// A sound server of the test's own, as a navigator's desktop runs one: a
// private PulseAudio daemon, or a private PipeWire (the daemon, its pulse
// server and the wireplumber session manager, with configuration and state of
// their own; the session manager makes the test sink, as it makes a desktop's
// devices), in the test's runtime folder ($XDG_RUNTIME_DIR, where a program
// started by the test finds it the standard way). It plays into a null sink of
// the alarm sound's format, whose monitor the test records as a listener would
// hear it; with the always-sink module, as desktops load it, a dummy output
// takes the sink's place when it goes. Nothing leaves the machine: the servers
// listen on their sockets in that folder only.
#include "support/SoundServerClient.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelvo::test {

enum class SoundServerKind { PulseAudio, PipeWire };
std::string nameOf(SoundServerKind kind);

class PrivateSoundServer {
public:
    // withSink false: a server with no output device at all, not even a dummy.
    // Names the test sink as the device under test to the programs the test
    // starts.
    explicit PrivateSoundServer(SoundServerKind kind = SoundServerKind::PulseAudio, bool withSink = true);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the server and waits until it takes connections and plays to
    // the test sink; false (the reason in log()) when it did not within the
    // limit.
    bool start(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Ends it as a crash does (SIGKILL, its sockets left behind) and waits
    // until it has gone.
    void kill();
    // Ends it as a desktop does at log-out (SIGTERM).
    void stop();
    bool running() const;
    SoundServerKind kind() const { return m_kind; }

    // The test sink unplugged (the always-sink module then puts its dummy
    // output in its place), and plugged in again as the default output.
    bool removeTestSink();
    bool addTestSink();

    // Every process of the server stops, as one that hangs, and goes on
    // (and is there once it answers again; a process that ended meanwhile is
    // started again, as the desktop's service manager does).
    void hang();
    bool resume(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // PipeWire's session manager ends as in a crash, or starts again (and is
    // there once it has made that sink the default output again).
    void killSessionManager();
    bool startSessionManager(const std::string& defaultSink = TestSinkName,
                             std::chrono::milliseconds limit = std::chrono::seconds(30));

    // What the server's processes wrote.
    std::string log() const;

private:
    struct Process;
    bool startPulseAudio(std::chrono::steady_clock::time_point deadline);
    bool startPipeWire(std::chrono::steady_clock::time_point deadline);
    bool plugTestSink(bool in);
    void end(int signal);

    SoundServerKind m_kind;
    bool m_withSink;
    std::filesystem::path m_folder;
    std::vector<std::unique_ptr<Process>> m_processes;
};

// The monitor of the server's sink recorded from the moment it is made until
// it goes (or the server does), in chunks of 25 ms, each stamped on arrival.
class SoundRecording {
public:
    SoundRecording();
    ~SoundRecording();
    SoundRecording(const SoundRecording&) = delete;
    SoundRecording& operator=(const SoundRecording&) = delete;

    // False when the recording could not start (the reason in error()).
    bool ok() const;
    std::string error() const;
    // The samples recorded so far.
    std::vector<std::int16_t> samples() const;
    // When the chunk holding the sample arrived.
    std::chrono::steady_clock::time_point stampOf(std::size_t sample) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// One play of a sound found in a recording: where it begins, and how well
// the recording matches the sound over the sound's whole length (1: the very
// sound; a play cut short or in pieces matches far less).
struct HeardSound {
    std::size_t start = 0;
    double match = 0.0;
    double seconds() const { return static_cast<double>(start) / SoundRate; }
};

// The 16-bit mono samples of a WAVE file of that format (the alarm sound).
std::vector<std::int16_t> waveSamples(const std::filesystem::path& file);
// Every stretch of the recording where something sounds, matched against the
// sound: each one that has come whole into the recording (a stretch still
// coming in is left for a later look).
std::vector<HeardSound> soundsHeard(const std::vector<std::int16_t>& recording,
                                    const std::vector<std::int16_t>& sound);
// The plays that match the sound whole (match of at least 0.9).
std::size_t wholePlays(const std::vector<HeardSound>& heard);
// The whole plays that begin at or after the sample.
std::size_t wholePlaysFrom(const std::vector<HeardSound>& heard, std::size_t sample);
// The longest stretch without a whole play between the two samples, seconds.
double longestSilence(const std::vector<HeardSound>& heard, std::size_t sound, std::size_t from, std::size_t to);
std::string describe(const std::vector<HeardSound>& heard);

} // namespace zelvo::test
