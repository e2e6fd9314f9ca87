#pragma once
// The settings of one instrument port: which port it is, how its serial line is
// set up, whether received checksums are tested, whether it is a TCP client socket
// instead of a serial line, and what it relays. A plain value type; a port reads
// it from its registry key and writes it back each time it opens.
#include <cstdint>
#include <string>

// The serial line parameters, with the codes of the classic serial device control
// block: parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and
// a half, 2 two.
struct ReducedDCB {
    std::uint32_t baudRate = 4800;
    std::uint8_t byteSize = 8;
    std::uint8_t parity = 0;
    std::uint8_t stopBits = 0;

    bool operator==(const ReducedDCB&) const = default;
};

// "SOFTWARE\Zelvo\Zelvo-C III\COMM Ports\": the key below which every port keeps
// its settings in a subkey "COMM%02d".
inline constexpr char ComPortsRegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\COMM Ports\\";

// The key path of port number n: "...\COMM Ports\COMM%02d".
std::string comPortRegistryKey(int portNo);

class ComPortSettings {
public:
    static constexpr int SimulatedPortNo = 0;
    static constexpr int MaxPortNo = 16;
    static constexpr std::int32_t DefaultSocketPort = 34000;

    ComPortSettings();
    ComPortSettings(const ComPortSettings&) = default;
    ComPortSettings& operator=(const ComPortSettings&) = default;
    bool operator==(const ComPortSettings&) const = default;

    const std::string& getName() const { return name; }
    int getPortNo() const { return portNo; }
    std::uint32_t getBaudRate() const { return reducedDCB.baudRate; }
    std::uint8_t getByteSize() const { return reducedDCB.byteSize; }
    std::uint8_t getParity() const { return reducedDCB.parity; }
    std::uint8_t getStopBits() const { return reducedDCB.stopBits; }
    const ReducedDCB& getReducedDCB() const { return reducedDCB; }
    bool getCheckSumEvaluation() const { return checkSumEvaluation; }
    bool getSocketConnection() const { return socketConnection; }
    const std::string& getSocketAddress() const { return socketAddress; }
    std::int32_t getSocketPort() const { return socketPort; }
    bool getIsRelay() const { return relay; }
    // Whether the port sends out the sentences relayed from all ports.
    bool isRelay() const { return relay; }
    const std::string& getRelayMask() const { return relayMask; }
    // The terminal device of a serial line; empty: the default of its port number
    // (defaultSerialDevicePath).
    const std::string& getDevicePath() const { return devicePath; }

    // Clamped to 0..16; the name follows ("Comm Port No %d").
    void setPortNo(int n);
    void setBaudRate(std::uint32_t rate) { reducedDCB.baudRate = rate; }
    void setByteSize(std::uint8_t size) { reducedDCB.byteSize = size; }
    void setParity(std::uint8_t parity) { reducedDCB.parity = parity; }
    void setStopBits(std::uint8_t stopBits) { reducedDCB.stopBits = stopBits; }
    void setReducedDCB(const ReducedDCB& dcb) { reducedDCB = dcb; }
    void setCheckSumEvaluation(bool on) { checkSumEvaluation = on; }
    void setSocketConnection(bool on) { socketConnection = on; }
    void setSocketAddress(const std::string& address) { socketAddress = address; }
    void setSocketPort(std::int32_t port) { socketPort = port; }
    void setIsRelay(bool on) { relay = on; }
    // Stored in upper case.
    void setRelayMask(const std::string& mask);
    void setDevicePath(const std::string& path) { devicePath = path; }

    // Writes the eleven values in their fixed order, then "device path"; false at
    // the first failed write.
    bool writeToRegistry(const std::string& keyPath) const;
    // "device path" is read first and on its own. Then: false when one of "port
    // number", "checksum", "baud rate", "byte size", "parity", "stop bits" is
    // missing (then only "checksum", when it was read, has changed). The socket
    // values apply up to the first missing one; "is relay" and "relay mask" each on
    // their own (the mask as stored).
    bool readFromRegistry(const std::string& keyPath);

    // The settings as lines for the log.
    std::string toString() const;

private:
    std::string name;
    int portNo = 1;
    bool checkSumEvaluation = false;
    ReducedDCB reducedDCB;
    bool relay = false;
    std::string relayMask;
    bool socketConnection = false;
    std::string socketAddress;
    std::int32_t socketPort = DefaultSocketPort;
    std::string devicePath;
};

// The device of COMn when its settings name none: /dev/ttyS<n-1>.
std::string defaultSerialDevicePath(int portNo);

// The device a serial line of these settings opens.
std::string serialDevicePath(const ComPortSettings& settings);
