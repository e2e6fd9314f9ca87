/*
 * Keeps a process-wide table of marks, one for each pairing of a cause (full, failed, cannot
 * start) with a kind of write. The note functions set a mark when a write fails, and the take
 * functions hand out the marks still untold and stamp the time. A later successful write may clear
 * a told mark, which lets the next failure count as new. One mutex guards the table and the
 * details stored beside it.
 */
#include "platform/DiskFullNotice.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <sys/statvfs.h>

namespace zelvo::platform {
namespace {

// Must match the number of enumerators in Unrecorded: their values index the arrays of this size
// directly.
constexpr std::size_t kKinds = 2;
constexpr auto kRetellAfter = std::chrono::minutes(15);

// Why the writes of a kind fail.
enum Cause : std::size_t { Full, Failed, CannotStart, kCauses };

struct Marks {
    // A write of the kind failed and the navigator is to be told, or has been
    // told and nothing of the kind was written since.
    std::array<bool, kKinds> marked{};
    // The navigator has not been told yet.
    std::array<bool, kKinds> untold{};
    // Set by take(), so it has a meaning only for a kind that is marked and no longer untold.
    std::array<std::chrono::steady_clock::time_point, kKinds> told{};
};

struct State {
    std::mutex mutex;
    std::array<Marks, kCauses> causes;
    std::array<std::filesystem::path, kKinds> failedFolder;
    std::array<CannotStartNotice, kKinds> cannotStart;
};

// Built at the first call, which the language makes safe between threads; callers lock the mutex
// before touching the rest.
State& state() {
    static State s;
    return s;
}

std::size_t indexOf(Unrecorded what) { return static_cast<std::size_t>(what); }

} // namespace

bool isDiskFullError(int errorNumber) { return errorNumber == ENOSPC || errorNumber == EDQUOT; }

bool hasNoSpaceLeft(const std::filesystem::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return false;
    constexpr unsigned long long kLeast = 64 * 1024;
    // With blocks of 4096 bytes, 15 free ones give 61440 and count as full, 16 give 65536 and do
    // not. A file system that reports no total of file entries (f_files 0) is judged by its bytes
    // alone.
    const unsigned long long available = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    return available < kLeast || (info.f_files > 0 && info.f_favail == 0);
}

namespace {

// Under the state's lock.
bool mark(Marks& marks, std::size_t i) {
    // A told mark stops here too, so repeated failures stay quiet until noteRecorded() clears it.
    if (marks.marked[i]) return false;
    marks.marked[i] = true;
    marks.untold[i] = true;
    return true;
}

// Under the state's lock.
bool take(Marks& marks, std::size_t i) {
    if (!marks.untold[i]) return false;
    marks.untold[i] = false;
    marks.told[i] = std::chrono::steady_clock::now();
    return true;
}

} // namespace

void noteDiskFull(Unrecorded what) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    mark(s.causes[Full], indexOf(what));
}

void noteWriteFailed(Unrecorded what, const std::filesystem::path& folder) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const std::size_t i = indexOf(what);
    if (mark(s.causes[Failed], i)) s.failedFolder[i] = folder;
}

void noteCannotStart(Unrecorded what, const std::string& failure, const std::filesystem::path& file, int error) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const std::size_t i = indexOf(what);
    // Details are stored with a new mark only, so they stay those of the first failure.
    if (mark(s.causes[CannotStart], i)) s.cannotStart[i] = {what, failure, file, error};
}

void noteRecorded(Unrecorded what) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const std::size_t i = indexOf(what);
    // An untold mark survives a success, or its notice would be lost. Told at 10:00, a mark
    // outlives a success at 10:10 and is cleared by one at 10:16.
    for (Marks& marks : s.causes)
        if (marks.marked[i] && !marks.untold[i] && std::chrono::steady_clock::now() - marks.told[i] >= kRetellAfter)
            marks.marked[i] = false;
}

std::vector<Unrecorded> takeDiskFullNotices() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<Unrecorded> notices;
    for (std::size_t i = 0; i < kKinds; ++i)
        if (take(s.causes[Full], i)) notices.push_back(static_cast<Unrecorded>(i));
    return notices;
}

std::vector<WriteFailedNotice> takeWriteFailedNotices() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<WriteFailedNotice> notices;
    for (std::size_t i = 0; i < kKinds; ++i)
        if (take(s.causes[Failed], i)) notices.push_back({static_cast<Unrecorded>(i), s.failedFolder[i]});
    return notices;
}

std::vector<CannotStartNotice> takeCannotStartNotices() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<CannotStartNotice> notices;
    for (std::size_t i = 0; i < kKinds; ++i)
        if (take(s.causes[CannotStart], i)) notices.push_back(s.cannotStart[i]);
    return notices;
}

void forgetDiskFullNotices() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.causes = {};
    s.failedFolder = {};
    s.cannotStart = {};
}

} // namespace zelvo::platform
