// The serial line over pseudo-terminal pairs: the port opens the terminal end the
// registry names, the test plays the instrument on the other end.
#include "ComPort/CSerial.h"
#include "ComPort/ComPort.h"
#include "PortTestSupport.h"
#include "Registry/Registry.h"
#include "platform/Clock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace porttest;

namespace {

class PtyPair {
public:
    PtyPair() {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        slaveName = name;
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    bool ok() const { return master >= 0 && !slaveName.empty(); }

    // What the instrument sends.
    void send(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(master, text.data() + done, text.size() - done);
            if (n > 0) done += static_cast<std::size_t>(n);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // What arrived at the instrument within waitMs.
    std::string receive(int waitMs = 500) {
        std::string text;
        char buffer[4096];
        for (;;) {
            pollfd p {master, POLLIN, 0};
            if (::poll(&p, 1, waitMs) <= 0) break;
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
            waitMs = 50;
        }
        return text;
    }

    int master = -1;
    int slave = -1;
    std::string slaveName;
};

// Makes COMn the terminal end of the pair.
void mapPort(int portNo, const std::string& device) {
    ASSERT_TRUE(writeRegistryString(comPortRegistryKey(portNo), "device path", device));
}

ComPortSettings serialSettings(int portNo, ReducedDCB dcb = {}) {
    ComPortSettings s;
    s.setPortNo(portNo);
    s.setReducedDCB(dcb);
    return s;
}

// Runs I/O passes until the client has count sentences (the terminal layer
// delivers a moment after the write).
void stepUntil(zelvo::platform::ScopedClockOverride& clock, ComPort& port, RecordingClient& client,
               std::size_t count) {
    for (int i = 0; i < 300 && client.sentences.size() < count; ++i) {
        clock.advance(1000);
        port.singleStep();
        if (client.sentences.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

TEST(ComPortSerialTest, DevicePathComesFromTheRegistryOrTheSerialDefault) {
    EXPECT_EQ(serialDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(serialDevicePath(16), "/dev/ttyS15");
    mapPort(4, "/dev/pts/99");
    EXPECT_EQ(serialDevicePath(4), "/dev/pts/99");
}

TEST(ComPortSerialTest, PortReadsFramesAndWritesThroughTheLine) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(3, pty.slaveName);
    zelvo::platform::ScopedClockOverride clock(5000);
    ComPort port(3);
    ASSERT_TRUE(port.isOpen());
    RecordingClient client;
    RecordingMonitor monitor;
    port.attachInstrument(&client);
    port.attachDebugCommPort(&monitor);

    pty.send(sentence("$HEHDT,123.4,T") + sentence("$SDDBT,32.8,f,10.0,M,5.4,F"));
    stepUntil(clock, port, client, 2);
    ASSERT_EQ(client.sentences.size(), 2u);
    EXPECT_EQ(client.sentences[0], (std::vector<std::string> {"$HEHDT", "123.4", "T"}));
    EXPECT_EQ(client.sentences[1][0], "$SDDBT");
    EXPECT_EQ(monitor.shown, sentence("$HEHDT,123.4,T") + sentence("$SDDBT,32.8,f,10.0,M,5.4,F"));

    // Raw line: nothing echoed back, output bytes unchanged.
    EXPECT_EQ(pty.receive(100), "");
    port.addToOutBuffer("$GPAPB,A\nline\r\n");
    clock.advance(1000);
    EXPECT_TRUE(port.singleStep());
    EXPECT_EQ(pty.receive(), "$GPAPB,A\nline\r\n");
    EXPECT_EQ(port.getOutputBuffer(), "");

    ComPortSettings stored;
    ASSERT_TRUE(stored.readFromRegistry(ComPort::createComPortRegId(3)));
    EXPECT_EQ(stored.getPortNo(), 3);
    port.detachInstrument(&client);
    port.detachDebugCommPort();
}

TEST(ComPortSerialTest, LineParametersReachTheTerminal) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(2, pty.slaveName);
    CSerial line;
    ASSERT_TRUE(line.Open(serialSettings(2, {9600, 7, 2, 2})));
    termios tio {};
    ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
    // A pseudo-terminal always carries 8-bit bytes without parity; stop bits,
    // speed and the raw mode stay as set.
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B9600));
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));

    EXPECT_TRUE(line.Open(serialSettings(5))); // already open: nothing changes
    EXPECT_EQ(line.getPortNo(), 2);
    EXPECT_TRUE(line.Close());
    EXPECT_FALSE(line.isOpen());
    EXPECT_TRUE(line.Close());
}

TEST(ComPortSerialTest, RatesWithoutAStandardConstantAreSetToo) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(2, pty.slaveName);
    CSerial line;
    EXPECT_TRUE(line.Open(serialSettings(2, {14400, 8, 0, 0})));
}

TEST(ComPortSerialTest, RefusedOpeningsGiveTheSystemErrorCode) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(6, "/nonexistent/ttyZ9");
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort missing(6);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.openPort(serialSettings(6)), static_cast<std::uint32_t>(ENOENT));

    mapPort(7, pty.slaveName);
    ComPort badLine(7);
    ASSERT_TRUE(badLine.isOpen());
    ComPortSettings fourBits = serialSettings(7, {4800, 4, 0, 0});
    EXPECT_EQ(badLine.openPort(fourBits), static_cast<std::uint32_t>(EINVAL));
    EXPECT_FALSE(badLine.isOpen());
    ComPortSettings stored;
    ASSERT_TRUE(stored.readFromRegistry(ComPort::createComPortRegId(7)));
    EXPECT_EQ(stored.getByteSize(), 8); // a failed opening leaves the stored settings
    EXPECT_EQ(badLine.getComPortSettings().getByteSize(), 4);
}

TEST(ComPortSerialTest, SecondOpeningOfTheSameLineFails) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(2, pty.slaveName);
    CSerial first;
    CSerial second;
    ASSERT_TRUE(first.Open(serialSettings(2)));
    EXPECT_FALSE(second.Open(serialSettings(2)));
    EXPECT_EQ(second.getLastError(), EBUSY);
}

TEST(ComPortSerialTest, ReadsTakeAtMostTheLimitAndLeaveTheRestQueued) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(2, pty.slaveName);
    CSerial line;
    ASSERT_TRUE(line.Open(serialSettings(2)));
    char buffer[1000];
    EXPECT_EQ(line.ReadData(buffer, sizeof buffer), 0); // queue empty
    EXPECT_EQ(line.SendData("", 0), 0);

    const std::string data(3000, 'q');
    pty.send(data);
    std::size_t total = 0;
    for (int i = 0; i < 500 && total < data.size(); ++i) {
        const int n = line.ReadData(buffer, 700);
        ASSERT_LE(n, 700);
        total += static_cast<std::size_t>(n);
        if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(total, data.size());
}

TEST(ComPortSerialTest, WriteThatTimesOutReportsTheBytesReallyWritten) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(8, pty.slaveName);
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort port(8);
    ASSERT_TRUE(port.isOpen());

    // The instrument reads nothing: the terminal takes a few kilobytes, then the
    // write waits its bounded time and gives up.
    const std::string output(256 * 1024, 'w');
    port.addToOutBuffer(output.substr(0, ComPort::BufferKeep));
    clock.advance(1000);
    const int written = port.writeStep();
    EXPECT_GT(written, 0);
    EXPECT_LT(static_cast<std::size_t>(written), ComPort::BufferKeep);
    EXPECT_EQ(port.getOutputBuffer().size(), ComPort::BufferKeep - static_cast<std::size_t>(written));

    // What the line reported is exactly what arrived.
    EXPECT_EQ(pty.receive().size(), static_cast<std::size_t>(written));
}

TEST(ComPortSerialTest, ClosedLineReadsAndWritesNothing) {
    CSerial line;
    char buffer[16];
    EXPECT_EQ(line.ReadData(buffer, sizeof buffer), 0);
    EXPECT_EQ(line.SendData("abc", 3), 0);
    EXPECT_FALSE(line.WriteCommByte('a'));
}
