/*
 * Converts Windows-1252 bytes to UTF-8 and checks whether bytes already are UTF-8. Conversion goes
 * byte by byte: ASCII is copied, 0x80 to 0x9F goes through a table, and higher bytes serve as
 * their own code points. The validity check lets mixed input through unchanged when it is already
 * UTF-8.
 */
#include "Utility/Windows1252.h"

#include <cstdint>
#include <cstring>

namespace {

// The characters of the bytes 0x80..0x9F; the rest of the upper half equals Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Three bytes are the longest form written, enough for code points up to 0xFFFF; the table's
// largest is 0x2122. Byte 0x80 maps to 0x20AC and comes out as E2 82 AC.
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
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // would pass the ASCII test.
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
    // The search stops at size, so a field filled to its last byte needs no terminator.
    const void* zero = std::memchr(field, 0, size);
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : size;
    return windows1252ToUtf8(std::string_view(field, length));
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        int length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is rejected before its missing bytes are read.
        if (i + static_cast<std::size_t>(length) > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Indexed by sequence length, the table rejects overlong forms: C0 80 decodes to 0, below
        // the 0x80 required of two bytes.
        if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

std::string utf8OrWindows1252ToUtf8(std::string_view text) {
    // A lone E9 is invalid UTF-8 and becomes C3 A9, while an existing C3 A9 is kept, so a second
    // pass changes nothing.
    return isValidUtf8(text) ? std::string(text) : windows1252ToUtf8(text);
}
