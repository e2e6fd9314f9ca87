#pragma once
// Line parameters of a terminal device. Kept apart from CSerial because the
// kernel's terminal interface, which sets any rate in one call, and the C
// library's termios cannot be included in one translation unit.
#include <string>

struct ReducedDCB;

// Why a terminal of this system cannot carry the line parameters, naming the
// parameter ("4 data bits cannot be set on this system"); empty when it can.
// Asked before the device is opened, so a refused line never touches the device.
//
// One and a half stop bits exist only with 5 data bits: a terminal knows one or
// two stop bits, and common UARTs send 1.5 when asked for two with 5-bit bytes.
// So 1.5 goes through as "two" with 5 data bits and is refused otherwise, and two
// stop bits with 5 data bits (which would give 1.5) are refused as well.
std::string unsupportedLineSettings(const ReducedDCB& dcb);

// Puts the line into raw mode with the parameters, which unsupportedLineSettings
// has passed, and reads the rate back. No flow control: the settings choose none,
// and a stray XOFF byte from an instrument would otherwise stop all output to it.
// 0 on success, else errno with the reason for the navigator in reason.
int applyLineSettings(int fd, const ReducedDCB& dcb, std::string& reason);

// The bytes a line with these parameters carries in a second (start bit, data
// bits, parity bit and stop bits per byte); at least 1.
int lineBytesPerSecond(const ReducedDCB& dcb);

// The output rate the device runs at, as its driver reports it; 0 on success,
// else errno.
int readBaudRate(int fd, unsigned& rate);

// A driver that cannot run a rate may take the request and silently run another
// one. Some adapters report the rate their divisor really gives, a fraction of a
// percent off the one asked for; a receiver takes that in its stride, so reported
// rates within this tolerance count as the rate asked for.
inline constexpr unsigned BaudRateTolerancePerMille = 10;

// Why the reported rate cannot stand for the rate asked for ("56000 bps cannot be
// set on this port: the driver chose 57600 bps"); empty when it can.
std::string baudRateMismatch(unsigned asked, unsigned reported);
