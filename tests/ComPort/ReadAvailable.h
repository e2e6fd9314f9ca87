#pragma once
// What the other end of a line or socket sent within a wait.
#include <poll.h>
#include <string>
#include <unistd.h>

namespace porttest {

// The bytes that arrive on fd within waitMs, and then as long as more follow
// within 50 ms of each other.
inline std::string readAvailable(int fd, int waitMs) {
    std::string text;
    char buffer[4096];
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) break;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        waitMs = 50;
    }
    return text;
}

} // namespace porttest
