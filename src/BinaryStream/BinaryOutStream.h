#pragma once
// The writer twin of BinaryInStream: wraps an output stream that the caller opened
// in binary mode and keeps alive. Values go out as raw bytes in memory order; a
// short write leaves the stream in its failed state and throws nothing. The
// destructor flushes the stream and does not close it.
#include "BinaryStream/BinaryStream.h"

#include <cstddef>
#include <ostream>
#include <type_traits>

class BinaryOutStream : public BinaryStream {
public:
    explicit BinaryOutStream(std::ostream& out) : m_out(&out) {}
    ~BinaryOutStream() override;

    template <class T>
        requires std::is_arithmetic_v<T>
    void write(const T& value) {
        write(reinterpret_cast<const char*>(&value), sizeof(T));
    }

    // Raw bytes; a text with its terminating zero is written as (c_str(), size() + 1).
    void write(const char* data, std::size_t count);

    std::ostream& getStream() { return *m_out; }

private:
    std::ostream* m_out;
};
