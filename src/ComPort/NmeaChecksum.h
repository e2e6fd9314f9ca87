#pragma once
// The NMEA 0183 checksum: the exclusive or of the characters between the start
// character ("$" or "!") and the "*", written after the star as two upper-case
// hexadecimal digits.
#include <cstdint>
#include <string>
#include <string_view>

// The checksum of the text from after its first "$" or "!" up to its first "*"
// (or its end). False when the text has no start character.
bool nmeaChecksum(std::string_view text, std::uint8_t& checksum);
// True when the text carries "*hh" after its last "*" and hh (either case)
// equals the exclusive or of the characters between its first "$" or "!" and
// that star. Characters after the two digits do not matter.
bool isNmeaChecksumValid(std::string_view text);
// "*hh\r\n" for a sentence built by the program, or "\r\n" alone when the text
// has no start character.
std::string nmeaSentenceEnding(std::string_view text);
