#pragma once
// Reading a value of a fixed-layout record from its raw bytes, whatever their alignment.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <class T>
T valueAt(const std::uint8_t* bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// The same for an integer stored with its most significant byte first.
template <class T>
T bigEndianValueAt(const std::uint8_t* bytes, std::size_t offset) {
    static_assert(std::is_integral_v<T>);
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<std::make_unsigned_t<T>>((value << 8) | bytes[offset + i]);
    return static_cast<T>(value);
}
