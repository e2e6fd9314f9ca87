/*
 * Converts Windows-1252 bytes to UTF-8 one at a time: ASCII is copied, 0x80 to 0x9F goes through
 * the table, and higher bytes serve as their own code points.
 */
#include "MaxSeaImporter/Windows1252.h"

#include <cstdint>
#include <cstring>

namespace {

// The characters of the bytes 0x80..0x9F; the rest of the upper half equals Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are enough because the largest character passed in is 0x2122. For example, 0x20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Plain char may be signed; without the cast 0xE9 would be negative and pass the ASCII
        // test below.
        const auto byte = static_cast<std::uint8_t>(ch);
        if (byte < 0x80)
            out += ch;
        else if (byte < 0xA0)
            appendUtf8(out, kHighControls[byte - 0x80]);
        else
            appendUtf8(out, byte);
    }
    return out;
}

std::string windows1252FieldToUtf8(const char* field, std::size_t size) {
    const void* zero = std::memchr(field, 0, size);
    // A field filled to its last byte has no terminator, so its full size counts.
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size;
    return windows1252ToUtf8(std::string_view(field, length));
}
