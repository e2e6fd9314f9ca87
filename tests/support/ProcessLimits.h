#pragma once
// Bounds a test puts on its own process, so that a reader that writes or holds
// without end fails the test at the bound instead of filling the disk or the
// memory of the machine.
#include <csignal>
#include <cstdint>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace zelvo::test {

// While it lives, the soft limit of the resource (RLIMIT_...) is the value.
class ScopedResourceLimit {
public:
    ScopedResourceLimit(int resource, std::uint64_t value) : m_resource(resource) {
        ::getrlimit(m_resource, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = static_cast<rlim_t>(value);
        ::setrlimit(m_resource, &limit);
    }
    ~ScopedResourceLimit() { ::setrlimit(m_resource, &m_previous); }
    ScopedResourceLimit(const ScopedResourceLimit&) = delete;
    ScopedResourceLimit& operator=(const ScopedResourceLimit&) = delete;

private:
    int m_resource;
    rlimit m_previous{};
};

// While it lives, no file of this process may grow beyond the given size:
// writes past it fail (EFBIG) as on a full disk, instead of ending the process.
class ScopedFileSizeLimit : public ScopedResourceLimit {
public:
    explicit ScopedFileSizeLimit(std::uint64_t bytes) : ScopedResourceLimit(RLIMIT_FSIZE, bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
    }
};

// The bytes this process maps now.
inline std::uint64_t mappedBytes() {
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// While it lives, this process may map at most the given bytes beyond what it
// maps now: an allocation past that fails (std::bad_alloc) instead of taking
// the machine's memory.
class ScopedMemoryLimit : public ScopedResourceLimit {
public:
    explicit ScopedMemoryLimit(std::uint64_t moreBytes) : ScopedResourceLimit(RLIMIT_AS, mappedBytes() + moreBytes) {}
};

} // namespace zelvo::test
