#include "ComPort/CSerial.h"

#include "ComPort/ComPortSettings.h"
#include "ComPort/SerialLineSetup.h"
#include "Exceptions/Logger.h"
#include "Registry/Registry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string portText(int portNo) { return "Port " + std::to_string(portNo); }

struct StandardSpeed {
    unsigned rate;
    speed_t code;
};

constexpr StandardSpeed StandardSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600},
};

bool standardSpeed(unsigned rate, speed_t& code) {
    for (const StandardSpeed& s : StandardSpeeds)
        if (s.rate == rate) {
            code = s.code;
            return true;
        }
    return false;
}

// Raw mode with the line parameters of the settings. Flow control stays as the
// driver had it; everything that would alter or echo the bytes is switched off,
// since the instruments expect the line to carry their bytes unchanged.
int applyLineSettings(int fd, const ReducedDCB& dcb) {
    termios tio {};
    if (::tcgetattr(fd, &tio) != 0) return errno;

    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    tio.c_cflag |= CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;

    switch (dcb.byteSize) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    case 8: tio.c_cflag |= CS8; break;
    default: return EINVAL; // a terminal has no 4-bit bytes
    }
    switch (dcb.parity) {
    case 0: break;
    case 1: tio.c_cflag |= PARENB | PARODD; break;
    case 2: tio.c_cflag |= PARENB; break;
    case 3: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: tio.c_cflag |= PARENB | CMSPAR; break;
    default: return EINVAL;
    }
    switch (dcb.stopBits) {
    case 0: break;
    // One and a half stop bits: the UART sends 1.5 with 5-bit bytes when asked for two.
    case 1:
    case 2: tio.c_cflag |= CSTOPB; break;
    default: return EINVAL;
    }

    speed_t code = B38400;
    const bool standard = standardSpeed(dcb.baudRate, code);
    if (dcb.baudRate == 0) return EINVAL;
    ::cfsetispeed(&tio, code);
    ::cfsetospeed(&tio, code);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) return errno;
    if (!standard) return setArbitraryBaudRate(fd, dcb.baudRate);
    return 0;
}

} // namespace

std::string serialDevicePath(int portNo) {
    std::string path;
    if (readRegistryString(comPortRegistryKey(portNo), "device path", path) && !path.empty()) return path;
    return "/dev/ttyS" + std::to_string(portNo - 1);
}

CSerial::~CSerial() { Close(); }

bool CSerial::Open(const ComPortSettings& settings) {
    ZELVO_TRACE("CSerial::Open");
    if (m_isOpen) {
        ZELVO_LOG("CSerial::Open", portText(portNo) + " is already open");
        return true;
    }
    portNo = settings.getPortNo();
    const std::string path = serialDevicePath(portNo);

    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_lastError = errno;
        ZELVO_LOG("CSerial::Open", "CreateFile failed: " + path + ": " + std::strerror(m_lastError));
        return false;
    }
    // No sharing: a second opening of the line, by this or another process, fails.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_lastError = errno == EWOULDBLOCK ? EBUSY : errno;
        ZELVO_LOG("CSerial::Open", "CreateFile failed: " + path + " is in use");
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    ::ioctl(m_fd, TIOCEXCL);

    if (const int error = applyLineSettings(m_fd, settings.getReducedDCB()); error != 0) {
        m_lastError = error;
        ZELVO_LOG("CSerial::Open", std::string("error, SetCommState failed: ") + std::strerror(error));
        ::close(m_fd);
        m_fd = -1;
        return false;
    }

    ZELVO_LOG("CSerial::Open", "open serial port succeeded: " + path);
    m_isOpen = true;
    m_lastError = 0;
    return true;
}

bool CSerial::Close() {
    if (m_isOpen && m_fd >= 0) {
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
        m_isOpen = false;
        ZELVO_LOG("CSerial::Close", portText(portNo) + " closed");
    } else {
        ZELVO_LOG("CSerial::Close", portText(portNo) + " is already closed");
    }
    return true;
}

int CSerial::writeBounded(const char* data, int size) {
    int written = 0;
    while (written < size) {
        const ssize_t n = ::write(m_fd, data + written, static_cast<std::size_t>(size - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            ZELVO_LOG("CSerial::SendData", std::string("WriteFile failed: ") + std::strerror(errno));
            break;
        }
        pollfd p {m_fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, WriteWaitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            ZELVO_LOG("CSerial::SendData", "write timed out after " + std::to_string(written) + " of " +
                                               std::to_string(size) + " bytes");
            break;
        }
    }
    return written;
}

int CSerial::SendData(const char* data, int size) {
    if (!m_isOpen || m_fd < 0) {
        ZELVO_LOG("CSerial::SendData", portText(portNo) + " is not open, bailing out");
        return 0;
    }
    if (data == nullptr || size <= 0) return 0;
    return writeBounded(data, size);
}

bool CSerial::WriteCommByte(unsigned char byte) {
    if (!m_isOpen || m_fd < 0) return false;
    const char c = static_cast<char>(byte);
    return writeBounded(&c, 1) == 1;
}

int CSerial::ReadData(void* buffer, int limit) {
    if (!m_isOpen || m_fd < 0) {
        ZELVO_LOG("CSerial::ReadData", portText(portNo) + " is not open, bailing out");
        return 0;
    }
    int queued = 0;
    if (::ioctl(m_fd, FIONREAD, &queued) != 0 || queued <= 0) {
        ZELVO_LOG("CSerial::ReadData", "queue empty, bailing out");
        return 0;
    }
    int count = queued;
    if (count > limit) {
        count = limit;
        ZELVO_LOG("CSerial::ReadData", "truncating to limit of " + std::to_string(limit));
    }
    const ssize_t n = ::read(m_fd, buffer, static_cast<std::size_t>(count));
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            ZELVO_LOG("CSerial::ReadData", std::string("ReadFile failed: ") + std::strerror(errno));
        return 0;
    }
    return static_cast<int>(n);
}
