#pragma once
// Values put into and taken out of a file image at a byte offset, as the
// store's record layouts place them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zelvo::test {

template <typename T>
void put(std::vector<std::uint8_t>& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

template <typename T>
T get(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

} // namespace zelvo::test
