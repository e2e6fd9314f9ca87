/*
 * Wraps one serial device file so that nothing done with it waits. Open checks the line
 * parameters, then the path, takes the device for itself and applies the parameters; each step
 * that fails undoes the earlier ones and leaves its reason through fail. The descriptor and the
 * open flag change together, and sending and reading test both before touching the device. Sending
 * first compares the driver's queue with the line's rate, which Open stores, and then goes through
 * writeNow.
 */
#include "ComPort/CSerial.h"

#include "ComPort/ComPortSettings.h"
#include "ComPort/SerialLineSetup.h"
#include "Exceptions/Logger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::string portText(int portNo) { return "Port " + std::to_string(portNo); }

} // namespace

CSerial::~CSerial() { Close(); }

bool CSerial::Open(const ComPortSettings& settings) {
    ZELVO_TRACE("CSerial::Open");
    // A line that is already open keeps its present parameters; settings passed here take effect
    // only after a Close.
    if (m_isOpen) {
        ZELVO_LOG("CSerial::Open", portText(portNo) + " is already open");
        return true;
    }
    portNo = settings.getPortNo();
    m_lastError = 0;
    m_lastErrorText.clear();

    // Checked before the device is opened: opening a line already raises its
    // modem control lines.
    if (std::string reason = unsupportedLineSettings(settings.getReducedDCB()); !reason.empty()) {
        fail(EINVAL, "error, SetCommState failed: ", std::move(reason));
        return false;
    }

    const std::string path = serialDevicePath(settings);
    const std::string device = portText(portNo) + " (" + path + ")";
    // A typed path that names a file or folder is refused before it is opened.
    struct stat status {};
    // A path that stat cannot find falls through to open, whose errno then gives the reason.
    if (::stat(path.c_str(), &status) == 0 && !S_ISCHR(status.st_mode)) {
        fail(ENOTTY, "CreateFile failed: ", device + " is not a serial device");
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a carrier and later reads and writes from
    // blocking. O_NOCTTY keeps the device from becoming the controlling terminal, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        fail(error, "CreateFile failed: ", device + " cannot be opened: " + std::strerror(error));
        return false;
    }
    // No sharing: a second opening of the line, by this or another process, fails.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may change errno.
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(m_fd);
        m_fd = -1;
        fail(error, "CreateFile failed: ", device + " is in use");
        return false;
    }
    ::ioctl(m_fd, TIOCEXCL);

    std::string reason;
    if (const int error = applyLineSettings(m_fd, settings.getReducedDCB(), reason); error != 0) {
        // The exclusive mark belongs to the terminal, not to this descriptor.
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
        fail(error, "error, SetCommState failed: ", std::move(reason));
        return false;
    }

    ZELVO_LOG("CSerial::Open", "open serial port succeeded: " + path);
    // Stored only after the parameters are applied; SendData derives its limit from it.
    m_bytesPerSecond = lineBytesPerSecond(settings.getReducedDCB());
    m_isOpen = true;
    return true;
}

// Takes the error as an argument because logging may change errno. The stored text leaves out the
// prefix, which goes to the log only.
void CSerial::fail(int error, const char* logPrefix, std::string text) {
    m_lastError = error;
    m_lastErrorText = std::move(text);
    ZELVO_LOG("CSerial::Open", logPrefix + m_lastErrorText);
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

// Needs an open descriptor, which both callers test. An interrupted write is repeated; a full
// queue ends the loop without a log line, and the short count tells the caller what is left.
int CSerial::writeNow(const char* data, int size) {
    int written = 0;
    while (written < size) {
        const ssize_t n = ::write(m_fd, data + written, static_cast<std::size_t>(size - written));
        if (n > 0) {
            written += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            ZELVO_LOG("CSerial::SendData", std::string("WriteFile failed: ") + std::strerror(errno));
        break;
    }
    return written;
}

int CSerial::SendData(const char* data, int size) {
    if (!m_isOpen || m_fd < 0) {
        ZELVO_LOG("CSerial::SendData", portText(portNo) + " is not open, bailing out");
        return 0;
    }
    if (data == nullptr || size <= 0) return 0;
    // A slow line would otherwise gather output in its driver (a UART's queue
    // holds several seconds at 4800 baud) and hand the instrument old sentences.
    int queued = 0;
    if (m_bytesPerSecond > 0 && ::ioctl(m_fd, TIOCOUTQ, &queued) == 0) {
        // At 480 bytes a second the limit is 960: with 900 queued there is room for 60, so a call
        // with 100 bytes sends 60 and the caller keeps the other 40. When the driver cannot tell
        // its queue, no limit applies.
        const int room = m_bytesPerSecond * DriverQueueSeconds - queued;
        if (room <= 0) return 0;
        if (size > room) size = room;
    }
    return writeNow(data, size);
}

// Goes straight to writeNow, so the queue limit of SendData does not hold for it.
bool CSerial::WriteCommByte(unsigned char byte) {
    if (!m_isOpen || m_fd < 0) return false;
    const char c = static_cast<char>(byte);
    return writeNow(&c, 1) == 1;
}

int CSerial::ReadData(void* buffer, int limit) {
    if (!m_isOpen || m_fd < 0) {
        ZELVO_LOG("CSerial::ReadData", portText(portNo) + " is not open, bailing out");
        return 0;
    }
    int queued = 0;
    // Asking for the count first lets an empty queue end a reader's loop and a short buffer be
    // logged as a truncation; the bytes beyond the limit stay queued for the next call.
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
        // A failed read looks like an empty queue to the caller; only the log tells them apart.
        return 0;
    }
    return static_cast<int>(n);
}
