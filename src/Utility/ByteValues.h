#pragma once
// Reading a value of a fixed-layout record from its raw bytes, whatever their alignment.
#include <cstddef>
#include <cstdint>
#include <cstring>

template <class T>
T valueAt(const std::uint8_t* bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}
