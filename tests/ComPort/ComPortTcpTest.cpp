// TCP client ports against a server on 127.0.0.1 that the test runs itself.
#include "ComPort/ComPort.h"
#include "PortTestSupport.h"
#include "ReadAvailable.h"
#include "Registry/Registry.h"
#include "platform/Clock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace porttest;

namespace {

class LoopbackServer {
public:
    // Listens on 127.0.0.1 at the given TCP port (0: one the system chooses).
    explicit LoopbackServer(int tcpPort = 0) {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int yes = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(tcpPort));
        bound = ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::listen(listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~LoopbackServer() {
        dropClient();
        stopListening();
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
    for (int i = 0; i < 5; ++i) {
        clock.advance(1000);
        port.singleStep();
    }
    EXPECT_FALSE(port.isOpen());

    // The peer comes back on the same port.
    LoopbackServer back(tcpPort);
    ASSERT_TRUE(back.bound);
    for (int i = 0; i < 300 && !port.isOpen(); ++i) {
        clock.advance(1000);
        port.singleStep();
    }
    EXPECT_TRUE(port.isOpen());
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
