/*
 * Runs the I/O of one port as passes driven by singleStep: reconnect a lost socket, read, frame
 * and dispatch sentences, then write. Received and simulated bytes meet in one input buffer, from
 * which complete sentences are cut and handed as fields to the attached instruments, while an
 * unfinished one waits for the next pass. Output collects in its own buffer until a pass hands it
 * to the device. Three flags carry the state of a socket (connected, connecting, to be
 * reconnected) and change together as a connect advances, is lost or is closed. Buffers are
 * bounded by dropping their oldest bytes, and nothing here locks, so calls must not overlap.
 */
#include "ComPort/ComPort.h"

#include "ComPort/PortClock.h"
#include "ComPort/RelayList.h"
#include "Exceptions/Logger.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {
// These marks go to the monitor only, never into the input buffer, so they cannot be framed as
// input.
constexpr char ChecksumErrorMark[] = "\r\n-CHECKSUM ERROR-\r\n";
constexpr char ConnectionLostMark[] = "\r\n-CONNECTION LOST-\r\n";
constexpr char InputDroppedMark[] = "\r\n-INPUT DROPPED-\r\n";

std::string errorText(int error) { return std::strerror(error); }

// Changes ASCII letters only, whatever the locale.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A run of passes that drop bytes, counted in run: a log line at its first drop
// and one with the total once a pass drops nothing again, so that a port that
// stays behind does not fill the log.
template <class FirstDropText, class CaughtUpText>
void noteDropRun(std::size_t& run, std::size_t dropped, const char* where, FirstDropText firstDropText,
                 CaughtUpText caughtUpText) {
    // Passes that drop 300, 200 and 0 bytes log the 300 at once and the total of 500 at the third
    // pass. A call with zero is what ends a run, so callers must also report the passes without a
    // drop.
    if (dropped == 0) {
        if (run > 0) ZELVO_LOG(where, caughtUpText(run));
        run = 0;
        return;
    }
    if (run == 0) ZELVO_LOG(where, firstDropText(dropped));
    run += dropped;
}
} // namespace

// A failed opening does not throw; the object stays usable and keeps its reason in lastErrorText.
ComPort::ComPort(int portNo, int connectWaitMs)
    : regId(createComPortRegId(portNo)),
      connectTimer(millisecondClockCounter()),
      socketInputTimer(millisecondClockCounter()),
      ioTimer(millisecondClockCounter()) {
    ZELVO_TRACE("ComPort::ComPort");
    comPortSettings.readFromRegistry(regId);
    // Set after the registry is read, so the number asked for wins over a stored one.
    comPortSettings.setPortNo(portNo);
    open(comPortSettings, connectWaitMs);
}

ComPort::~ComPort() {
    ZELVO_TRACE("ComPort::~ComPort");
    // Works on a copy, because an instrument may detach itself while it is told of the closing,
    // which would change the list under the loop.
    const std::vector<ComPortClient*> attached = instruments;
    for (ComPortClient* instrument : attached) instrument->comPortClosing(this);
    if (debugCommPort != nullptr) debugCommPort->comPortClosing(this);
    closeSocket();
    instruments.clear();
}

std::string ComPort::createComPortRegId(int portNo) { return comPortRegistryKey(portNo); }

std::uint32_t ComPort::openPort(const ComPortSettings& settings) { return open(settings, SocketConnectWaitMs); }

// Used by the constructor and by openPort, which differ in how long a socket may wait. The
// constructor passes comPortSettings itself, so the assignment below can be a self-assignment.
std::uint32_t ComPort::open(const ComPortSettings& settings, int connectWaitMs) {
    ZELVO_TRACE("ComPort::openPort");
    ZELVO_LOG("ComPort::openPort", settings.toString());
    ioTimer.restart();
    comPortSettings = settings;
    lastErrorText.clear();

    // Both kinds of device are closed whatever the new settings say, since the port may have been
    // the other kind before. The serial line must be closed in any case: CSerial::Open returns at
    // once on an open line and would ignore the new parameters.
    serial.Close();
    closeSocket();
    socketConnected = false;
    socketReconnect = false;
    socketConnecting = false;

    if (comPortSettings.getSocketConnection()) {
        ZELVO_LOG("ComPort::openPort", "socket");
        ZELVO_LOG("ComPort::openPort", "creating socket");
        return openSocket(connectWaitMs);
    }

    if (comPortSettings.getPortNo() != ComPortSettings::SimulatedPortNo) {
        ZELVO_LOG("ComPort::openPort", "serial");
        if (!serial.Open(comPortSettings)) {
            ZELVO_LOG("ComPort::openPort", "error, failed to open serial port");
            // The caller reads 0 as success, so a failure without a code becomes EIO.
            const int error = serial.getLastError() != 0 ? serial.getLastError() : EIO;
            lastErrorText = serial.getLastErrorText().empty() ? errorText(error) : serial.getLastErrorText();
            return static_cast<std::uint32_t>(error);
        }
    } else {
        ZELVO_LOG("ComPort::openPort", "simulated serial");
    }
    // Reached only by an opening that worked, so settings that fail never replace the stored ones.
    comPortSettings.writeToRegistry(regId);
    return 0;
}

// A socket that does not connect now is not given up: it connects again at the
// I/O passes, as after a lost connection. Whoever opened the port reports this
// failure; the passes report only a later one.
std::uint32_t ComPort::openSocket(int connectWaitMs) {
    // Set before the first try and cleared only by a connect that succeeds or by closing, so each
    // failure below leaves the port reconnecting.
    socketReconnect = true;
    reconnectFailureReported = true;
    int error = 0;
    switch (connectStep(connectWaitMs, error)) {
    case TcpClientSocket::ConnectState::Connected: comPortSettings.writeToRegistry(regId); return 0;
    // The connect is still under way: the caller gets a timeout, but the socket is kept, and
    // awaitConnection or the next pass can still finish it.
    case TcpClientSocket::ConnectState::InProgress: error = ETIMEDOUT; break;
    case TcpClientSocket::ConnectState::Failed: break;
    }
    if (error == 0) error = ECONNREFUSED;
    lastErrorText = "Could not connect to " + socketTarget() + ": " + errorText(error);
    ZELVO_LOG("ComPort::openPort", "error, could not connect to " + socketTarget() + ": " + errorText(error));
    return static_cast<std::uint32_t>(error);
}

std::string ComPort::socketTarget() const {
    return comPortSettings.getSocketAddress() + ":" + std::to_string(comPortSettings.getSocketPort());
}

// An attempt under way is only polled, without waiting; waitMs counts just for a fresh one. With
// passes a second apart, a connect is polled until its age reaches 10 seconds, and that pass
// replaces the socket with a new one. If the socket cannot be created, the state stays Failed and
// error tells why.
TcpClientSocket::ConnectState ComPort::connectStep(int waitMs, int& error) {
    error = 0;
    TcpClientSocket::ConnectState state = TcpClientSocket::ConnectState::Failed;
    if (socketConnecting && socketConnection && connectTimer.elapsedSeconds() < ConnectAttemptSeconds) {
        state = socketConnection->pollConnect(0, error);
    } else {
        connectTimer.restart();
        socketConnection = std::make_unique<TcpClientSocket>();
        error = socketConnection->create();
        if (error == 0)
            state = socketConnection->startConnect(comPortSettings.getSocketAddress(),
                                                   comPortSettings.getSocketPort(), waitMs, error);
    }
    noteConnectState(state);
    return state;
}

// The one place where a connect's outcome becomes flags, shared by the opening, the passes and
// awaitConnection. A failure leaves socketReconnect alone, so the next pass tries again.
void ComPort::noteConnectState(TcpClientSocket::ConnectState state) {
    switch (state) {
    case TcpClientSocket::ConnectState::Connected:
        socketConnected = true;
        socketConnecting = false;
        socketReconnect = false;
        reconnectFailureReported = false;
        // The silence test starts afresh with each connection: a peer that has not sent anything
        // yet is not taken for gone.
        socketHadInput = false;
        socketInputTimer.restart();
        break;
    case TcpClientSocket::ConnectState::InProgress: socketConnecting = true; break;
    case TcpClientSocket::ConnectState::Failed:
        socketConnection.reset();
        socketConnecting = false;
        break;
    }
}

// Starts no connect of its own: with none under way it just reports whether the port is open. A
// failure here is not logged, and the passes go on trying.
bool ComPort::awaitConnection(int waitMs) {
    if (socketConnecting && socketConnection) {
        int error = 0;
        noteConnectState(socketConnection->pollConnect(waitMs, error));
        if (socketConnected) {
            ZELVO_LOG("ComPort::awaitConnection", "connected to " + socketTarget());
            comPortSettings.writeToRegistry(regId);
        }
    }
    return isOpen();
}

void ComPort::closePort() {
    ZELVO_TRACE("ComPort::closePort");
    if (comPortSettings.getPortNo() != ComPortSettings::SimulatedPortNo) serial.Close();
    closeSocket();
    socketConnected = false;
    // Without this the next pass would connect the closed socket again.
    socketReconnect = false;
    socketConnecting = false;
}

void ComPort::closeSocket() {
    if (!socketConnection) return;
    ZELVO_LOG("ComPort::closeSocket", "closing socket");
    socketConnection->close();
    socketConnection.reset();
}

bool ComPort::isOpen() const {
    if (comPortSettings.getSocketConnection()) return socketConnected;
    // The simulated port has nothing to open or close, so it counts as open even after closePort.
    return serial.isOpen() || comPortSettings.getPortNo() == ComPortSettings::SimulatedPortNo;
}

void ComPort::attachInstrument(ComPortClient* instrument) {
    if (instrument == nullptr) {
        ZELVO_LOG("ComPort::attachInstrument", "trying to attach NULL instrument???");
        return;
    }
    ZELVO_LOG("ComPort::attachInstrument", "attaching instrument with regID: " + instrument->getRegID());
    // The pointer is not owned: an instrument must detach before it is destroyed. One attached
    // twice gets each sentence twice.
    instruments.push_back(instrument);
}

void ComPort::detachInstrument(ComPortClient* instrument) {
    if (instrument == nullptr) {
        ZELVO_LOG("ComPort::detachInstrument", "trying to detach NULL instrument???");
        return;
    }
    ZELVO_LOG("ComPort::detachInstrument", "detaching instrument with regID: " + instrument->getRegID());
    std::erase(instruments, instrument);
}

// Holds one monitor at a time, not owned; a second call replaces the first.
void ComPort::attachDebugCommPort(ComPortMonitor* monitor) { debugCommPort = monitor; }

void ComPort::detachDebugCommPort() { debugCommPort = nullptr; }

void ComPort::addToOutBuffer(const std::string& text) {
    outputBuffer_p += text;
    if (outputBuffer_p.size() > BufferLimit) {
        // Cuts to half the limit rather than just below it, so a port that cannot send does not
        // drop at each further call.
        const std::size_t cut = dropOldestLines(outputBuffer_p, BufferKeep);
        ZELVO_LOG("ComPort::addToOutBuffer",
                  "error, output buffer full, dropped the oldest " + std::to_string(cut) + " bytes");
    }
    ZELVO_LOG("ComPort::addToOutBuffer", "output buffer size: " + std::to_string(outputBuffer_p.size()));
}

void ComPort::simulateInput(const std::string& text) {
    simulatedInput += text;
    if (simulatedInput.size() > SimulatedInputLimit) simulatedInput.erase(0, SimulatedInputDrop);
}

void ComPort::showInMonitor(const std::string& text) {
    if (debugCommPort != nullptr) debugCommPort->appendText(text);
}

// The order matters: a connection restored here is read in the same pass, and what instruments
// queue while they handle a sentence goes out in the write that follows. Framing runs only when
// bytes arrived, as an unfinished sentence cannot be completed without them.
bool ComPort::singleStep() {
    if (ioTimer.elapsedSeconds() < IoPeriodSeconds) return false;
    ioTimer.restart();

    bool moved = false;
    if (comPortSettings.getSocketConnection() && socketReconnect) reconnectStep();
    if (readStep() > 0) {
        notifyInstrumentsStep();
        moved = true;
    }
    // A failed send returns a negative count and also counts as movement.
    if (writeStep() != 0) moved = true;
    return moved;
}

// Only sets the state; the connect itself waits for the next pass, because the reconnect step of
// this one is already over. Clearing reconnectFailureReported lets the new outage log its first
// failure.
void ComPort::connectionLost(const std::string& reason) {
    ZELVO_LOG("ComPort::connectionLost", "error, connection of " + regId + " to " + socketTarget() + " lost (" +
                                             reason + "), connecting again");
    showInMonitor(ConnectionLostMark);
    closeSocket();
    socketConnected = false;
    socketConnecting = false;
    socketReconnect = true;
    reconnectFailureReported = false;
}

// A peer that stays away is tried at every pass; its failure is logged once per
// outage, not once a second.
void ComPort::reconnectStep() {
    int error = 0;
    switch (connectStep(SocketReconnectWaitMs, error)) {
    case TcpClientSocket::ConnectState::Connected:
        ZELVO_LOG("ComPort::reconnectStep", "connection of " + regId + " to " + socketTarget() + " restored");
        // Now open: its settings are stored, as by an opening that connects.
        comPortSettings.writeToRegistry(regId);
        break;
    case TcpClientSocket::ConnectState::InProgress: break;
    case TcpClientSocket::ConnectState::Failed:
        if (!reconnectFailureReported)
            ZELVO_LOG("ComPort::reconnectStep", "error, reconnect of " + regId + " to " + socketTarget() +
                                                    " failed: " + errorText(error) + "; trying again every pass");
        reconnectFailureReported = true;
        break;
    }
}

std::size_t ComPort::readDevice(std::string& received, std::size_t& shed) {
    // Counts the bytes taken from the device, including those shed again, so the read limit holds
    // however much is dropped.
    std::size_t taken = 0;
    auto take = [&](int bytes) {
        received.append(inBuf, static_cast<std::size_t>(bytes));
        taken += static_cast<std::size_t>(bytes);
        // A long burst is trimmed as it drains: only its newest part is kept.
        if (received.size() > 2 * PassInputLimit) shed += dropOldestLines(received, PassInputLimit);
    };
    if (comPortSettings.getSocketConnection()) {
        if (!socketConnection || !socketConnected) return 0;
        // The limit ends the loop even when the peer sends as fast as it is read. With full reads
        // of 4096 bytes, the 65th brings received to 266240, past twice the 131072 to keep, and
        // trims it to 131072 or less.
        while (taken < PassReadLimit) {
            const TcpClientSocket::ReceiveResult r = socketConnection->receive(inBuf, BUFFER_SZ, false);
            if (r.state == TcpClientSocket::ReceiveState::Data) {
                take(r.bytes);
                continue;
            }
            if (r.state == TcpClientSocket::ReceiveState::Closed) {
                connectionLost("closed by the peer");
            } else if (r.state == TcpClientSocket::ReceiveState::Error) {
                ZELVO_LOG("ComPort::readStep", "socketConnection->Receive(inBuf, BUFFER_SZ); returned SOCKET_ERROR");
                connectionLost(errorText(r.error));
            }
            break;
        }
        if (taken > 0) {
            socketHadInput = true;
            // Only received bytes restart the silence timer. The test below also asks for
            // socketConnected, as the loop may just have reported a loss and must not have it
            // reported twice.
            socketInputTimer.restart();
        } else if (socketConnected && socketHadInput && socketInputTimer.elapsedSeconds() >= SocketSilenceSeconds) {
            connectionLost("no data for " + std::to_string(static_cast<int>(SocketSilenceSeconds)) + " s");
        }
        return taken;
    }
    while (taken < PassReadLimit) {
        const int bytes = serial.ReadData(inBuf, BUFFER_SZ);
        if (bytes <= 0) break;
        take(bytes);
    }
    return taken;
}

void ComPort::noteDroppedInput(std::size_t dropped) {
    noteDropRun(
        droppedInput, dropped, "ComPort::readStep",
        [&](std::size_t count) {
            return "error, " + regId + " receives more than one pass can take: dropped the oldest " +
                   std::to_string(count) + " bytes, so that the values shown stay current";
        },
        [&](std::size_t total) {
            return "input of " + regId + " caught up; " + std::to_string(total) + " bytes were dropped in all";
        });
}

// The result covers what was kept of the received bytes plus the simulated ones; zero tells
// singleStep to skip the framing.
int ComPort::readStep() {
    std::string received;
    std::size_t dropped = 0;
    readDevice(received, dropped);

    if (!received.empty()) {
        inputBuffer_p += received;
        // Trims again, now with the unfinished sentence left from the last pass included, so that
        // the framing never starts with more than PassInputLimit received bytes.
        dropped += dropOldestLines(inputBuffer_p, PassInputLimit);
        if (dropped == 0) {
            showInMonitor(received);
        } else {
            showInMonitor(InputDroppedMark);
            // Shows the newest part of what came, no longer than the buffer that is left, so the
            // monitor does not show bytes that were dropped.
            showInMonitor(received.substr(received.size() - std::min(received.size(), inputBuffer_p.size())));
        }
    }
    noteDroppedInput(dropped);

    const std::size_t simulated = simulatedInput.size();
    if (simulated > 0) {
        // Added after the trimming, so simulated text is not dropped here; it then takes the same
        // path through framing and dispatch as device input.
        inputBuffer_p += simulatedInput;
        showInMonitor(simulatedInput);
        simulatedInput.clear();
    }
    return static_cast<int>(std::min<std::size_t>(received.size() + simulated, INT_MAX));
}

// Each search runs only as far as the next start or line end, so a pass that
// brings many sentences frames them in time linear in its size.
void ComPort::notifyInstrumentsStep() {
    // These pointers go into inputBuffer_p, so nothing called from the loop may change that
    // buffer; the handled part is erased in one go after it.
    const char* const data = inputBuffer_p.data();
    const char* const end = data + inputBuffer_p.size();
    const char* pos = data; // everything before pos is handled
    // The LF of a CR LF that ended the last sentence of the previous pass.
    if (endedInCarriageReturn && pos < end && *pos == '\n') ++pos;
    endedInCarriageReturn = false;
    while (pos < end) {
        const char* const start = std::find_if(pos, end, [](char c) { return c == '$' || c == '!'; });
        if (start == end) break;

        // A CR LF ends a sentence at its LF (the CR stays with the sentence); a
        // CR followed by anything else ends it at the CR, so a CR-only sentence
        // does not swallow the next one.
        const char* lineEnd = std::find_if(pos, end, [](char c) { return c == '\n' || c == '\r'; });
        // The sentence is not finished: it stays in the buffer from pos on until a later pass
        // brings its end.
        if (lineEnd == end) break;
        // For "$A" CR LF the end moves from the CR to the LF, so the length is 3 and the CR is
        // included. For "$A" CR "$B" it stays at the CR and the length is 2.
        if (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ++lineEnd;

        // A line ends before the next start character, as with the tail of a sentence cut by a
        // drop: that line is skipped and the search goes on behind it.
        if (lineEnd < start) {
            ZELVO_LOG("ComPort::notifyInstrumentsStep", "no valid sentence found, ignoring start to end");
        } else {
            const std::size_t length = static_cast<std::size_t>(lineEnd - start);
            ZELVO_LOG("ComPort::notifyInstrumentsStep", "found next sentence: " + std::string(start, length));
            dispatch(start, length);
        }
        // If the CR was the last byte in the buffer, its LF may come with the next pass, which
        // then skips it.
        endedInCarriageReturn = *lineEnd == '\r';
        pos = lineEnd + 1;
    }
    if (pos > data) inputBuffer_p.erase(0, static_cast<std::size_t>(pos - data));

    // What is left has no start character or no line end, so it holds no complete sentence. It may
    // wait for more, but not grow without limit: beyond 65536 bytes only the newest 32768 stay.
    if (inputBuffer_p.size() > BufferLimit) {
        const std::size_t cut = inputBuffer_p.size() - BufferKeep;
        inputBuffer_p.erase(0, cut);
        ZELVO_LOG("ComPort::notifyInstrumentsStep",
                  "error, input without line ends, dropped the oldest " + std::to_string(cut) + " bytes");
    }
}

void ComPort::notifyInstruments(const std::string& sentence) { dispatch(sentence.data(), sentence.size()); }

// Splits first, then tests the checksum over the raw text, since the fields no longer hold it.
// "$GPRMC,1,,A*5C" becomes "$GPRMC", "1", an empty field and "A". The fields live in a member that
// the next dispatch overwrites, so an instrument must not start another dispatch while it handles
// one.
void ComPort::dispatch(const char* sentence, std::size_t length) {
    if (length == 0) return;

    // Fields: every piece before a comma, then the rest when it is not empty.
    std::size_t count = 0;
    // Assigning to an existing string reuses its memory; the resize below removes what a longer
    // sentence before this one left over.
    auto setField = [this, &count](const char* begin, const char* end) {
        if (count < fields.size())
            fields[count].assign(begin, end);
        else
            fields.emplace_back(begin, end);
        ++count;
    };
    const char* const end = sentence + length;
    const char* piece = sentence;
    for (const char* c = sentence; c < end; ++c) {
        if (*c == ',') {
            setField(piece, c);
            piece = c + 1;
        }
    }
    if (piece < end) setField(piece, end);
    fields.resize(count);
    if (count > 0) {
        std::string& last = fields[count - 1];
        // Cuts the checksum and a CR behind it. Without a star the last field keeps its CR.
        if (const std::size_t star = last.find('*'); star != std::string::npos) last.erase(star);
    }

    if (comPortSettings.getCheckSumEvaluation()) {
        if (!isNmeaChecksumValid(std::string_view(sentence, length))) {
            showInMonitor(ChecksumErrorMark);
            ZELVO_LOG("ComPort::notifyInstruments", "checksum error");
            // A sentence that fails the test reaches neither the instruments nor the relay list.
            return;
        }
        ZELVO_LOG("ComPort::notifyInstruments", "checksum ok");
    } else {
        ZELVO_LOG("ComPort::notifyInstruments", "ignoring checksum");
    }

    char id[4] = {0, 0, 0, 0};
    if (count > 0 && fields[0].size() >= 3) {
        const std::string& address = fields[0];
        // The last three characters of the first field, in upper case: "$GPRMC" gives "RMC",
        // whatever the talker prefix. With fewer than three the id stays empty, which rules out
        // relaying, but the instruments still get the fields.
        for (int i = 0; i < 3; ++i) id[i] = upper(address[address.size() - 3 + static_cast<std::size_t>(i)]);
    } else {
        ZELVO_LOG("ComPort::notifyInstruments",
                  "error, could not deduct sentence id from: " + (count > 0 ? fields[0] : std::string()));
    }

    ZELVO_LOG("ComPort::notifyInstruments", "sending nmea sentence to all observers");
    // Goes by index and reads the size again each round, so an instrument attached during a call
    // cannot leave the loop with an invalid iterator.
    for (std::size_t i = 0; i < instruments.size(); ++i) instruments[i]->handleSentence(fields);

    const std::string& mask = comPortSettings.getRelayMask();
    if (id[0] != 0 && !mask.empty() && mask.find(id) != std::string::npos) {
        // Relayed with a whole CR LF line end, whatever line end it came with.
        std::size_t keep = length;
        while (keep > 0 && sentence[keep - 1] == '\r') --keep;
        // Trailing CRs are taken off first, so a sentence that kept its CR does not go out with
        // two.
        std::string relayed(sentence, keep);
        relayed += "\r\n";
        RelayList::getInstance()->add(relayed, comPortSettings.getPortNo());
    }
}

int ComPort::writeStep() {
    // Sends only up to the first NUL. With "AB", NUL, "CD" queued and everything accepted, one
    // pass sends "AB", the next removes the NUL and returns 0, and the third sends "CD".
    std::size_t length = outputBuffer_p.find('\0');
    if (length == std::string::npos) length = outputBuffer_p.size();
    if (length == 0) {
        // A NUL byte would hold back everything queued after it for good.
        const std::size_t nuls = outputBuffer_p.find_first_not_of('\0');
        outputBuffer_p.erase(0, nuls == std::string::npos ? outputBuffer_p.size() : nuls);
        return 0;
    }

    int count = 0;
    if (comPortSettings.getSocketConnection()) {
        // Output stays queued while the socket is away, bounded only by addToOutBuffer.
        if (!socketConnection || !socketConnected) return 0;
        int error = 0;
        count = socketConnection->send(outputBuffer_p.data(), static_cast<int>(length), error);
        if (count < 0) {
            ZELVO_LOG("ComPort::writeStep", "error, socket send failed: " + errorText(error));
            // A failed send discards the whole queue, so the next connection does not begin with
            // these sentences.
            outputBuffer_p.clear();
            connectionLost(errorText(error));
            return count;
        }
    } else {
        count = serial.SendData(outputBuffer_p.data(), static_cast<int>(length));
    }
    // Removes just what was accepted; the rest is offered again at the next pass.
    if (count > 0) outputBuffer_p.erase(0, static_cast<std::size_t>(count));
    // Runs after the send, so only what the driver refused counts as backlog. A closed line and
    // the simulated port are left out and keep their output up to the buffer limit.
    if (!comPortSettings.getSocketConnection() && serial.isOpen()) dropStaleOutput();
    return count;
}

// What a line cannot send within OutputBacklogSeconds would reach the instrument
// late (an autopilot steering by an old APB): the oldest whole sentences go, and
// the first drop of a run is logged.
void ComPort::dropStaleOutput() {
    // At 480 bytes a second, 960 bytes may wait here, on top of up to 960 in the driver's queue. A
    // rate of 0 counts as 1, so the limit never becomes zero.
    const std::size_t limit = static_cast<std::size_t>(std::max(serial.getBytesPerSecond(), 1)) *
                              static_cast<std::size_t>(OutputBacklogSeconds);
    // Called at each pass, even when nothing is dropped, because the zero ends a run.
    noteDropRun(
        droppedOutput, dropOldestLines(outputBuffer_p, limit), "ComPort::writeStep",
        [&](std::size_t count) {
            return "error, the line of " + regId + " cannot keep up with its output: dropped " +
                   std::to_string(count) + " bytes of the oldest sentences";
        },
        [&](std::size_t total) {
            return "output of " + regId + " keeps up again; " + std::to_string(total) + " bytes were dropped in all";
        });
}

std::size_t dropOldestLines(std::string& text, std::size_t keep) {
    if (text.size() <= keep) return 0;
    // At least 1 here, because the text is longer than keep; so cut - 1 below cannot wrap.
    std::size_t cut = text.size() - keep;
    // A line that begins exactly at the cut stays whole.
    const std::size_t lineFeed = text.find('\n', cut - 1);
    // With "AAA", LF, "BBB", LF, "CC" (10 bytes) and 6 to keep, the cut is 4 and the LF at 3
    // leaves it there, so "BBB" stays. With 5 to keep, the cut of 5 falls inside "BBB", moves past
    // the LF at 7 to 8, and leaves "CC". If the only LF from there on is the last byte, the whole
    // text goes.
    if (lineFeed != std::string::npos) cut = lineFeed + 1;
    text.erase(0, cut);
    return cut;
}
