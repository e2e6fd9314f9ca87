/*
 * Drives one non-blocking IPv4 stream socket, with every wait on the socket going through poll. A
 * connection starts in startConnect, and when the handshake does not finish at once, pollConnect
 * completes it and reads the outcome; connect folds both into one errno-style result. The
 * descriptor m_fd is the shared state: create must have set it, and while it is -1 the connect,
 * receive and send calls report EBADF.
 */
#include "ComPort/TcpClientSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The IPv4 address of a dotted text or of a host name; 0 or an errno-style code.
int resolve(const std::string& address, int port, sockaddr_in& out) {
    // Checked before the cast to 16 bits below, which would turn 65536 into port 0.
    if (port < 0 || port > 65535) return EINVAL;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1) return 0;
    if (address.empty()) return EDESTADDRREQ;

    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return EHOSTUNREACH;
    // The hints allow only AF_INET results, which is what makes this cast valid. The first result
    // is taken, and the port set above stays in place.
    out.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return 0;
}

// Passes on poll's result: positive when ready, 0 when the wait ran out, negative with errno set.
// A signal restarts the wait, so callers do not see EINTR.
int waitFor(int fd, short events, int waitMs) {
    pollfd p {fd, events, 0};
    for (;;) {
        const int ready = ::poll(&p, 1, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        return ready;
    }
}

} // namespace

TcpClientSocket::~TcpClientSocket() { close(); }

int TcpClientSocket::create() {
    // Releases the descriptor of an earlier create, which would leak if it were overwritten.
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return m_fd < 0 ? errno : 0;
}

void TcpClientSocket::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// On ETIMEDOUT the socket stays open with the attempt still pending, so pollConnect can pick it up
// or close can drop it.
int TcpClientSocket::connect(const std::string& address, int port, int timeoutMs) {
    int error = 0;
    switch (startConnect(address, port, timeoutMs, error)) {
    case ConnectState::Connected: return 0;
    case ConnectState::Failed: return error != 0 ? error : ECONNREFUSED;
    case ConnectState::InProgress: return ETIMEDOUT;
    }
    return ETIMEDOUT;
}

TcpClientSocket::ConnectState TcpClientSocket::startConnect(const std::string& address, int port, int waitMs,
                                                            int& error) {
    error = 0;
    if (m_fd < 0) {
        error = EBADF;
        return ConnectState::Failed;
    }
    sockaddr_in target {};
    if ((error = resolve(address, port, target)) != 0) return ConnectState::Failed;
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return ConnectState::Connected;
    // Both codes mean that the kernel carries on with the handshake, so the outcome is collected
    // by polling instead of a second connect.
    if (errno != EINPROGRESS && errno != EINTR) {
        error = errno;
        return ConnectState::Failed;
    }
    return pollConnect(waitMs, error);
}

TcpClientSocket::ConnectState TcpClientSocket::pollConnect(int waitMs, int& error) {
    error = 0;
    if (m_fd < 0) {
        error = EBADF;
        return ConnectState::Failed;
    }
    const int ready = waitFor(m_fd, POLLOUT, waitMs);
    if (ready < 0) {
        error = errno;
        return ConnectState::Failed;
    }
    if (ready == 0) return ConnectState::InProgress;
    // A failed handshake also makes the socket writable, so only SO_ERROR tells success from a
    // refusal.
    int soError = 0;
    socklen_t length = sizeof soError;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &length) != 0) soError = errno;
    if (soError != 0) {
        error = soError;
        return ConnectState::Failed;
    }
    return ConnectState::Connected;
}

TcpClientSocket::ReceiveResult TcpClientSocket::receive(char* buffer, int size, bool peek) {
    ReceiveResult result;
    if (m_fd < 0) {
        result.state = ReceiveState::Error;
        result.error = EBADF;
        return result;
    }
    const int flags = MSG_DONTWAIT | (peek ? MSG_PEEK : 0);
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, static_cast<std::size_t>(size), flags);
        if (n > 0) {
            result.state = ReceiveState::Data;
            result.bytes = static_cast<int>(n);
        } else if (n == 0) {
            // recv also returns 0 when asked for 0 bytes, so size must be positive for Closed to
            // mean the peer's end.
            result.state = ReceiveState::Closed;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            result.state = ReceiveState::NothingReady;
        } else {
            result.state = ReceiveState::Error;
            result.error = errno;
        }
        return result;
    }
}

int TcpClientSocket::send(const char* data, int size, int& error) {
    error = 0;
    if (m_fd < 0) {
        error = EBADF;
        return -1;
    }
    for (;;) {
        // MSG_NOSIGNAL turns a broken connection into an EPIPE error; otherwise SIGPIPE would by
        // default end the process.
        const ssize_t n = ::send(m_fd, data, static_cast<std::size_t>(size), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        // A full send buffer counts as 0 bytes sent, not as an error. The count may also be less
        // than size, and the caller has to offer the rest again.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        error = errno;
        return -1;
    }
}
