/*
 * Computes, checks and appends the exclusive-or checksum of a sentence. Building an ending uses
 * nmeaChecksum, while the check of received text does its own sum because it reads up to the last
 * star instead of the first.
 */
#include "ComPort/NmeaChecksum.h"

namespace {
constexpr char HexDigits[] = "0123456789ABCDEF";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

bool nmeaChecksum(std::string_view text, std::uint8_t& checksum) {
    checksum = 0;
    bool started = false;
    for (const char c : text) {
        if (c == '*') break;
        if (!started) {
            // The start character switches summing on but is itself left out; a later "$" or "!"
            // is summed like other text.
            started = c == '$' || c == '!';
            continue;
        }
        checksum ^= static_cast<std::uint8_t>(c);
    }
    return started;
}

bool isNmeaChecksumValid(std::string_view text) {
    const std::size_t start = text.find_first_of("$!");
    if (start == std::string_view::npos) return false;
    const std::size_t star = text.rfind('*');
    if (star == std::string_view::npos) return false;
    std::uint8_t sum = 0;
    for (std::size_t i = start + 1; i < star; ++i) sum ^= static_cast<std::uint8_t>(text[i]);
    if (text.size() - star - 1 < 2) return false;
    const int high = hexValue(text[star + 1]);
    const int low = hexValue(text[star + 2]);
    // Both digits are tested before they are combined, because hexValue gives -1 for a non-digit.
    return high >= 0 && low >= 0 && ((high << 4) | low) == sum;
}

std::string nmeaSentenceEnding(std::string_view text) {
    std::uint8_t sum = 0;
    if (!nmeaChecksum(text, sum)) return "\r\n";
    // For "$AB" the sum is 0x41 ^ 0x42 = 0x03, so the ending is "*03\r\n".
    return std::string {'*', HexDigits[sum >> 4], HexDigits[sum & 0x0F], '\r', '\n'};
}
