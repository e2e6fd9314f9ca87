#pragma once
// One configured instrument port: a serial line, a TCP client socket, or the
// simulated port 0, which has no device and receives only text handed to it.
// Once a second a port reads what has arrived, frames NMEA 0183 sentences from
// "$" or "!" to the line end, tests their checksums when its settings ask for it,
// splits them into fields, hands the fields to every attached instrument, queues
// the sentences whose id is in its relay mask for relaying, and writes the output
// queued for it.
#include "ComPort/CSerial.h"
#include "ComPort/ComPortClient.h"
#include "ComPort/ComPortSettings.h"
#include "ComPort/NmeaChecksum.h"
#include "Utility/ZelvoTimer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TcpClientSocket;

class ComPort {
public:
    // The most one read takes in.
    static constexpr int BUFFER_SZ = 4096;
    // Seconds between two I/O passes.
    static constexpr double IoPeriodSeconds = 1.0;
    // Text handed to simulateInput beyond this is cut by its oldest half.
    static constexpr std::size_t SimulatedInputLimit = 65536;
    static constexpr std::size_t SimulatedInputDrop = 32768;
    // Received bytes that never make a sentence (no line end, no start
    // character) and output a port cannot send are bounded: beyond the limit the
    // oldest bytes go, keeping the newest BufferKeep.
    static constexpr std::size_t BufferLimit = 65536;
    static constexpr std::size_t BufferKeep = 32768;
    // The longest wait of a connect when the port opens.
    static constexpr int SocketConnectWaitMs = 5000;
    // The longest wait of a reconnect within one I/O pass; a slower connect is
    // looked at again at the next pass.
    static constexpr int SocketReconnectWaitMs = 100;

    // Reads the settings of port number portNo from the registry and opens the
    // port; the creator asks isOpen.
    explicit ComPort(int portNo);
    virtual ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // 0 on success (the settings are then stored in the registry), else the
    // system's error code (errno) of the failed step.
    std::uint32_t openPort(const ComPortSettings& settings);
    // Why the last openPort failed, in words a box can show the navigator (the
    // line parameter that cannot be set, the device or server and the system's
    // reason); empty after a successful openPort.
    const std::string& getLastErrorText() const { return lastErrorText; }
    // Closes the line or socket; settings and buffers remain.
    void closePort();
    // A socket port: while connected. Otherwise: the serial line is open, or this
    // is the simulated port.
    bool isOpen() const;
    ComPortSettings& getComPortSettings() { return comPortSettings; }
    const ComPortSettings& getComPortSettings() const { return comPortSettings; }

    // Appends without testing for duplicates; a null pointer is logged and ignored.
    void attachInstrument(ComPortClient* instrument);
    // Removes every occurrence.
    void detachInstrument(ComPortClient* instrument);
    void attachDebugCommPort(ComPortMonitor* monitor);
    void detachDebugCommPort();

    // Queued for the next I/O pass.
    void addToOutBuffer(const std::string& text);
    // Treated as received input at the next read.
    void simulateInput(const std::string& text);

    // One poll: I/O at most once a second, the first pass one second after the
    // opening. True when this call read or wrote anything.
    bool singleStep();
    // The parts of singleStep.
    int readStep();
    int writeStep();
    void notifyInstrumentsStep();
    void notifyInstruments(const std::string& sentence);

    static std::string createComPortRegId(int portNo);

    // What waits in the buffers (for monitors and tests).
    const std::string& getInputBuffer() const { return inputBuffer_p; }
    const std::string& getOutputBuffer() const { return outputBuffer_p; }
    const std::string& getSimulatedInput() const { return simulatedInput; }

private:
    void closeSocket();
    // A socket port whose connection ended: reported, and connected again from
    // the next I/O pass on.
    void connectionLost(const std::string& reason);
    void reconnectStep();
    void dispatch(const char* sentence, std::size_t length);
    void showInMonitor(const std::string& text);

    std::string regId;
    std::string lastErrorText;
    CSerial serial;
    std::unique_ptr<TcpClientSocket> socketConnection;
    bool socketConnected = false;
    // The connection ended without closePort: connect again.
    bool socketReconnect = false;
    // A reconnect is under way.
    bool socketConnecting = false;
    ComPortSettings comPortSettings;
    std::string inputBuffer_p;
    std::string outputBuffer_p;
    std::string simulatedInput;
    std::vector<ComPortClient*> instruments;
    ComPortMonitor* debugCommPort = nullptr;
    ZelvoTimer ioTimer;
    char inBuf[BUFFER_SZ];
    // The fields of the sentence being dispatched, reused from one to the next.
    std::vector<std::string> fields;
};
