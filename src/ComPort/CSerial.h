#pragma once
// One serial line (COM1..COM16) over a POSIX terminal device in raw mode. Nothing
// here waits, so the one thread that polls the ports is never held: a read takes
// what the driver has queued, a write hands the driver what it takes at once.
//
// COMn maps to the device of its settings ("device path" of the port's settings
// key), default "/dev/ttyS<n-1>".
#include <string>

class ComPortSettings;

class CSerial {
public:
    // The driver is handed no more output than the line sends in this time: what
    // waits beyond it would reach the instrument stale.
    static constexpr int DriverQueueSeconds = 2;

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

    // Hands the driver what it takes at once, without waiting, and returns how
    // many bytes it took: all of them, or fewer when its queue holds
    // DriverQueueSeconds of the line's time or the device failed. 0 when the line
    // is not open.
    int SendData(const char* data, int size);
    // One byte; true when the driver took it at once.
    bool WriteCommByte(unsigned char byte);
    // What the line carries in a second with its parameters.
    int getBytesPerSecond() const { return m_bytesPerSecond; }
    // What the driver has queued, at most limit bytes; 0 when nothing is queued
    // or the line is not open.
    int ReadData(void* buffer, int limit);

private:
    // Writes up to size bytes without waiting; the count written.
    int writeNow(const char* data, int size);
    // Records a failure of Open and logs it: the log prefix followed by the text.
    void fail(int error, const char* logPrefix, std::string text);

    int m_fd = -1;
    bool m_isOpen = false;
    int portNo = -1;
    int m_lastError = 0;
    int m_bytesPerSecond = 0;
    std::string m_lastErrorText;
};
