#pragma once
// Bounds a test puts on its own process, so that a reader that writes or holds
// without end fails the test at the bound instead of filling the disk or the
// memory of the machine.
#include <csignal>
#include <cstdint>
#include <fstream>
#include <sys/resource.h>
#include <sys/time.h>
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

// The CPU seconds this process used so far, rounded up.
inline std::uint64_t cpuSecondsUsed() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval& t) {
        return static_cast<std::uint64_t>(t.tv_sec) * 1000000u + static_cast<std::uint64_t>(t.tv_usec);
    };
    return (micros(usage.ru_utime) + micros(usage.ru_stime) + 999999u) / 1000000u;
}

// While it lives, this process may use at most the given CPU seconds beyond
// what it used so far: work that goes on without end (a parse gone quadratic)
// ends the test at the bound, with a line saying so, instead of holding it until
// its time-out. CPU time, not the clock: a loaded machine does not bring it closer.
class ScopedCpuLimit : public ScopedResourceLimit {
public:
    explicit ScopedCpuLimit(std::uint64_t moreSeconds)
        : ScopedResourceLimit(RLIMIT_CPU, cpuSecondsUsed() + moreSeconds), m_previous(std::signal(SIGXCPU, &atBound)) {}
    ~ScopedCpuLimit() { std::signal(SIGXCPU, m_previous); }
    ScopedCpuLimit(const ScopedCpuLimit&) = delete;
    ScopedCpuLimit& operator=(const ScopedCpuLimit&) = delete;

private:
    static void atBound(int) {
        static const char text[] = "\nthe test used more CPU time than its bound allows\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, sizeof text - 1);
        ::_exit(1);
    }
    void (*m_previous)(int);
};

} // namespace zelvo::test
