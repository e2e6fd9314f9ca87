#include "TriangleAPI/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

void adviseHugePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t PageSize = 4096;
    constexpr std::size_t HugePageSize = std::size_t(2) << 20;
    // Below one huge page there is nothing to gain. The advice covers only
    // whole pages inside the block, so no neighbour on a shared page is touched.
    if (data == nullptr || bytes < HugePageSize) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + PageSize - 1) & ~(PageSize - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(PageSize - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
