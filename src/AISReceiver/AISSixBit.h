#pragma once
// The 6-bit armouring of AIS payloads and the 6-bit text alphabet, shared by the
// decoder of received messages and the encoder of addressed messages.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ais {

// The 6-bit value a payload character carries: "0".."W" their code minus 48,
// "`".."w" their code minus 56, any other character 15.
constexpr std::uint8_t armouredValue(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 48 && code <= 87) return static_cast<std::uint8_t>(code - 48);
    if (code >= 96 && code <= 119) return static_cast<std::uint8_t>(code - 56);
    return 15;
}

// The payload character of a 6-bit value (0..63).
constexpr char armouredChar(unsigned value) {
    return static_cast<char>(value < 40 ? value + 48 : value + 56);
}

// The character of a 6-bit value in names, call signs and destinations: 0..31 the
// characters "@", "A".."Z", "[", "\", "]", "^", "_"; 32..63 space to "?".
constexpr char sixBitTextChar(unsigned value) {
    return static_cast<char>(value < 32 ? value + 64 : value);
}

// The 6-bit value of such a character, or -1 when the alphabet does not hold it.
constexpr int sixBitTextValue(char c) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 64 && code <= 95) return code - 64;
    if (code >= 32 && code <= 63) return code;
    return -1;
}

// The 6-bit alphabet of free texts (addressed messages): as sixBitTextChar, except
// that value 39 is the left single quotation mark U+2018 rather than the ASCII
// apostrophe. One UTF-8 text per value.
const std::array<std::string_view, 64>& sixBitCharacters();

// The value of a character (a Unicode code point) in sixBitCharacters, or -1 when
// the alphabet does not hold it.
int sixBitIndexOf(char32_t character);

// Reads bit fields of an armoured payload without building the bit text first.
// Bit 0 is the most significant bit of the first character.
class PayloadBits {
public:
    explicit PayloadBits(std::string_view payload) : m_payload(payload) {}

    std::size_t bitCount() const { return m_payload.size() * 6; }

    // The width (at most 32) bits from pos as an unsigned number, first bit most
    // significant. A field that runs past the end yields the bits that are there;
    // one that starts past the end throws std::out_of_range.
    std::uint32_t unsignedAt(std::size_t pos, unsigned width) const;
    // The same read as a two's complement number of that width.
    std::int32_t signedAt(std::size_t pos, unsigned width) const;
    // count 6-bit characters from pos as text (sixBitTextChar); every "@" is
    // dropped, blanks are kept.
    std::string textAt(std::size_t pos, unsigned count) const;

private:
    std::string_view m_payload;
};

// Builds a payload field by field, the counterpart of PayloadBits.
class PayloadBitsWriter {
public:
    // The low width bits of value, first bit most significant (a negative value
    // in two's complement).
    void put(std::int64_t value, unsigned width);
    // A name, call sign or destination field of the characters: the text in the
    // alphabet of sixBitTextChar, cut to the field or filled up with "@"; a
    // character outside the alphabet goes as "@" too.
    void putText(std::string_view text, unsigned characters);
    std::size_t bitCount() const { return m_bits.size(); }
    // count bits from pos (as far as there are) armoured; a last group shorter
    // than six bits is completed with zero bits, whose number goes to fillBits.
    std::string armoured(std::size_t pos, std::size_t count, int& fillBits) const;
    // All of them.
    std::string armoured() const;

private:
    std::vector<bool> m_bits;
};

} // namespace ais
