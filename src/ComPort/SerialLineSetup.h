#pragma once
// Line parameters of a terminal device. Kept apart from CSerial because the
// arbitrary-rate interface of the kernel and the C library's termios cannot be
// included in one translation unit.

// Sets a rate that has no standard speed constant; 0 on success, else errno.
int setArbitraryBaudRate(int fd, unsigned rate);
