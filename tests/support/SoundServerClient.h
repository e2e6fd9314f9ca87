#pragma once
// A client of the session's sound server (PulseAudio's protocol, which
// PipeWire's pulse server speaks too) that changes it as a navigator or his
// desktop would, and follows it through its events.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pa_context;
struct pa_threaded_mainloop;

namespace zelvo::test {

// The test sink's (and the recording's) format: 16-bit mono, at this rate.
inline constexpr int SoundRate = 22050;
// The null sink the tests record: the device under test.
inline constexpr char TestSinkName[] = "alarm";

// The arguments of module-null-sink for a sink of the test sink's format.
std::string nullSinkArguments(const std::string& name);

// A connection to the session's sound server, with a loop thread of its own;
// calls into the library hold the loop's lock.
class PulseConnection {
public:
    explicit PulseConnection(const std::string& name);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Empty once connected, else why not.
    const std::string& error() const { return m_error; }
    pa_threaded_mainloop* loop() const { return m_loop; }
    pa_context* context() const { return m_context; }

private:
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::string m_error;
};

// Every call waits for the server's answer (at most a few seconds).
class SoundServerClient {
public:
    SoundServerClient();
    ~SoundServerClient();
    SoundServerClient(const SoundServerClient&) = delete;
    SoundServerClient& operator=(const SoundServerClient&) = delete;

    bool ok() const;
    std::string error() const;

    // A null sink of the test sink's format loaded through the pulse protocol
    // and made the default output.
    bool addNullSink(const std::string& name);
    // The index of the sink, or -1 when there is none of that name.
    long sinkIndex(const std::string& name);
    // Unloads the module the sink belongs to; false when it belongs to none.
    bool unloadSinkModule(const std::string& name);
    bool muteSink(const std::string& name, bool mute);
    // An entry of the servers' stream-restore table ("sink-input-by-media-role:event"
    // is the desktops' "System Sounds"), volume 0..1.
    bool writeStreamEntry(const std::string& entry, bool mute, double volume);
    bool removeSample(const std::string& name);
    // A sound of the test's (16-bit mono at SoundRate) put in the cache, as a
    // program that ended without removing it leaves it.
    bool uploadSample(const std::string& name, const std::vector<std::int16_t>& sound);
    // The names of the samples in the server's cache, one per sample.
    std::vector<std::string> samples();
    std::string defaultSink();
    // The streams now playing (or waiting for an output), by their media names.
    std::vector<std::string> playing();

    // Waits until the condition holds, looking again at each event of the
    // server; false when the limit passed first.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace zelvo::test
