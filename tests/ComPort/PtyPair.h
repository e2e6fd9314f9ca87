#pragma once
// A pseudo-terminal pair that plays the instrument end of a serial line: a port
// opens the terminal end by its name, the test reads and writes the other end.
#include "ReadAvailable.h"

#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace porttest {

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
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master >= 0 && !slaveName.empty(); }

    // What the instrument sends.
    void send(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(master, text.data() + done, text.size() - done);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // What arrived at the instrument within waitMs.
    std::string receive(int waitMs = 500) { return readAvailable(master, waitMs); }

    int master = -1;
    int slave = -1;
    std::string slaveName;
};

} // namespace porttest
