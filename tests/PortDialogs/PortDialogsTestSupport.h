#pragma once
// A pseudo-terminal pair that plays the instrument end of a serial line, and the
// helpers that make a port number open it.
#include "ComPort/ComPort.h"
#include "ComPort/ComPortSettings.h"
#include "ComPort/NmeaChecksum.h"
#include "Registry/Registry.h"
#include "platform/Clock.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace portdialogstest {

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

    int master = -1;
    int slave = -1;
    std::string slaveName;
};

// Makes COMn the terminal end of the pair.
inline bool mapPort(int portNo, const std::string& device) {
    return writeRegistryString(comPortRegistryKey(portNo), "device path", device);
}

// The text with its "*hh" and CR LF.
inline std::string sentence(const std::string& text) { return text + nmeaSentenceEnding(text); }

// Runs I/O passes of the port until done() holds (the terminal layer delivers a
// moment after the write) or about three seconds have passed.
inline void stepUntil(zelvo::platform::ScopedClockOverride& clock, ComPort& port, const std::function<bool()>& done) {
    for (int i = 0; i < 300 && !done(); ++i) {
        clock.advance(1000);
        port.singleStep();
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace portdialogstest
