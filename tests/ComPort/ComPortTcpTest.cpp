// TCP client ports against a server on 127.0.0.1 that the test runs itself.
#include "ComPort/ComPort.h"
#include "PortTestSupport.h"
#include "ReadAvailable.h"
#include "Registry/Registry.h"
#include "Exceptions/LogFileTestSupport.h"
#include "platform/Clock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace porttest;

namespace {

class LoopbackServer {
public:
    // Listens on 127.0.0.1 at the given TCP port (0: one the system chooses).
    // Without listening the port is taken but refuses connections (a server
    // that is down) until startListening.
    explicit LoopbackServer(int tcpPort = 0, bool listening = true) {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(tcpPort));
        bound = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (listening) startListening();
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~LoopbackServer() {
        dropClient();
        stopListening();
    }
    void startListening() { ::listen(listener, 4); }
    // Takes a connection that is already there, without waiting.
    bool acceptWaiting() { return accept(0); }
    // Every byte sent has reached the port's socket (it acknowledged them all).
    bool waitUntilAcknowledged() {
        for (int i = 0; i < 500; ++i) {
            int unacknowledged = 0;
            if (::ioctl(client, SIOCOUTQ, &unacknowledged) != 0) return false;
            if (unacknowledged == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // The port closed the connection: the client end reads its end.
    bool clientClosedByPort() {
        char byte = 0;
        return ::recv(client, &byte, 1, MSG_DONTWAIT) == 0;
    }
    void stopListening() {
        if (listener >= 0) ::close(listener);
        listener = -1;
    }
    // Takes the next connection, waiting at most waitMs.
    bool accept(int waitMs = 2000) {
        pollfd p {listener, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return false;
        dropClient();
        client = ::accept(listener, nullptr, nullptr);
        return client >= 0;
    }
    void dropClient() {
        if (client >= 0) ::close(client);
        client = -1;
    }
    void send(const std::string& text) { ASSERT_EQ(::send(client, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size())); }
    std::string receive(int waitMs = 1000) { return readAvailable(client, waitMs); }

    int listener = -1;
    int client = -1;
    int port = 0;
    bool bound = false;
};

ComPortSettings socketSettings(int portNo, int tcpPort, const std::string& address = "127.0.0.1") {
    ComPortSettings s;
    s.setPortNo(portNo);
    s.setSocketConnection(true);
    s.setSocketAddress(address);
    s.setSocketPort(tcpPort);
    return s;
}

// Log lines whose message holds the text.
std::size_t logLinesWith(const std::string& text) {
    std::size_t count = 0;
    for (const zelvo::test::LogLine& line : zelvo::test::readLogLines())
        if (line.message.find(text) != std::string::npos) ++count;
    return count;
}

} // namespace

TEST(ComPortTcpTest, PortOpenedFromItsRegistryKeyReadsAndWritesTheSocket) {
    LoopbackServer server;
    ASSERT_TRUE(socketSettings(4, server.port).writeToRegistry(ComPort::createComPortRegId(4)));
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort port(4);
    ASSERT_TRUE(port.isOpen());
    ASSERT_TRUE(server.accept());
    RecordingClient client;
    port.attachInstrument(&client);

    server.send(sentence("$WIMWV,45,R,10,K,A"));
    stepUntil(clock, port, client, 1);
    ASSERT_EQ(client.sentences.size(), 1u);
    EXPECT_EQ(client.sentences[0][0], "$WIMWV");

    port.addToOutBuffer("$GPAPB,A,A\r\n");
    clock.advance(1000);
    port.singleStep();
    EXPECT_EQ(server.receive(), "$GPAPB,A,A\r\n");
    EXPECT_EQ(port.getOutputBuffer(), "");
    port.detachInstrument(&client);
}

TEST(ComPortTcpTest, RefusedConnectionFailsTheOpening) {
    LoopbackServer server;
    const int tcpPort = server.port;
    server.stopListening();
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort port(0);
    EXPECT_EQ(port.openPort(socketSettings(5, tcpPort)), static_cast<std::uint32_t>(ECONNREFUSED));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.getLastErrorText(),
              "Could not connect to 127.0.0.1:" + std::to_string(tcpPort) + ": " + std::strerror(ECONNREFUSED));
    EXPECT_EQ(port.openPort(socketSettings(5, tcpPort, "")), static_cast<std::uint32_t>(EDESTADDRREQ));
    EXPECT_EQ(port.openPort(socketSettings(5, 70000)), static_cast<std::uint32_t>(EINVAL));
}

TEST(ComPortTcpTest, PeerThatClosesIsReportedAndReconnectedAtTheNextPass) {
    LoopbackServer server;
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort port(0);
    ASSERT_EQ(port.openPort(socketSettings(4, server.port)), 0u);
    ASSERT_TRUE(server.accept());
    RecordingClient client;
    RecordingMonitor monitor;
    port.attachInstrument(&client);
    port.attachDebugCommPort(&monitor);

    server.dropClient();
    for (int i = 0; i < 300 && port.isOpen(); ++i) {
        clock.advance(1000);
        port.singleStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(monitor.shown, "\r\n-CONNECTION LOST-\r\n");

    // The next pass connects again; the new peer's sentences arrive.
    clock.advance(1000);
    port.singleStep();
    ASSERT_TRUE(server.accept());
    for (int i = 0; i < 300 && !port.isOpen(); ++i) {
        clock.advance(1000);
        port.singleStep();
    }
    ASSERT_TRUE(port.isOpen());
    server.send(sentence("$HEHDT,10.0,T"));
    stepUntil(clock, port, client, 1);
    EXPECT_EQ(client.sentences.size(), 1u);
    port.detachInstrument(&client);
    port.detachDebugCommPort();
}

TEST(ComPortTcpTest, PeerThatStaysAwayIsTriedAgainEveryPass) {
    LoopbackServer server;
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort port(0);
    ASSERT_EQ(port.openPort(socketSettings(4, server.port)), 0u);
    ASSERT_TRUE(server.accept());
    const int tcpPort = server.port;
    server.dropClient();
    server.stopListening();
    zelvo::test::startLogCapture();
    for (int i = 0; i < 5; ++i) {
        clock.advance(1000);
        port.singleStep();
    }
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.isConnecting());
    // Reported once for the outage, not once a pass.
    EXPECT_EQ(logLinesWith("lost (closed by the peer)"), 1u);
    EXPECT_EQ(logLinesWith("failed: " + std::string(std::strerror(ECONNREFUSED))), 1u);

    // The peer comes back on the same port.
    LoopbackServer back(tcpPort);
    ASSERT_TRUE(back.bound);
    for (int i = 0; i < 300 && !port.isOpen(); ++i) {
        clock.advance(1000);
        port.singleStep();
    }
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(logLinesWith("restored"), 1u);
    Logger::enableLogging(false);
}

TEST(ComPortTcpTest, ClosedPortStaysClosedAndKeepsItsOutput) {
    LoopbackServer server;
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort port(0);
    ASSERT_EQ(port.openPort(socketSettings(4, server.port)), 0u);
    ASSERT_TRUE(server.accept());
    port.closePort();
    EXPECT_FALSE(port.isOpen());
    port.addToOutBuffer("$X\r\n");
    clock.advance(1000);
    EXPECT_FALSE(port.singleStep());
    EXPECT_FALSE(port.isOpen()); // no reconnect after an orderly close
    EXPECT_EQ(port.getOutputBuffer(), "$X\r\n");
}

// An instrument sending more than one read takes (1000 AIS targets are about
// 5 KB a second) must not fall behind: one pass takes everything that waits.
TEST(ComPortTcpTest, OnePassTakesEverythingThatWaits) {
    LoopbackServer server;
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort port(0);
    ASSERT_EQ(port.openPort(socketSettings(4, server.port)), 0u);
    ASSERT_TRUE(server.accept());
    RecordingClient client;
    port.attachInstrument(&client);

    std::string burst;
    constexpr int Sentences = 1000;
    for (int i = 0; i < Sentences; ++i) burst += sentence("$HEHDT," + std::to_string(i % 360) + ".0,T");
    ASSERT_GT(burst.size(), 4u * ComPort::BUFFER_SZ);
    server.send(burst);
    ASSERT_TRUE(server.waitUntilAcknowledged());

    clock.advance(1000);
    EXPECT_TRUE(port.singleStep());
    ASSERT_EQ(client.sentences.size(), static_cast<std::size_t>(Sentences));
    EXPECT_EQ(client.sentences.back()[1], std::to_string((Sentences - 1) % 360) + ".0");
    EXPECT_EQ(port.getInputBuffer(), "");
    port.detachInstrument(&client);
}

// An instrument server that is down when the port opens: the opening fails with
// the reason, and the port goes on connecting at its passes, as after a lost
// connection, until the server is there.
TEST(ComPortTcpTest, ServerDownAtTheOpeningIsConnectedOnceItListens) {
    LoopbackServer server(0, false);
    ASSERT_TRUE(server.bound);
    zelvo::platform::ScopedClockOverride clock(0);
    zelvo::test::startLogCapture();
    ComPort port(0);
    EXPECT_EQ(port.openPort(socketSettings(4, server.port)), static_cast<std::uint32_t>(ECONNREFUSED));
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.isConnecting());
    for (int i = 0; i < 5; ++i) {
        clock.advance(1000);
        port.singleStep();
    }
    EXPECT_FALSE(port.isOpen());
    // The opening reported it; the passes that fail again say nothing more.
    EXPECT_EQ(logLinesWith("could not connect to 127.0.0.1:" + std::to_string(server.port)), 1u);
    EXPECT_EQ(logLinesWith("reconnect of"), 0u);

    server.startListening();
    for (int i = 0; i < 300 && !port.isOpen(); ++i) {
        clock.advance(1000);
        port.singleStep();
    }
    ASSERT_TRUE(port.isOpen());
    EXPECT_FALSE(port.isConnecting());
    ASSERT_TRUE(server.accept());
    RecordingClient client;
    port.attachInstrument(&client);
    server.send(sentence("$HEHDT,10.0,T"));
    stepUntil(clock, port, client, 1);
    EXPECT_EQ(client.sentences.size(), 1u);
    // Connected, the port stores its settings (under the number it was made for).
    ComPortSettings stored;
    ASSERT_TRUE(stored.readFromRegistry(ComPort::createComPortRegId(0)));
    EXPECT_TRUE(stored.getSocketConnection());
    port.detachInstrument(&client);
    Logger::enableLogging(false);
}

// A gateway that loses its power sends nothing more and never closes: a
// connection that brought data and then none for a while is made anew. One
// whose peer never sends (a server that only listens to the port's output) is
// left alone.
TEST(ComPortTcpTest, ConnectionThatFallsSilentIsMadeAnew) {
    LoopbackServer server;
    zelvo::platform::ScopedClockOverride clock(0);
    ComPort port(0);
    ASSERT_EQ(port.openPort(socketSettings(4, server.port)), 0u);
    ASSERT_TRUE(server.accept());
    RecordingClient client;
    port.attachInstrument(&client);
    server.send(sentence("$HEHDT,10.0,T"));
    stepUntil(clock, port, client, 1);
    ASSERT_EQ(client.sentences.size(), 1u);

    const int passes = static_cast<int>(ComPort::SocketSilenceSeconds) + 2;
    for (int i = 0; i < passes; ++i) {
        clock.advance(1000);
        port.singleStep();
    }
    EXPECT_TRUE(server.clientClosedByPort());
    // The next passes connect again; the new connection brings the data.
    for (int i = 0; i < 300 && !port.isOpen(); ++i) {
        clock.advance(1000);
        port.singleStep();
    }
    ASSERT_TRUE(port.isOpen());
    ASSERT_TRUE(server.accept());
    server.send(sentence("$HEHDT,20.0,T"));
    stepUntil(clock, port, client, 2);
    ASSERT_EQ(client.sentences.size(), 2u);
    EXPECT_EQ(client.sentences[1][1], "20.0");
    port.detachInstrument(&client);

    // A peer that only listens.
    LoopbackServer listener;
    ComPort output(0);
    ASSERT_EQ(output.openPort(socketSettings(6, listener.port)), 0u);
    ASSERT_TRUE(listener.accept());
    for (int i = 0; i < 2 * passes; ++i) {
        output.addToOutBuffer("$GPAPB,A,A\r\n");
        clock.advance(1000);
        output.singleStep();
    }
    EXPECT_TRUE(output.isOpen());
    EXPECT_FALSE(listener.clientClosedByPort());
    EXPECT_FALSE(listener.acceptWaiting());
}
