#pragma once
// The base of the two binary stream wrappers. It carries the running index of
// the position scramble: 0 when a wrapper is built, stepped by the stream form of
// a position and shared by everything written or read through one wrapper.
#include <cstdint>

class BinaryStream {
public:
    BinaryStream() = default;
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;
    virtual ~BinaryStream();

    std::int32_t getIndex() const { return m_index; }
    void setIndex(std::int32_t index) { m_index = index; }

private:
    std::int32_t m_index = 0;
};
