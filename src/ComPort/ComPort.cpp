#include "ComPort/ComPort.h"

#include "ComPort/PortClock.h"
#include "ComPort/RelayList.h"
#include "ComPort/TcpClientSocket.h"
#include "Exceptions/Logger.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr char ChecksumErrorMark[] = "\r\n-CHECKSUM ERROR-\r\n";
constexpr char ConnectionLostMark[] = "\r\n-CONNECTION LOST-\r\n";

std::string errorText(int error) { return std::strerror(error); }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
} // namespace

ComPort::ComPort(int portNo) : regId(createComPortRegId(portNo)), ioTimer(millisecondClockCounter()) {
    ZELVO_TRACE("ComPort::ComPort");
    comPortSettings.readFromRegistry(regId);
    comPortSettings.setPortNo(portNo);
    openPort(comPortSettings);
}

ComPort::~ComPort() {
    ZELVO_TRACE("ComPort::~ComPort");
    const std::vector<ComPortClient*> attached = instruments;
    for (ComPortClient* instrument : attached) instrument->comPortClosing(this);
    if (debugCommPort != nullptr) debugCommPort->comPortClosing(this);
    closeSocket();
    instruments.clear();
}

std::string ComPort::createComPortRegId(int portNo) { return comPortRegistryKey(portNo); }

std::uint32_t ComPort::openPort(const ComPortSettings& settings) {
    ZELVO_TRACE("ComPort::openPort");
    ZELVO_LOG("ComPort::openPort", settings.toString());
    ioTimer.restart();
    comPortSettings = settings;
    lastErrorText.clear();

    serial.Close();
    closeSocket();
    socketConnected = false;
    socketReconnect = false;
    socketConnecting = false;

    if (comPortSettings.getSocketConnection()) {
        ZELVO_LOG("ComPort::openPort", "socket");
        ZELVO_LOG("ComPort::openPort", "creating socket");
        auto socket = std::make_unique<TcpClientSocket>();
        if (const int error = socket->create(); error != 0) {
            lastErrorText = "The socket cannot be created: " + errorText(error);
            ZELVO_LOG("ComPort::openPort", "error, could not create socket: " + errorText(error));
            return static_cast<std::uint32_t>(error);
        }
        const int error = socket->connect(comPortSettings.getSocketAddress(), comPortSettings.getSocketPort(),
                                          SocketConnectWaitMs);
        if (error != 0) {
            lastErrorText = "Could not connect to " + comPortSettings.getSocketAddress() + ":" +
                            std::to_string(comPortSettings.getSocketPort()) + ": " + errorText(error);
            ZELVO_LOG("ComPort::openPort", "error, could not connect to " + comPortSettings.getSocketAddress() + ":" +
                                               std::to_string(comPortSettings.getSocketPort()) + ": " +
                                               errorText(error));
            return static_cast<std::uint32_t>(error);
        }
        socketConnection = std::move(socket);
        socketConnected = true;
        comPortSettings.writeToRegistry(regId);
        return 0;
    }

    if (comPortSettings.getPortNo() != ComPortSettings::SimulatedPortNo) {
        ZELVO_LOG("ComPort::openPort", "serial");
        if (!serial.Open(comPortSettings)) {
            ZELVO_LOG("ComPort::openPort", "error, failed to open serial port");
            const int error = serial.getLastError() != 0 ? serial.getLastError() : EIO;
            lastErrorText = serial.getLastErrorText().empty() ? errorText(error) : serial.getLastErrorText();
            return static_cast<std::uint32_t>(error);
        }
    } else {
        ZELVO_LOG("ComPort::openPort", "simulated serial");
    }
    comPortSettings.writeToRegistry(regId);
    return 0;
}

void ComPort::closePort() {
    ZELVO_TRACE("ComPort::closePort");
    if (comPortSettings.getPortNo() != ComPortSettings::SimulatedPortNo) serial.Close();
    closeSocket();
    socketConnected = false;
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
    return serial.isOpen() || comPortSettings.getPortNo() == ComPortSettings::SimulatedPortNo;
}

void ComPort::attachInstrument(ComPortClient* instrument) {
    if (instrument == nullptr) {
        ZELVO_LOG("ComPort::attachInstrument", "trying to attach NULL instrument???");
        return;
    }
    ZELVO_LOG("ComPort::attachInstrument", "attaching instrument with regID: " + instrument->getRegID());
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

void ComPort::attachDebugCommPort(ComPortMonitor* monitor) { debugCommPort = monitor; }

void ComPort::detachDebugCommPort() { debugCommPort = nullptr; }

void ComPort::addToOutBuffer(const std::string& text) {
    outputBuffer_p += text;
    if (outputBuffer_p.size() > BufferLimit) {
        // Drop the oldest output, at a line end so that what stays starts whole.
        std::size_t cut = outputBuffer_p.size() - BufferKeep;
        const std::size_t lineEnd = outputBuffer_p.find('\n', cut);
        if (lineEnd != std::string::npos) cut = lineEnd + 1;
        outputBuffer_p.erase(0, cut);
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

bool ComPort::singleStep() {
    if (ioTimer.elapsedSeconds() < IoPeriodSeconds) return false;
    ioTimer.restart();

    bool moved = false;
    if (comPortSettings.getSocketConnection() && socketReconnect) reconnectStep();
    if (readStep() > 0) {
        notifyInstrumentsStep();
        moved = true;
    }
    if (writeStep() != 0) moved = true;
    return moved;
}

void ComPort::connectionLost(const std::string& reason) {
    ZELVO_LOG("ComPort::connectionLost", "error, connection of " + regId + " to " +
                                             comPortSettings.getSocketAddress() + ":" +
                                             std::to_string(comPortSettings.getSocketPort()) + " lost (" + reason +
                                             "), connecting again");
    showInMonitor(ConnectionLostMark);
    closeSocket();
    socketConnected = false;
    socketConnecting = false;
    socketReconnect = true;
}

void ComPort::reconnectStep() {
    int error = 0;
    TcpClientSocket::ConnectState state = TcpClientSocket::ConnectState::Failed;
    if (socketConnecting && socketConnection) {
        state = socketConnection->pollConnect(0, error);
    } else {
        socketConnection = std::make_unique<TcpClientSocket>();
        error = socketConnection->create();
        if (error == 0)
            state = socketConnection->startConnect(comPortSettings.getSocketAddress(),
                                                   comPortSettings.getSocketPort(), SocketReconnectWaitMs, error);
    }
    switch (state) {
    case TcpClientSocket::ConnectState::Connected:
        ZELVO_LOG("ComPort::reconnectStep", "connection of " + regId + " restored");
        socketConnected = true;
        socketConnecting = false;
        socketReconnect = false;
        break;
    case TcpClientSocket::ConnectState::InProgress:
        socketConnecting = true;
        break;
    case TcpClientSocket::ConnectState::Failed:
        ZELVO_LOG("ComPort::reconnectStep", "error, reconnect of " + regId + " failed: " + errorText(error));
        socketConnection.reset();
        socketConnecting = false;
        break;
    }
}

int ComPort::readStep() {
    int bytesRead = 0;
    if (comPortSettings.getSocketConnection()) {
        if (socketConnection && socketConnected) {
            const TcpClientSocket::ReceiveResult r = socketConnection->receive(inBuf, BUFFER_SZ, false);
            switch (r.state) {
            case TcpClientSocket::ReceiveState::Data: bytesRead = r.bytes; break;
            case TcpClientSocket::ReceiveState::NothingReady: break;
            case TcpClientSocket::ReceiveState::Closed: connectionLost("closed by the peer"); break;
            case TcpClientSocket::ReceiveState::Error:
                ZELVO_LOG("ComPort::readStep", "socketConnection->Receive(inBuf, BUFFER_SZ); returned SOCKET_ERROR");
                connectionLost(errorText(r.error));
                break;
            }
        }
    } else {
        bytesRead = serial.ReadData(inBuf, BUFFER_SZ);
    }

    if (bytesRead > 0) {
        inputBuffer_p.append(inBuf, static_cast<std::size_t>(bytesRead));
        if (debugCommPort != nullptr) debugCommPort->appendText(std::string(inBuf, static_cast<std::size_t>(bytesRead)));
    }
    const int simulated = static_cast<int>(simulatedInput.size());
    if (simulated > 0) {
        inputBuffer_p += simulatedInput;
        showInMonitor(simulatedInput);
        simulatedInput.clear();
    }
    return bytesRead + simulated;
}

void ComPort::notifyInstrumentsStep() {
    const char* const data = inputBuffer_p.data();
    const std::size_t size = inputBuffer_p.size();
    std::size_t pos = 0; // everything before pos is handled
    while (pos < size) {
        const char* const from = data + pos;
        const std::size_t rest = size - pos;
        const char* start = static_cast<const char*>(std::memchr(from, '$', rest));
        const std::size_t beforeDollar = start != nullptr ? static_cast<std::size_t>(start - from) : rest;
        if (const char* bang = static_cast<const char*>(std::memchr(from, '!', beforeDollar))) start = bang;
        if (start == nullptr) break;

        const char* lineEnd = static_cast<const char*>(std::memchr(from, '\n', rest));
        if (lineEnd == nullptr) lineEnd = static_cast<const char*>(std::memchr(from, '\r', rest));
        if (lineEnd == nullptr) break;

        if (lineEnd < start) {
            ZELVO_LOG("ComPort::notifyInstrumentsStep", "no valid sentence found, ignoring start to end");
        } else {
            const std::size_t length = static_cast<std::size_t>(lineEnd - start);
            ZELVO_LOG("ComPort::notifyInstrumentsStep", "found next sentence: " + std::string(start, length));
            dispatch(start, length);
        }
        pos = static_cast<std::size_t>(lineEnd - data) + 1;
    }
    if (pos > 0) inputBuffer_p.erase(0, pos);

    if (inputBuffer_p.size() > BufferLimit) {
        const std::size_t cut = inputBuffer_p.size() - BufferKeep;
        inputBuffer_p.erase(0, cut);
        ZELVO_LOG("ComPort::notifyInstrumentsStep",
                  "error, input without line ends, dropped the oldest " + std::to_string(cut) + " bytes");
    }
}

void ComPort::notifyInstruments(const std::string& sentence) { dispatch(sentence.data(), sentence.size()); }

void ComPort::dispatch(const char* sentence, std::size_t length) {
    if (length == 0) return;

    // Fields: every piece before a comma, then the rest when it is not empty.
    std::size_t count = 0;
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
        if (const std::size_t star = last.find('*'); star != std::string::npos) last.erase(star);
    }

    if (comPortSettings.getCheckSumEvaluation()) {
        if (!isNmeaChecksumValid(std::string_view(sentence, length))) {
            showInMonitor(ChecksumErrorMark);
            ZELVO_LOG("ComPort::notifyInstruments", "checksum error");
            return;
        }
        ZELVO_LOG("ComPort::notifyInstruments", "checksum ok");
    } else {
        ZELVO_LOG("ComPort::notifyInstruments", "ignoring checksum");
    }

    char id[4] = {0, 0, 0, 0};
    if (count > 0 && fields[0].size() >= 3) {
        const std::string& address = fields[0];
        for (int i = 0; i < 3; ++i) id[i] = upper(address[address.size() - 3 + static_cast<std::size_t>(i)]);
    } else {
        ZELVO_LOG("ComPort::notifyInstruments",
                  "error, could not deduct sentence id from: " + (count > 0 ? fields[0] : std::string()));
    }

    ZELVO_LOG("ComPort::notifyInstruments", "sending nmea sentence to all observers");
    for (std::size_t i = 0; i < instruments.size(); ++i) instruments[i]->handleSentence(fields);

    const std::string& mask = comPortSettings.getRelayMask();
    if (id[0] != 0 && !mask.empty() && mask.find(id) != std::string::npos) {
        // Relayed with a whole CR LF line end, whatever line end it came with.
        std::size_t keep = length;
        while (keep > 0 && sentence[keep - 1] == '\r') --keep;
        std::string relayed(sentence, keep);
        relayed += "\r\n";
        RelayList::getInstance()->add(relayed, comPortSettings.getPortNo());
    }
}

int ComPort::writeStep() {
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
        if (!socketConnection || !socketConnected) return 0;
        int error = 0;
        count = socketConnection->send(outputBuffer_p.data(), static_cast<int>(length), error);
        if (count < 0) {
            ZELVO_LOG("ComPort::writeStep", "error, socket send failed: " + errorText(error));
            outputBuffer_p.clear();
            connectionLost(errorText(error));
            return count;
        }
    } else {
        count = serial.SendData(outputBuffer_p.data(), static_cast<int>(length));
    }
    if (count == 0) return 0;
    outputBuffer_p.erase(0, static_cast<std::size_t>(count));
    return count;
}
