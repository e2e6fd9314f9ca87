// The serial line over pseudo-terminal pairs: the port opens the terminal end the
// registry names, the test plays the instrument on the other end.
#include "ComPort/CSerial.h"
#include "ComPort/ComPort.h"
#include "ComPort/SerialLineSetup.h"
#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/Logger.h"
#include "PortTestSupport.h"
#include "PtyPair.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "support/TestEnv.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <termios.h>
#include <thread>

using namespace porttest;
using zelvo::test::LogLine;
using zelvo::test::readLogFile;

namespace {

// Makes COMn the terminal end of the pair, with no settings stored yet.
void mapPort(int portNo, const std::string& device) {
    zelvo::platform::SettingsStore::instance().deleteKey(comPortRegistryKey(portNo));
    ASSERT_TRUE(writeRegistryString(comPortRegistryKey(portNo), "device path", device));
}

// Settings of COMn on the device mapPort gave it.
ComPortSettings serialSettings(int portNo, ReducedDCB dcb = {}) {
    ComPortSettings s;
    s.setPortNo(portNo);
    s.setReducedDCB(dcb);
    std::string device;
    readRegistryString(comPortRegistryKey(portNo), "device path", device);
    s.setDevicePath(device);
    return s;
}

} // namespace

TEST(ComPortSerialTest, DevicePathComesFromThePortsSettingsOrTheSerialDefault) {
    EXPECT_EQ(defaultSerialDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(defaultSerialDevicePath(16), "/dev/ttyS15");
    // A key that holds only the device still leads there; the port's own opening
    // then stores it with the other values.
    mapPort(4, "/dev/pts/99");
    ComPortSettings onlyDevice;
    onlyDevice.setPortNo(4);
    EXPECT_FALSE(onlyDevice.readFromRegistry(comPortRegistryKey(4)));
    EXPECT_EQ(serialDevicePath(onlyDevice), "/dev/pts/99");

    ComPortSettings stored;
    stored.setPortNo(5);
    stored.setDevicePath("/dev/serial/by-id/usb-Example_GPS-if00-port0");
    ASSERT_TRUE(stored.writeToRegistry(comPortRegistryKey(5)));
    ComPortSettings read;
    ASSERT_TRUE(read.readFromRegistry(comPortRegistryKey(5)));
    EXPECT_EQ(read, stored);
    EXPECT_EQ(serialDevicePath(read), "/dev/serial/by-id/usb-Example_GPS-if00-port0");
    ComPortSettings noDevice;
    noDevice.setPortNo(5);
    EXPECT_EQ(serialDevicePath(noDevice), "/dev/ttyS4");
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

// A pseudo-terminal keeps its own 8-bit frame whatever is asked; a line with
// parity or shorter bytes over one (a virtual port) opens again and again.
TEST(ComPortSerialTest, VirtualLineWithParityOpensAgain) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(2, pty.slaveName);
    for (int i = 0; i < 3; ++i) {
        CSerial line;
        ASSERT_TRUE(line.Open(serialSettings(2, {4800, 7, 2, 0}))) << i << ": " << line.getLastErrorText();
    }
}

TEST(ComPortSerialTest, RatesWithoutAStandardConstantAreSetToo) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(2, pty.slaveName);
    CSerial line;
    EXPECT_TRUE(line.Open(serialSettings(2, {14400, 8, 0, 0})));
}

TEST(ComPortSerialTest, EveryRateOfTheSettingsDialogIsSetAndReadBackExactly) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(2, pty.slaveName);
    for (const unsigned rate : {110u, 300u, 600u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 38400u, 56000u, 57600u,
                                115200u, 128000u, 256000u}) {
        CSerial line;
        ASSERT_TRUE(line.Open(serialSettings(2, {rate, 8, 0, 0}))) << rate << ": " << line.getLastErrorText();
        unsigned reported = 0;
        ASSERT_EQ(readBaudRate(pty.slave, reported), 0);
        EXPECT_EQ(reported, rate);
    }
}

// Line parameters a terminal of this system cannot carry are refused before the
// device is touched, with a text that names the parameter, in the log and for the
// navigator's box; the neighbours that can be carried open.
TEST(ComPortSerialTest, LineParametersThatCannotBeSetAreRefusedByName) {
    const struct {
        ReducedDCB dcb;
        const char* refusal; // nullptr: the line opens
        bool twoStopBits;    // CSTOPB on the opened line
    } cases[] = {
        {{4800, 4, 0, 0}, "4 data bits cannot be set on this system", false},
        {{4800, 9, 0, 0}, "9 data bits cannot be set on this system", false},
        {{4800, 8, 0, 1}, "1.5 stop bits cannot be set with 8 data bits on this system", false},
        {{4800, 6, 0, 1}, "1.5 stop bits cannot be set with 6 data bits on this system", false},
        {{4800, 5, 0, 2}, "2 stop bits cannot be set with 5 data bits on this system", false},
        {{4800, 8, 5, 0}, "Parity code 5 cannot be set on this system", false},
        {{4800, 8, 0, 3}, "Stop bits code 3 cannot be set on this system", false},
        {{0, 8, 0, 0}, "0 bps cannot be set on this system", false},
        // With 5-bit bytes "two" stop bits are 1.5 on the wire.
        {{4800, 5, 0, 1}, nullptr, true},
        {{4800, 8, 0, 2}, nullptr, true},
        {{4800, 6, 4, 0}, nullptr, false},
        {{4800, 5, 3, 0}, nullptr, false},
    };
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(9, pty.slaveName);
    zelvo::platform::ScopedClockOverride clock(0);
    Logger::enableLogging(true);
    ComPort port(9);
    ASSERT_TRUE(port.isOpen());

    for (const auto& c : cases) {
        const std::string label = std::to_string(c.dcb.byteSize) + " bits, parity " + std::to_string(c.dcb.parity) +
                                  ", stop code " + std::to_string(c.dcb.stopBits) + ", " +
                                  std::to_string(c.dcb.baudRate) + " bps";
        port.closePort();
        CSerial line;
        const bool opened = line.Open(serialSettings(9, c.dcb));
        if (c.refusal == nullptr) {
            EXPECT_TRUE(opened) << label << ": " << line.getLastErrorText();
            EXPECT_EQ(line.getLastErrorText(), "") << label;
            termios tio {};
            ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
            EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStopBits) << label;
            line.Close();
            EXPECT_EQ(port.openPort(serialSettings(9, c.dcb)), 0u) << label;
            EXPECT_EQ(port.getLastErrorText(), "") << label;
            continue;
        }
        const std::uint32_t portResult = port.openPort(serialSettings(9, c.dcb));
        EXPECT_FALSE(opened) << label;
        EXPECT_FALSE(line.isOpen()) << label;
        EXPECT_EQ(line.getLastError(), EINVAL) << label;
        EXPECT_EQ(line.getLastErrorText(), c.refusal) << label;
        EXPECT_NE(readLogFile().find(std::string("error, SetCommState failed: ") + c.refusal), std::string::npos)
            << label;
        EXPECT_EQ(portResult, static_cast<std::uint32_t>(EINVAL)) << label;
        EXPECT_EQ(port.getLastErrorText(), c.refusal) << label;
        EXPECT_FALSE(port.isOpen()) << label;
    }
    Logger::enableLogging(false);
}

// A driver that cannot run a rate may report another; small divisor rounding is
// no substitution.
TEST(ComPortSerialTest, ReportedRateStandsForTheAskedRateOnlyWithinTheTolerance) {
    const struct {
        unsigned asked;
        unsigned reported;
        const char* refusal; // nullptr: accepted
    } cases[] = {
        {4800, 4800, nullptr},
        {56000, 56075, nullptr}, // what a divisor-based adapter may report
        {100000, 101000, nullptr},
        {100000, 99000, nullptr},
        {100000, 101001, "100000 bps cannot be set on this port: the driver chose 101001 bps"},
        {56000, 57600, "56000 bps cannot be set on this port: the driver chose 57600 bps"},
        {128000, 115200, "128000 bps cannot be set on this port: the driver chose 115200 bps"},
        {256000, 230400, "256000 bps cannot be set on this port: the driver chose 230400 bps"},
        {14400, 9600, "14400 bps cannot be set on this port: the driver chose 9600 bps"},
        {4800, 0, "4800 bps cannot be set on this port: the driver chose 0 bps"},
        {4294967295u, 4294967295u, nullptr},
        {4294967295u, 1, "4294967295 bps cannot be set on this port: the driver chose 1 bps"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(baudRateMismatch(c.asked, c.reported), c.refusal == nullptr ? "" : c.refusal)
            << c.asked << " / " << c.reported;
}

TEST(ComPortSerialTest, RefusedOpeningsGiveTheSystemErrorCode) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(6, "/nonexistent/ttyZ9");
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort missing(6);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_EQ(missing.openPort(serialSettings(6)), static_cast<std::uint32_t>(ENOENT));
    EXPECT_EQ(missing.getLastErrorText(),
              std::string("Port 6 (/nonexistent/ttyZ9) cannot be opened: ") + std::strerror(ENOENT));

    mapPort(7, pty.slaveName);
    ComPort badLine(7);
    ASSERT_TRUE(badLine.isOpen());
    ComPortSettings fourBits = serialSettings(7, {4800, 4, 0, 0});
    EXPECT_EQ(badLine.openPort(fourBits), static_cast<std::uint32_t>(EINVAL));
    EXPECT_FALSE(badLine.isOpen());
    EXPECT_EQ(badLine.getLastErrorText(), "4 data bits cannot be set on this system");
    ComPortSettings stored;
    ASSERT_TRUE(stored.readFromRegistry(ComPort::createComPortRegId(7)));
    EXPECT_EQ(stored.getByteSize(), 8); // a failed opening leaves the stored settings
    EXPECT_EQ(badLine.getComPortSettings().getByteSize(), 4);

    // Opening again with settings the line can carry leaves nothing to report.
    EXPECT_EQ(badLine.openPort(serialSettings(7)), 0u);
    EXPECT_EQ(badLine.getLastErrorText(), "");
}

// A typed device path that names a file or a folder is refused before anything
// is opened.
TEST(ComPortSerialTest, PathThatIsNoDeviceIsRefused) {
    const std::filesystem::path folder = zelvo::test::freshDir("notadevice");
    const std::filesystem::path file = folder / "gps.log";
    std::ofstream(file) << "$GPGGA\r\n";
    for (const std::filesystem::path& path : {file, folder}) {
        mapPort(6, path.string());
        CSerial line;
        EXPECT_FALSE(line.Open(serialSettings(6))) << path;
        EXPECT_EQ(line.getLastError(), ENOTTY) << path;
        EXPECT_EQ(line.getLastErrorText(), "Port 6 (" + path.string() + ") is not a serial device");
    }
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "$GPGGA\r");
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
    EXPECT_EQ(second.getLastErrorText(), "Port 2 (" + pty.slaveName + ") is in use");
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

// The instrument reads nothing: the terminal takes what it can hold, the port
// never waits for more, and what the line could not send in two seconds of its
// rate is dropped, oldest sentences first, with one log line for the run.
TEST(ComPortSerialTest, LineThatCannotKeepUpDropsItsOldestOutputWithOneLogLine) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(8, pty.slaveName);
    zelvo::platform::ScopedClockOverride clock(0);
    zelvo::test::startLogCapture();
    ComPort port(8);
    ASSERT_TRUE(port.isOpen());
    const std::size_t lineLimit = 480 * ComPort::OutputBacklogSeconds; // 4800 baud, 8N1

    std::string sentences;
    for (int i = 0; i < 100; ++i) sentences += sentence("$GPAPB,A,A,0.10,R,N,V,V,011,T,00" + std::to_string(i % 10));
    std::size_t written = 0;
    for (int pass = 0; pass < 40; ++pass) {
        port.addToOutBuffer(sentences);
        clock.advance(1000);
        const int count = port.writeStep();
        ASSERT_GE(count, 0);
        written += static_cast<std::size_t>(count);
        EXPECT_LE(port.getOutputBuffer().size(), lineLimit) << pass;
    }
    // What waits starts with a whole sentence: the newest ones were kept.
    ASSERT_FALSE(port.getOutputBuffer().empty());
    EXPECT_EQ(port.getOutputBuffer().front(), '$');
    EXPECT_EQ(port.getOutputBuffer().substr(port.getOutputBuffer().size() - 2), "\r\n");

    // What the line reported is exactly what arrived.
    EXPECT_EQ(pty.receive().size(), written);
    std::size_t drops = 0;
    for (const LogLine& line : zelvo::test::readLogLines())
        if (line.message.find("cannot keep up with its output") != std::string::npos) ++drops;
    EXPECT_EQ(drops, 1u);
    Logger::enableLogging(false);
}

// No software flow control unless chosen, and the settings choose none: a stray
// XOFF byte from the instrument must not stop what goes out to it (an autopilot
// whose steering sentences never left).
TEST(ComPortSerialTest, StrayXoffFromTheInstrumentDoesNotStopTheOutput) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    mapPort(3, pty.slaveName);
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort port(3);
    ASSERT_TRUE(port.isOpen());
    termios tio {};
    ASSERT_EQ(::tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY), 0u);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);

    RecordingClient client;
    port.attachInstrument(&client);
    pty.send("\x13" + sentence("$HEHDT,10.0,T"));
    stepUntil(clock, port, client, 1);
    ASSERT_EQ(client.sentences.size(), 1u);

    const std::string apb = sentence("$GPAPB,A,A,0.10,R,N,V,V,011,T,001");
    port.addToOutBuffer(apb);
    clock.advance(1000);
    port.singleStep();
    EXPECT_EQ(pty.receive(), apb);
    port.detachInstrument(&client);
}

TEST(ComPortSerialTest, ClosedLineReadsAndWritesNothing) {
    CSerial line;
    char buffer[16];
    EXPECT_EQ(line.ReadData(buffer, sizeof buffer), 0);
    EXPECT_EQ(line.SendData("abc", 3), 0);
    EXPECT_FALSE(line.WriteCommByte('a'));
}
