#pragma once
// Recording doubles of what hangs on a port, and small helpers for the port tests.
#include "ComPort/ComPort.h"
#include "ComPort/NmeaChecksum.h"

#include <string>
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

} // namespace porttest
