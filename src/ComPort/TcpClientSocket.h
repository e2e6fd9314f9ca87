#pragma once
// A TCP client socket whose calls never block for long: connects wait at most a
// given time, receives and sends take only what is ready at once. The ports read
// their instruments through it from the one thread that polls everything.
#include <string>

class TcpClientSocket {
public:
    enum class ConnectState { Connected, InProgress, Failed };
    enum class ReceiveState { Data, NothingReady, Closed, Error };

    struct ReceiveResult {
        ReceiveState state = ReceiveState::NothingReady;
        int bytes = 0;   // bytes placed in the buffer (state Data)
        int error = 0;   // errno (state Error)
    };

    TcpClientSocket() = default;
    ~TcpClientSocket();
    TcpClientSocket(const TcpClientSocket&) = delete;
    TcpClientSocket& operator=(const TcpClientSocket&) = delete;

    // A stream socket on a port the system chooses; 0 or errno.
    int create();
    void close();
    bool isCreated() const { return m_fd >= 0; }

    // Connects to the address (dotted IPv4, or a host name) and TCP port, waiting
    // at most timeoutMs; 0 or errno (ETIMEDOUT when the wait ran out).
    int connect(const std::string& address, int port, int timeoutMs);
    // Starts a connect and waits at most waitMs for it; InProgress leaves it
    // running for pollConnect. error receives errno on Failed.
    ConnectState startConnect(const std::string& address, int port, int waitMs, int& error);
    // Looks (waiting at most waitMs) whether a started connect has finished.
    ConnectState pollConnect(int waitMs, int& error);

    // Up to size bytes of what has arrived, without waiting; with peek the bytes
    // stay queued. Closed: the peer ended the connection.
    ReceiveResult receive(char* buffer, int size, bool peek);
    // Sends what the socket takes at once; the count sent, or -1 with error set.
    int send(const char* data, int size, int& error);

private:
    int m_fd = -1;
};
