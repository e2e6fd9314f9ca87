#pragma once
// Recording doubles of what hangs on a port, and small helpers for the port tests.
#include "ComPort/ComPort.h"
#include "ComPort/NmeaChecksum.h"
#include "platform/Clock.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace porttest {

class RecordingClient : public ComPortClient {
public:
    void handleSentence(const std::vector<std::string>& fields) override { sentences.push_back(fields); }
    void comPortClosing(ComPort* port) override { closedPorts.push_back(port); }
    const std::string& getRegID() const override { return regID; }

    std::vector<std::vector<std::string>> sentences;
    std::vector<ComPort*> closedPorts;
    std::string regID = "test client";
};

class RecordingMonitor : public ComPortMonitor {
public:
    void appendText(const std::string& text) override { shown += text; }
    void comPortClosing(ComPort* port) override { closedPort = port; }

    std::string shown;
    ComPort* closedPort = nullptr;
};

// The text with its "*hh" and CR LF.
inline std::string sentence(const std::string& text) { return text + nmeaSentenceEnding(text); }

// Runs I/O passes until the client has count sentences (a line or socket delivers
// a moment after the write) or about three hundred passes have run.
inline void stepUntil(zelvo::platform::ScopedClockOverride& clock, ComPort& port, RecordingClient& client,
                      std::size_t count) {
    for (int i = 0; i < 300 && client.sentences.size() < count; ++i) {
        clock.advance(1000);
        port.singleStep();
        if (client.sentences.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace porttest
