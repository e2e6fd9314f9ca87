#include "ComPort/SerialLineSetup.h"

#include "ComPort/ComPortSettings.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>

namespace {

struct SpeedCode {
    unsigned rate;
    tcflag_t code;
};

constexpr SpeedCode SpeedCodes[] = {
    {0, B0},             {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},         {1200, B1200},
    {1800, B1800},       {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},
    {38400, B38400},     {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},
    {500000, B500000},   {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
    {4000000, B4000000},
};

std::string bps(unsigned rate) { return std::to_string(rate) + " bps"; }

} // namespace

std::string unsupportedLineSettings(const ReducedDCB& dcb) {
    const unsigned dataBits = dcb.byteSize;
    if (dcb.baudRate == 0) return bps(0) + " cannot be set on this system";
    if (dataBits < 5 || dataBits > 8) return std::to_string(dataBits) + " data bits cannot be set on this system";
    if (dcb.parity > 4)
        return "Parity code " + std::to_string(unsigned {dcb.parity}) + " cannot be set on this system";
    switch (dcb.stopBits) {
    case 0: return {};
    case 1:
        if (dataBits == 5) return {};
        return "1.5 stop bits cannot be set with " + std::to_string(dataBits) + " data bits on this system";
    case 2:
        if (dataBits != 5) return {};
        return "2 stop bits cannot be set with 5 data bits on this system";
    default: return "Stop bits code " + std::to_string(unsigned {dcb.stopBits}) + " cannot be set on this system";
    }
}

// One request to the kernel carries the mode, the frame and any rate. (The C
// library's tcsetattr is not used: some builds of it call a request that changed
// nothing a failure when the driver keeps its own byte size or parity, as a
// pseudo-terminal always does, so a virtual line would open once and then no more.)
int applyLineSettings(int fd, const ReducedDCB& dcb, std::string& reason) {
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0) {
        const int error = errno;
        reason = std::string("The line parameters cannot be set on this port: ") + std::strerror(error);
        return error;
    }

    // Everything that would alter or echo the bytes is switched off: the
    // instruments expect the line to carry their bytes unchanged.
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                          IXANY);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;

    switch (dcb.byteSize) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
    }
    switch (dcb.parity) {
    case 1: tio.c_cflag |= PARENB | PARODD; break;
    case 2: tio.c_cflag |= PARENB; break;
    case 3: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 4: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    // With 5-bit bytes the UART sends 1.5 stop bits when asked for two.
    if (dcb.stopBits != 0) tio.c_cflag |= CSTOPB;

    // A rate with a speed code goes as that code, which every driver knows; any
    // other as the number itself. Input runs at the output rate.
    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    tcflag_t code = BOTHER;
    for (const SpeedCode& s : SpeedCodes)
        if (s.rate == dcb.baudRate) code = s.code;
    tio.c_cflag |= code;
    if (code == BOTHER) tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ispeed = dcb.baudRate;
    tio.c_ospeed = dcb.baudRate;

    if (::ioctl(fd, TCSETS2, &tio) != 0) {
        const int error = errno;
        reason = code == BOTHER ? bps(dcb.baudRate) + " cannot be set on this port: " + std::strerror(error)
                                : std::string("The line parameters cannot be set on this port: ") + std::strerror(error);
        return error;
    }

    // The request succeeds when the driver took any part of it, and a driver may
    // quietly run another rate than the one asked for.
    unsigned rate = 0;
    if (const int error = readBaudRate(fd, rate); error != 0) {
        reason = std::string("The rate of this port cannot be read back: ") + std::strerror(error);
        return error;
    }
    reason = baudRateMismatch(dcb.baudRate, rate);
    return reason.empty() ? 0 : EINVAL;
}

int lineBytesPerSecond(const ReducedDCB& dcb) {
    // In half bits, so that one and a half stop bits count exactly.
    const unsigned stopHalves = dcb.stopBits == 1 ? 3u : dcb.stopBits == 2 ? 4u : 2u;
    const unsigned halves = 2u * (1u + dcb.byteSize + (dcb.parity != 0 ? 1u : 0u)) + stopHalves;
    const unsigned long long perSecond = 2ULL * dcb.baudRate / halves;
    return perSecond < 1 ? 1 : perSecond > 1000000000ULL ? 1000000000 : static_cast<int>(perSecond);
}

int readBaudRate(int fd, unsigned& rate) {
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0) return errno;
    // A driver that changes the speed code need not renew the speed field, so the
    // code is what counts unless it says "other".
    const tcflag_t code = tio.c_cflag & CBAUD;
    rate = tio.c_ospeed;
    if (code == BOTHER) return 0;
    for (const SpeedCode& s : SpeedCodes)
        if (s.code == code) {
            rate = s.rate;
            break;
        }
    return 0;
}

std::string baudRateMismatch(unsigned asked, unsigned reported) {
    const unsigned long long difference = asked > reported ? asked - reported : reported - asked;
    if (difference * 1000ULL <= static_cast<unsigned long long>(asked) * BaudRateTolerancePerMille) return {};
    return bps(asked) + " cannot be set on this port: the driver chose " + bps(reported);
}
