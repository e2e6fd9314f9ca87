#include "platform/DiskFullNotice.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <sys/statvfs.h>

namespace zelvo::platform {
namespace {

constexpr std::size_t kKinds = 2;
constexpr auto kRetellAfter = std::chrono::minutes(15);

struct State {
    std::mutex mutex;
    // A write of the kind failed for want of space and the navigator is to be
    // told, or has been told and nothing of the kind was written since.
    std::array<bool, kKinds> full{};
    // The navigator has not been told yet.
    std::array<bool, kKinds> untold{};
    std::array<std::chrono::steady_clock::time_point, kKinds> told{};
};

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
    const unsigned long long available = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    return available < kLeast || (info.f_files > 0 && info.f_favail == 0);
}

void noteDiskFull(Unrecorded what) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const std::size_t i = indexOf(what);
    if (s.full[i]) return;
    s.full[i] = true;
    s.untold[i] = true;
}

void noteRecorded(Unrecorded what) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    const std::size_t i = indexOf(what);
    if (s.full[i] && !s.untold[i] && std::chrono::steady_clock::now() - s.told[i] >= kRetellAfter) s.full[i] = false;
}

std::vector<Unrecorded> takeDiskFullNotices() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<Unrecorded> notices;
    for (std::size_t i = 0; i < kKinds; ++i) {
        if (!s.untold[i]) continue;
        s.untold[i] = false;
        s.told[i] = std::chrono::steady_clock::now();
        notices.push_back(static_cast<Unrecorded>(i));
    }
    return notices;
}

void forgetDiskFullNotices() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.full = {};
    s.untold = {};
    s.told = {};
}

} // namespace zelvo::platform
