// The C library's own open is a fortified inline wrapper under _FORTIFY_SOURCE;
// this file defines the functions themselves.
#undef _FORTIFY_SOURCE
#include "FileCallObserver.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace fastplot_test {
namespace {

// A file by its device and inode: what a sync of any descriptor of it reaches.
using FileKey = std::pair<dev_t, ino_t>;

struct Sync {
    FileKey key;
    std::thread::id thread;
    // What the file held when it was synced (folders: empty).
    std::string bytes;
};

struct Log {
    std::mutex lock;
    bool recording = false;
    std::vector<Sync> syncs;
    // The last sync of each file, an index into syncs.
    std::map<FileKey, std::size_t> lastSync;
    std::vector<std::string> opens;
    int failWith = 0;
    std::function<bool(const std::string&)> failing;
    int killAt = 0;
    int removals = 0;
    std::string removalSuffix;
};

Log& fileLog() {
    static Log log;
    // A child forked while another thread noted a call must not inherit the lock taken.
    static const bool forkSafe = [] {
        ::pthread_atfork([] { log.lock.lock(); }, [] { log.lock.unlock(); }, [] { log.lock.unlock(); });
        return true;
    }();
    (void)forkSafe;
    return log;
}

// Set while a hook reads a file itself: its own opens are not the program's.
thread_local bool t_inHook = false;

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string pathOf(int fd) {
    char target[4096];
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Notes the sync; the error it is to fail with, 0 for none.
int noteSync(int fd) {
    Log& log = fileLog();
    bool failing = false;
    {
        std::lock_guard<std::mutex> guard(log.lock);
        failing = log.failWith != 0;
        if (!log.recording && !failing) return 0;
    }
    if (failing) {
        const std::string path = pathOf(fd);
        std::lock_guard<std::mutex> guard(log.lock);
        if (log.failWith != 0 && (!log.failing || log.failing(path))) return log.failWith;
        if (!log.recording) return 0;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) return 0;
    std::string bytes;
    if (S_ISREG(status.st_mode)) {
        // What the file holds now is what this sync puts on the disk.
        t_inHook = true;
        bytes = contentsOf("/proc/self/fd/" + std::to_string(fd));
        t_inHook = false;
    }
    std::lock_guard<std::mutex> guard(log.lock);
    if (!log.recording) return 0;
    const FileKey key{status.st_dev, status.st_ino};
    log.lastSync[key] = log.syncs.size();
    log.syncs.push_back({key, std::this_thread::get_id(), std::move(bytes)});
    return 0;
}

void noteOpen(const char* path) {
    if (t_inHook || path == nullptr) return;
    Log& log = fileLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.recording) log.opens.emplace_back(path);
}

void noteRemoval(const char* path) {
    Log& log = fileLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.killAt == 0 || path == nullptr || !endsWith(path, log.removalSuffix)) return;
    if (++log.removals == log.killAt) ::raise(SIGKILL);
}

template <typename Function>
Function realFunction(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

std::optional<FileKey> keyOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileKey{status.st_dev, status.st_ino};
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

void FileCallObserver::startRecording() {
    Log& log = fileLog();
    std::lock_guard<std::mutex> guard(log.lock);
    log.syncs.clear();
    log.lastSync.clear();
    log.opens.clear();
    log.recording = true;
}

void FileCallObserver::stopRecording() {
    Log& log = fileLog();
    std::lock_guard<std::mutex> guard(log.lock);
    log.recording = false;
}

int FileCallObserver::syncCount() {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    return static_cast<int>(fileLog().syncs.size());
}

int FileCallObserver::syncCountOn(std::thread::id thread) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    int count = 0;
    for (const Sync& sync : fileLog().syncs) count += sync.thread == thread;
    return count;
}

int FileCallObserver::syncCountOf(const std::filesystem::path& path) {
    const std::optional<FileKey> key = keyOf(path);
    std::lock_guard<std::mutex> guard(fileLog().lock);
    int count = 0;
    for (const Sync& sync : fileLog().syncs) count += key && sync.key == *key;
    return count;
}

bool FileCallObserver::lastSyncedBytes(const std::filesystem::path& path, std::string& bytes) {
    const std::optional<FileKey> key = keyOf(path);
    if (!key) return false;
    std::lock_guard<std::mutex> guard(fileLog().lock);
    const auto last = fileLog().lastSync.find(*key);
    if (last == fileLog().lastSync.end()) return false;
    bytes = fileLog().syncs[last->second].bytes;
    return true;
}

bool FileCallObserver::syncedAsItIs(const std::filesystem::path& path) {
    std::string bytes;
    return lastSyncedBytes(path, bytes) && bytes == contentsOf(path.string());
}

bool FileCallObserver::folderSynced(const std::filesystem::path& path) { return syncCountOf(path) > 0; }

int FileCallObserver::openCount(const std::function<bool(const std::string&)>& counted) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    int count = 0;
    for (const std::string& path : fileLog().opens) count += counted(path);
    return count;
}

void FileCallObserver::failSyncs(int error, std::function<bool(const std::string&)> failing) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    fileLog().failWith = error;
    fileLog().failing = std::move(failing);
}

void FileCallObserver::killAtRemoval(int nth, std::string suffix) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    fileLog().killAt = nth;
    fileLog().removals = 0;
    fileLog().removalSuffix = std::move(suffix);
}

} // namespace fastplot_test

using fastplot_test::modeOf;
using fastplot_test::noteOpen;
using fastplot_test::noteRemoval;
using fastplot_test::noteSync;
using fastplot_test::realFunction;

extern "C" int fdatasync(int fd) {
    static const auto real = realFunction<int (*)(int)>("fdatasync");
    if (const int error = noteSync(fd)) {
        errno = error;
        return -1;
    }
    return real(fd);
}

extern "C" int fsync(int fd) {
    static const auto real = realFunction<int (*)(int)>("fsync");
    if (const int error = noteSync(fd)) {
        errno = error;
        return -1;
    }
    return real(fd);
}

extern "C" FILE* fopen(const char* path, const char* mode) {
    static const auto real = realFunction<FILE* (*)(const char*, const char*)>("fopen");
    noteOpen(path);
    return real(path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
    static const auto real = realFunction<FILE* (*)(const char*, const char*)>("fopen64");
    noteOpen(path);
    return real(path, mode);
}

extern "C" int open(const char* path, int flags, ...) {
    static const auto real = realFunction<int (*)(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    noteOpen(path);
    return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    static const auto real = realFunction<int (*)(const char*, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    noteOpen(path);
    return real(path, flags, mode);
}

extern "C" int remove(const char* path) {
    static const auto real = realFunction<int (*)(const char*)>("remove");
    noteRemoval(path);
    return real(path);
}
