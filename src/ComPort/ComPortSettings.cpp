/*
 * Turns port settings into registry values and back, and derives the registry key and terminal
 * device that belong to a port number. A read collects the port number and line parameters in
 * local copies and takes them over once the required values have all been found. Reading and
 * writing spell the same value names, so a name changed on one side must change on the other or
 * stored settings are no longer found.
 */
#include "ComPort/ComPortSettings.h"

#include "Registry/Registry.h"
#include "Utility/StringUtility.h"

#include <algorithm>
#include <cstdio>

namespace {
std::string portName(int portNo) { return "Comm Port No " + std::to_string(portNo); }
} // namespace

std::string comPortRegistryKey(int portNo) {
    char number[16];
    // Two digits at least, zero padded: port 3 gives "COMM03", port 16 "COMM16".
    std::snprintf(number, sizeof number, "COMM%02d", portNo);
    return std::string(ComPortsRegistryKey) + number;
}

// The number here must match the default of portNo, since the name is otherwise rebuilt only in
// setPortNo.
ComPortSettings::ComPortSettings() : name(portName(1)) {}

void ComPortSettings::setPortNo(int n) {
    // The name is built from the clamped number, not from n: 20 gives port 16 and "Comm Port No
    // 16".
    portNo = std::clamp(n, SimulatedPortNo, MaxPortNo);
    name = portName(portNo);
}

void ComPortSettings::setRelayMask(const std::string& mask) {
    relayMask = mask;
    toUpperCase(relayMask);
}

bool ComPortSettings::writeToRegistry(const std::string& keyPath) const {
    // The chain stops at the first failure, and values written before it stay in the registry.
    return writeRegistryInt(keyPath, "port number", portNo) &&
           writeRegistryBool(keyPath, "checksum", checkSumEvaluation) &&
           writeRegistryDword(keyPath, "baud rate", reducedDCB.baudRate) &&
           writeRegistryUChar(keyPath, "byte size", reducedDCB.byteSize) &&
           writeRegistryUChar(keyPath, "parity", reducedDCB.parity) &&
           writeRegistryUChar(keyPath, "stop bits", reducedDCB.stopBits) &&
           writeRegistryBool(keyPath, "socket connection", socketConnection) &&
           writeRegistryString(keyPath, "socket address", socketAddress) &&
           writeRegistryInt(keyPath, "socket port", socketPort) &&
           writeRegistryBool(keyPath, "is relay", relay) &&
           writeRegistryString(keyPath, "relay mask", relayMask) &&
           writeRegistryString(keyPath, "device path", devicePath);
}

bool ComPortSettings::readFromRegistry(const std::string& keyPath) {
    // Where COMn leads on this machine, kept apart from the line parameters: a
    // key that holds only the device still opens that device.
    readRegistryString(keyPath, "device path", devicePath);
    // Local copies, preset with the current values, keep a read that fails halfway from leaving a
    // mix of old and new line parameters.
    int storedPortNo = portNo;
    ReducedDCB dcb = reducedDCB;
    if (!readRegistryInt(keyPath, "port number", storedPortNo) ||
        !readRegistryBool(keyPath, "checksum", checkSumEvaluation) ||
        !readRegistryDword(keyPath, "baud rate", dcb.baudRate) ||
        !readRegistryChar(keyPath, "byte size", dcb.byteSize) ||
        !readRegistryChar(keyPath, "parity", dcb.parity) ||
        !readRegistryChar(keyPath, "stop bits", dcb.stopBits))
        return false;

    // A gap among the socket values stops there but does not fail the read.
    readRegistryBool(keyPath, "socket connection", socketConnection) &&
        readRegistryString(keyPath, "socket address", socketAddress) &&
        readRegistryInt(keyPath, "socket port", socketPort);

    // Going through the setter clamps an out-of-range stored number and renews the name with it.
    setPortNo(storedPortNo);
    reducedDCB = dcb;
    readRegistryBool(keyPath, "is relay", relay);
    readRegistryString(keyPath, "relay mask", relayMask);
    return true;
}

// Device numbers start at 0 and port numbers at 1, so port 3 leads to /dev/ttyS2.
std::string defaultSerialDevicePath(int portNo) { return "/dev/ttyS" + std::to_string(portNo - 1); }

std::string serialDevicePath(const ComPortSettings& settings) {
    return settings.getDevicePath().empty() ? defaultSerialDevicePath(settings.getPortNo()) : settings.getDevicePath();
}

std::string ComPortSettings::toString() const {
    // Widening to long long prints flags as 0 or 1 and the one-byte parameters as numbers.
    auto num = [](long long v) { return std::to_string(v); };
    std::string text;
    text += "ComPortSettings:\n";
    text += "name: " + name + "\n";
    text += "portNo: " + num(portNo) + "\n";
    text += "checkSumEvaluation: " + num(checkSumEvaluation) + "\n";
    text += "reducedDCB.baudRate: " + num(reducedDCB.baudRate) + "\n";
    text += "reducedDCB.byteSize: " + num(reducedDCB.byteSize) + "\n";
    text += "reducedDCB.parity: " + num(reducedDCB.parity) + "\n";
    text += "reducedDCB.stopBits: " + num(reducedDCB.stopBits) + "\n";
    text += "socketConnection: " + num(socketConnection) + "\n";
    text += "socketAddress: " + socketAddress + "\n";
    text += "socketPort: " + num(socketPort) + "\n";
    text += "isRelay: " + num(relay) + "\n";
    text += "relayMask: " + relayMask;
    return text;
}
