#pragma once
// A pseudo-terminal pair that plays the instrument end of a serial line, and the
// helpers that make a port number open it.
#include "ComPort/ComPort.h"
#include "ComPort/ComPortSettings.h"
#include "ComPort/NmeaChecksum.h"
#include "ComPort/PtyPair.h"
#include "Registry/Registry.h"
#include "platform/Clock.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace portdialogstest {

using porttest::PtyPair;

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
