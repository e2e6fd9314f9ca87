#include "ComPort/SerialLineSetup.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

int setArbitraryBaudRate(int fd, unsigned rate) {
    struct termios2 tio {};
    if (::ioctl(fd, TCGETS2, &tio) != 0) return errno;
    tio.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = rate;
    tio.c_ospeed = rate;
    if (::ioctl(fd, TCSETS2, &tio) != 0) return errno;
    return 0;
}
