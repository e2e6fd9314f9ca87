#pragma once
// Files a reader must refuse rather than read: a named pipe with no writer (an
// open blocks), /dev/zero and a link to it (never ends), a sparse file of
// gigabytes of zeros (made at once with truncate), and a long run of bytes
// without a line end. And the process's peak memory, to show that a refusal
// did not read such a file into memory first.
//
// No timing is asserted: a reader that hangs shows as the test's time-out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelvo::test {

// The peak resident size of this process so far, in bytes.
inline std::uint64_t peakMemoryBytes() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// How far the peak resident size rose while it was alive. Each test runs in
// a process of its own, so the peak before it is the test's own start.
class PeakMemoryGrowth {
public:
    PeakMemoryGrowth() : m_start(peakMemoryBytes()) {}
    std::uint64_t bytes() const { return peakMemoryBytes() - m_start; }

private:
    std::uint64_t m_start;
};

// What each reader may use while it refuses a hostile file: far below the
// gigabytes such a file would take whole, far above any reader's buffers.
inline constexpr std::uint64_t RefusalMemoryBound = 64u * 1024 * 1024;

inline std::filesystem::path makeFifo(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    if (::mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path;
    return path;
}

// A named pipe whose writer comes only after a long wait, so that a reader
// that waits for one (in its open or its first read) is let go then instead of
// hanging the test until its time-out: a test of a reader that must refuse
// the pipe at once fails within the wait when the reader does not. Once the
// wait is over, every later open of the pipe is let go at once too.
class FifoWithLateWriter {
public:
    explicit FifoWithLateWriter(const std::filesystem::path& path,
                                std::chrono::seconds wait = std::chrono::seconds(10))
        : m_path(makeFifo(path)), m_watch([this, wait] { watch(wait); }) {}
    ~FifoWithLateWriter() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_watch.join();
    }
    FifoWithLateWriter(const FifoWithLateWriter&) = delete;
    FifoWithLateWriter& operator=(const FifoWithLateWriter&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Whether a reader had the pipe open when the writer came: it waited.
    bool readerWaited() const { return m_readerWaited.load(); }

private:
    void watch(std::chrono::seconds wait) {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, wait, [this] { return m_stop; })) return;
        while (!m_stop) {
            // Opening for writing without waiting succeeds only while a reader
            // has the pipe open; closing at once gives that reader the end.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_readerWaited.store(true);
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stop; });
        }
    }

    std::filesystem::path m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_readerWaited{false};
    std::thread m_watch;
};

inline std::filesystem::path linkToDevZero(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/dev/zero", path);
    return path;
}

// A file of `size` zero bytes that takes no room on the disk.
inline std::filesystem::path makeSparseFile(const std::filesystem::path& path, std::uintmax_t size,
                                            const std::string& start = {}) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << start;
    }
    if (::truncate(path.c_str(), static_cast<off_t>(size)) != 0) ADD_FAILURE() << "truncate " << path;
    return path;
}

// A sparse file large enough that reading it whole would take gigabytes.
inline constexpr std::uintmax_t SparseFileSize = 3ull * 1024 * 1024 * 1024;

// The kinds of hostile file every reader of a path is given.
enum class HostileKind { Fifo, DevZero, LinkToDevZero, SparseZeros };

inline const char* hostileName(HostileKind kind) {
    switch (kind) {
    case HostileKind::Fifo: return "a named pipe";
    case HostileKind::DevZero: return "/dev/zero";
    case HostileKind::LinkToDevZero: return "a link to /dev/zero";
    case HostileKind::SparseZeros: return "a sparse file of 3 GB of zeros";
    }
    return "?";
}

// A file-name stem for each kind, for tests that place several side by side.
inline std::string hostileStem(HostileKind kind) {
    switch (kind) {
    case HostileKind::Fifo: return "fifo";
    case HostileKind::DevZero: return "devzero";
    case HostileKind::LinkToDevZero: return "zerolink";
    case HostileKind::SparseZeros: return "sparse";
    }
    return "hostile";
}

inline const std::vector<HostileKind>& allHostileKinds() {
    static const std::vector<HostileKind> kinds = {HostileKind::Fifo, HostileKind::DevZero,
                                                   HostileKind::LinkToDevZero, HostileKind::SparseZeros};
    return kinds;
}

// Puts the hostile file at the path (replacing what is there) and gives the
// path to read: /dev/zero itself for DevZero, the path otherwise. `start`
// begins the sparse file (a valid header, say) before its zeros.
inline std::filesystem::path placeHostileFile(HostileKind kind, const std::filesystem::path& path,
                                              const std::string& start = {}) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    switch (kind) {
    case HostileKind::Fifo: return makeFifo(path);
    case HostileKind::DevZero: return "/dev/zero";
    case HostileKind::LinkToDevZero: return linkToDevZero(path);
    case HostileKind::SparseZeros: return makeSparseFile(path, SparseFileSize, start);
    }
    return path;
}

// A text whose one line runs on for `length` bytes.
inline std::string endlessLine(std::size_t length, char fill = 'x') { return std::string(length, fill); }

// Gives its text, then fails as a broken medium does.
class FailingBuffer : public std::stringbuf {
public:
    explicit FailingBuffer(const std::string& text) : std::stringbuf(text) {}

protected:
    int_type underflow() override {
        const int_type c = std::stringbuf::underflow();
        if (c == traits_type::eof()) throw std::runtime_error("read error");
        return c;
    }
};

} // namespace zelvo::test
