#pragma once
// A large list that is written front to back right after it is sized gets its
// memory in huge pages where the system allows it: a fresh 4 KiB page costs a
// fault that can take longer than filling the page, a huge page one fault for
// 2 MiB. It is advice only; the list behaves the same without it.
#include <cstddef>
#include <vector>

void adviseHugePages(void* data, std::size_t bytes);

template <class T>
void reserveInHugePages(std::vector<T>& list, std::size_t count) {
    list.reserve(count);
    adviseHugePages(list.data(), list.capacity() * sizeof(T));
}
