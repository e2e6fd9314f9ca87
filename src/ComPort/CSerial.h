#pragma once
// One serial line (COM1..COM16) over a POSIX terminal device in raw mode. Every
// wait is bounded, so the one thread that polls the ports is never held long: a
// write waits at most 1000 ms for the device to take more bytes, a read never
// waits (it takes what the driver has queued).
//
// COMn maps to a device path through the value "device path" of the port's
// settings key ("...\COMM Ports\COMMnn"), default "/dev/ttyS<n-1>".
#include <string>

class ComPortSettings;

// The device of port number n: the stored "device path", else /dev/ttyS<n-1>.
std::string serialDevicePath(int portNo);

class CSerial {
public:
    static constexpr int WriteWaitMs = 1000;

    CSerial() = default;
    ~CSerial();
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;

    // Opens the device of the settings' port number with their line parameters.
    // True at once when the line is already open.
    bool Open(const ComPortSettings& settings);
    // Always true.
    bool Close();
    bool isOpen() const { return m_isOpen; }
    int getPortNo() const { return portNo; }
    // The system error code (errno) of the last failure of Open; EINVAL when the
    // line parameters cannot be set.
    int getLastError() const { return m_lastError; }
    // What the last failure of Open was, for the navigator: the line parameter
    // that cannot be set ("4 data bits cannot be set on this system"), or the
    // device and the system's reason. Empty after a successful Open.
    const std::string& getLastErrorText() const { return m_lastErrorText; }

    // Writes the bytes and returns how many the device really took: all of them,
    // or fewer when a wait of WriteWaitMs ran out or the device failed. 0 when the
    // line is not open.
    int SendData(const char* data, int size);
    // One byte; true when the device took it within WriteWaitMs.
    bool WriteCommByte(unsigned char byte);
    // What the driver has queued, at most limit bytes; 0 when nothing is queued
    // or the line is not open.
    int ReadData(void* buffer, int limit);

private:
    // Writes up to size bytes, waiting at most WriteWaitMs whenever the device
    // takes nothing; the count written.
    int writeBounded(const char* data, int size);
    // Records a failure of Open and logs it: the log prefix followed by the text.
    void fail(int error, const char* logPrefix, std::string text);

    int m_fd = -1;
    bool m_isOpen = false;
    int portNo = -1;
    int m_lastError = 0;
    std::string m_lastErrorText;
};
