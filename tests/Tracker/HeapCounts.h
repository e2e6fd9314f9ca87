#pragma once
// What glibc's heap says it holds, for the tests that bound memory. Under a
// sanitizer malloc is the sanitizer's own, and glibc's heap counts nothing.
#include <malloc.h>

#include <cstddef>
#include <cstdlib>

namespace trackertest {

// The bytes the heap handed out and has not taken back.
inline std::size_t heapInUse() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// The bytes the heap holds from the system, handed out or kept free.
inline std::size_t heapFromSystem() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.arena + heap.hblkhd;
}

// Whether glibc's heap counts what malloc hands out.
inline bool heapCounts() {
    constexpr std::size_t kProbe = std::size_t{1} << 20;
    const std::size_t before = heapInUse();
    void* volatile probe = std::malloc(kProbe);
    const bool counted = heapInUse() >= before + kProbe;
    std::free(probe);
    return counted;
}

} // namespace trackertest
