#pragma once
// The reader side of the program's binary files: a thin wrapper over an input
// stream that the caller opened in binary mode, keeps alive while the wrapper is
// used and closes afterwards. Fixed-size values are read as raw bytes in memory
// order (little-endian integers, IEEE 754 doubles); a short read leaves the
// stream in its failed state and throws nothing, so the caller checks the stream.
#include "BinaryStream/BinaryStream.h"

#include <cstddef>
#include <istream>
#include <string>
#include <type_traits>

class BinaryInStream : public BinaryStream {
public:
    explicit BinaryInStream(std::istream& in) : m_in(&in) {}
    ~BinaryInStream() override;

    template <class T>
        requires std::is_arithmetic_v<T>
    void read(T& value) {
        read(reinterpret_cast<char*>(&value), sizeof(T));
    }

    // A zero-terminated text, taken byte for byte; the zero byte is consumed and
    // not kept. The end of the data before the zero byte throws
    // BinaryStreamException "unexpected eof"; the text then holds what was read.
    void read(std::string& text);

    // Raw bytes.
    void read(char* data, std::size_t count);

    std::istream& getStream() { return *m_in; }

private:
    std::istream* m_in;
};
