/*
 * Turns armoured AIS payload characters into numbers and text, and builds such payloads from
 * values. The reader picks bit fields straight out of a borrowed view, so the payload text has to
 * outlive it; signed numbers and texts are made from its unsigned read. The writer collects single
 * bits and cuts them into groups of six when the armoured text is asked for. The alphabet of free
 * texts differs from that of names in the value 39 alone.
 */
#include "AISReceiver/AISSixBit.h"

#include <algorithm>

namespace ais {

const std::array<std::string_view, 64>& sixBitCharacters() {
    static const std::array<std::string_view, 64> table = [] {
        // Built from one literal so that each entry is a view into static storage.
        static const char plain[] = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !\"#$%&'()*+,-./0123456789:;<=>?";
        std::array<std::string_view, 64> t{};
        for (std::size_t i = 0; i < 64; ++i) t[i] = std::string_view(plain + i, 1);
        // The apostrophe of the original alphabet was the Windows left single quote.
        t[39] = "\xE2\x80\x98";
        return t;
    }();
    return table;
}

int sixBitIndexOf(char32_t character) {
    // Tested first, because the range check below would turn away a code above 0x7F.
    if (character == U'\u2018') return 39;
    // Free texts have no ASCII apostrophe.
    if (character == U'\'' || character > 0x7F) return -1;
    return sixBitTextValue(static_cast<char>(character));
}

std::uint32_t PayloadBits::unsignedAt(std::size_t pos, unsigned width) const {
    const std::size_t total = bitCount();
    if (pos >= total) throw std::out_of_range("AIS bit field starts beyond the payload");
    std::size_t index = pos / 6;
    const unsigned offset = static_cast<unsigned>(pos % 6);
    const unsigned needed = offset + width;
    std::uint64_t acc = 0;
    unsigned have = 0;
    // Whole characters are gathered until offset and width are covered, 37 bits at the most, so
    // acc cannot overflow. For pos 8 and width 6 the read starts in character 1 at offset 2 and
    // needs 8 bits, hence two characters.
    while (have < needed && index < m_payload.size()) {
        acc = (acc << 6) | armouredValue(m_payload[index++]);
        have += 6;
    }
    // If the payload of that example ends after 12 bits, only 6 are gathered and taken becomes 4.
    unsigned taken = width;
    if (have < needed) {
        // The field runs past the end: the bits that are there form a shorter number.
        taken = have - offset;
    } else {
        acc >>= (have - needed);
    }
    const std::uint64_t mask = (std::uint64_t{1} << taken) - 1;
    return static_cast<std::uint32_t>(acc & mask);
}

std::int32_t PayloadBits::signedAt(std::size_t pos, unsigned width) const {
    const std::uint32_t raw = unsignedAt(pos, width);
    if (width == 0 || width >= 32) return static_cast<std::int32_t>(raw);
    const std::int64_t value = raw;
    // For width 8 a raw value of 255 has the sign bit 128 set and gives 255 - 256 = -1.
    const std::int64_t signBit = std::int64_t{1} << (width - 1);
    return static_cast<std::int32_t>((value & signBit) ? value - (signBit << 1) : value);
}

std::string PayloadBits::textAt(std::size_t pos, unsigned count) const {
    std::string text;
    text.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned value = unsignedAt(pos + 6 * i, 6);
        if (value == 0) continue;
        text.push_back(sixBitTextChar(value));
    }
    return text;
}

void PayloadBitsWriter::put(std::int64_t value, unsigned width) {
    for (unsigned bit = width; bit-- > 0;) m_bits.push_back(((value >> bit) & 1) != 0);
}

void PayloadBitsWriter::putText(std::string_view text, unsigned characters) {
    for (unsigned i = 0; i < characters; ++i) {
        const int value = i < text.size() ? sixBitTextValue(text[i]) : 0;
        put(value < 0 ? 0 : value, 6);
    }
}

std::string PayloadBitsWriter::armoured(std::size_t pos, std::size_t count, int& fillBits) const {
    const std::size_t end = std::min(m_bits.size(), pos + count);
    std::string payload;
    fillBits = 0;
    for (std::size_t i = pos; i < end; i += 6) {
        unsigned value = 0;
        for (std::size_t j = i; j < i + 6; ++j) value = (value << 1) | (j < end && m_bits[j] ? 1U : 0U);
        // Only the last group can be short: 8 bits give two characters and 4 fill bits.
        if (end - i < 6) fillBits = static_cast<int>(6 - (end - i));
        payload.push_back(armouredChar(value));
    }
    return payload;
}

std::string PayloadBitsWriter::armoured() const {
    int fillBits = 0;
    return armoured(0, m_bits.size(), fillBits);
}

} // namespace ais
