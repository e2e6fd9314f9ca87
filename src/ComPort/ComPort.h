#pragma once
// One configured instrument port: a serial line, a TCP client socket, or the
// simulated port 0, which has no device and receives only text handed to it.
// Once a second a port reads everything that has arrived, frames NMEA 0183
// sentences from "$" or "!" to the line end, tests their checksums when its
// settings ask for it, splits them into fields, hands the fields to every
// attached instrument, queues the sentences whose id is in its relay mask for
// relaying, and writes the output queued for it.
#include "ComPort/CSerial.h"
#include "ComPort/ComPortClient.h"
#include "ComPort/ComPortSettings.h"
#include "ComPort/NmeaChecksum.h"
#include "ComPort/TcpClientSocket.h"
#include "Utility/ZelvoTimer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // An I/O pass reads everything that waits, in reads of BUFFER_SZ, up to
    // PassReadLimit bytes, and frames at most the newest PassInputLimit of it:
    // what waits beyond that is older than what is kept and is dropped (logged
    // once), so a burst or an instrument faster than the program never makes the
    // values shown old, and one pass stays short.
    static constexpr std::size_t PassInputLimit = 128 * 1024;
    static constexpr std::size_t PassReadLimit = 4 * 1024 * 1024;
    // A serial line's output that waits longer than this at the line's rate is
    // stale by the time it would leave: the oldest sentences are dropped.
    static constexpr int OutputBacklogSeconds = 2;
    // The longest wait of a connect when the port opens.
    static constexpr int SocketConnectWaitMs = 5000;
    // The longest wait of a reconnect within one I/O pass; a slower connect is
    // looked at again at the next pass.
    static constexpr int SocketReconnectWaitMs = 100;
    // A connect still under way after this long is given up and started anew: a
    // peer that comes back answers a fresh connect at once.
    static constexpr double ConnectAttemptSeconds = 10.0;
    // A socket that brought data and then nothing for this long is taken for a
    // peer that is gone without closing (a gateway that lost its power), and is
    // connected again.
    static constexpr double SocketSilenceSeconds = 30.0;

    // Reads the settings of port number portNo from the registry and opens the
    // port; the creator asks isOpen and isConnecting. A socket port waits at most
    // connectWaitMs for its connection at this opening.
    explicit ComPort(int portNo, int connectWaitMs = SocketConnectWaitMs);
    virtual ~ComPort();
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    // 0 on success (the settings are then stored in the registry), else the
    // system's error code (errno) of the failed step. A socket port that does not
    // connect goes on connecting at its I/O passes (isConnecting).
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
    // A socket port without its connection (not made at the opening, or lost):
    // it connects again at its I/O passes until closePort.
    bool isConnecting() const { return socketReconnect; }
    // A socket port whose connect from the opening is still under way: waits at
    // most waitMs for it to finish. True when the port is open.
    bool awaitConnection(int waitMs);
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
    std::uint32_t open(const ComPortSettings& settings, int connectWaitMs);
    std::uint32_t openSocket(int connectWaitMs);
    std::string socketTarget() const;
    void closeSocket();
    // Starts a connect, or looks whether the one under way has finished.
    TcpClientSocket::ConnectState connectStep(int waitMs, int& error);
    // Notes where a connect has got to.
    void noteConnectState(TcpClientSocket::ConnectState state);
    // A socket port whose connection ended: reported, and connected again from
    // the next I/O pass on.
    void connectionLost(const std::string& reason);
    void reconnectStep();
    // Reads what waits on the socket or line into received, at most PassReadLimit
    // bytes (the count read); shed: the oldest bytes of a long burst dropped on the
    // way.
    std::size_t readDevice(std::string& received, std::size_t& shed);
    void noteDroppedInput(std::size_t dropped);
    // A serial line's output beyond what it sends in OutputBacklogSeconds.
    void dropStaleOutput();
    void dispatch(const char* sentence, std::size_t length);
    void showInMonitor(const std::string& text);

    std::string regId;
    std::string lastErrorText;
    CSerial serial;
    std::unique_ptr<TcpClientSocket> socketConnection;
    bool socketConnected = false;
    // The connection is not there (not made at the opening, or ended without
    // closePort): connect again.
    bool socketReconnect = false;
    // A connect is under way.
    bool socketConnecting = false;
    // A failed reconnect has been reported in this outage.
    bool reconnectFailureReported = false;
    // The connection has brought data.
    bool socketHadInput = false;
    ZelvoTimer connectTimer;
    ZelvoTimer socketInputTimer;
    // Input dropped in the current run of passes that could not keep up.
    std::size_t droppedInput = 0;
    // Output dropped since the line last kept up.
    std::size_t droppedOutput = 0;
    // The last sentence ended in a CR: a line feed that follows it ends nothing.
    bool endedInCarriageReturn = false;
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

// Drops the oldest bytes of text so that at most keep remain, cutting after a line
// feed, so that what stays begins with a whole sentence (without a line feed in
// the newest keep bytes, the newest keep bytes stay); the count dropped.
std::size_t dropOldestLines(std::string& text, std::size_t keep);
