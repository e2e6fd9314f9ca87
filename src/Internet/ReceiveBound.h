#pragma once
// The most bytes one download may bring. Its write callback admits each block
// before taking it: a block that would carry the download past the bound is
// refused, and the callback's short count ends the transfer at once. (libcurl's
// own CURLOPT_MAXFILESIZE_LARGE only refuses a size the server announces; a
// body without a length runs on past it.)
#include <cstddef>
#include <cstdint>
#include <string>

namespace internet {

class ReceiveBound {
public:
    // 0: no bound.
    explicit ReceiveBound(std::uint64_t maxBytes = 0) : m_maxBytes(maxBytes) {}

    // Counts the block and gives true when it fits; false (and exceeded() from
    // then on) when it does not.
    bool admit(std::size_t bytes) {
        if (m_maxBytes > 0 && bytes > m_maxBytes - m_received) {
            m_exceeded = true;
            return false;
        }
        m_received += bytes;
        return true;
    }

    bool exceeded() const { return m_exceeded; }
    // The reason of the refusal, for the log and the error text.
    std::string exceededText() const {
        return "more than the " + std::to_string(m_maxBytes) + " bytes the file may have arrived";
    }

private:
    std::uint64_t m_maxBytes;
    std::uint64_t m_received = 0;
    bool m_exceeded = false;
};

} // namespace internet
