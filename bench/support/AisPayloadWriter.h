#pragma once
// The armoured payload of an AIS message built field by field, first bit most
// significant, for the benchmarks that play AIS traffic to the program.
#include "AISReceiver/AISSixBit.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zelvo::bench {

class AisPayloadWriter {
public:
    void put(long long value, unsigned width) {
        for (int i = static_cast<int>(width) - 1; i >= 0; --i) m_bits.push_back(((value >> i) & 1) != 0);
    }
    // Text in the 6-bit alphabet, cut or padded with "@" to the characters.
    void text(const std::string& value, unsigned characters) {
        for (unsigned i = 0; i < characters; ++i) {
            const char c = i < value.size() ? value[i] : '@';
            put(c >= 64 ? c - 64 : c, 6);
        }
    }
    std::size_t size() const { return m_bits.size(); }
    // The armoured characters of count bits from from (all of them by default); a
    // last group shorter than six bits is filled with zeros.
    std::string payload(std::size_t from = 0, std::size_t count = static_cast<std::size_t>(-1)) const {
        std::string out;
        const std::size_t end = count > m_bits.size() - from ? m_bits.size() : from + count;
        for (std::size_t i = from; i < end; i += 6) {
            unsigned v = 0;
            for (std::size_t j = 0; j < 6; ++j) v = (v << 1) | (i + j < end && m_bits[i + j] ? 1u : 0u);
            out += ais::armouredChar(v);
        }
        return out;
    }

private:
    std::vector<bool> m_bits;
};

} // namespace zelvo::bench
