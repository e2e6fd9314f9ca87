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

// Defines the sync, open, remove and stat functions under their C names, so that calls bound to
// those names land here before going on to the real ones. The hooks and the observer's static
// methods meet in one log guarded by a mutex: tests set failures, scope and watcher there, and the
// hooks add their notes. A sync is first tested for a forced failure, then noted with the file's
// contents, shown to the watcher and at last made or faked. Opens are noted before a forced
// failure is applied, so failed ones count too. A thread-local flag keeps the hooks' own reads out
// of the notes.
struct Sync {
    FileKey key;
    std::thread::id thread;
    // What the file held when it was synced (folders: empty).
    std::string bytes;
};

// Fields are read and written with the lock held. The lock is not recursive, so code holding it
// must not open, sync or stat a file unless t_inHook is set, and must not call the observer.
struct Log {
    std::mutex lock;
    bool recording = false;
    std::vector<Sync> syncs;
    // The last sync of each file, an index into syncs.
    std::map<FileKey, std::size_t> lastSync;
    std::vector<std::string> opens;
    std::vector<std::pair<std::thread::id, std::string>> stats;
    int openFailure = 0;
    std::function<bool(const std::string&)> failingOpens;
    // Counts calls, whereas syncs counts files and folders reached: one syncfs over a folder with
    // two files adds 1 here and 3 there.
    int calls = 0;
    int failWith = 0;
    // An empty function means that every path fails, as long as failWith is not 0.
    std::function<bool(const std::string&)> failing;
    bool fake = false;
    std::filesystem::path fileSystemSyncScope;
    std::function<void(const std::vector<FileCallObserver::SyncedFile>&)> watcher;
    int killAt = 0;
    int removals = 0;
    std::string removalSuffix;
};

Log& fileLog() {
    // Built on first use, so a hook that runs during static initialisation already finds a usable
    // log.
    static Log log;
    // A child forked while another thread noted a call must not inherit the lock taken.
    static const bool forkSafe = [] {
        ::pthread_atfork([] { log.lock.lock(); }, [] { log.lock.unlock(); }, [] { log.lock.unlock(); });
        // The value has no meaning; initialising the static makes the registration happen exactly
        // once.
        return true;
    }();
    (void)forkSafe;
    return log;
}

// Set while a hook reads a file itself: its own opens are not the program's.
thread_local bool t_inHook = false;

// A file that cannot be opened gives an empty string, the same as an empty file. Hooks set
// t_inHook before calling this, since the read opens a file itself.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string pathOf(int fd) {
    char target[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

bool endsWith(const std::string& text, const std::string& end) {
    // The size test must come first; otherwise the subtraction would wrap for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The error a sync through the descriptor is to fail with, 0 for none.
int failureOf(int fd) {
    Log& log = fileLog();
    {
        std::lock_guard<std::mutex> guard(log.lock);
        // Leaves early in the usual case, sparing the path lookup.
        if (log.failWith == 0) return 0;
    }
    const std::string path = pathOf(fd);
    std::lock_guard<std::mutex> guard(log.lock);
    // The setting is tested again because the lock was released during the lookup and another
    // thread may have changed it. The test's function runs under the lock, so it must not call the
    // observer or open files.
    return log.failWith != 0 && (!log.failing || log.failing(path)) ? log.failWith : 0;
}

// What one sync put on the disk: each file or folder with what it held then
// (folders: empty), and its path.
struct Reached {
    FileKey key;
    bool isFile;
    std::string path;
    std::string bytes;
};

// Reading through /proc/self/fd reaches the file behind the descriptor even after a rename or
// removal. It is a separate open, so the program's own file position does not move.
Reached reachedThrough(int fd, const struct stat& status) {
    Reached reached{{status.st_dev, status.st_ino}, S_ISREG(status.st_mode), pathOf(fd), {}};
    // What the file holds now is what this sync puts on the disk.
    if (reached.isFile) reached.bytes = contentsOf("/proc/self/fd/" + std::to_string(fd));
    return reached;
}

// Notes a sync call that reached these files and folders, and shows it to the watcher.
void noteSyncCall(std::vector<Reached> reached) {
    Log& log = fileLog();
    std::function<void(const std::vector<FileCallObserver::SyncedFile>&)> watcher;
    {
        std::lock_guard<std::mutex> guard(log.lock);
        // Recording may have been stopped while the contents were being read.
        if (!log.recording) return;
        ++log.calls;
        for (Reached& r : reached) {
            // Taken before the push, so it is the index of the entry about to be added: with 4
            // entries noted it is 4. A later sync of the same file replaces the index.
            log.lastSync[r.key] = log.syncs.size();
            log.syncs.push_back({r.key, std::this_thread::get_id(), r.isFile ? r.bytes : std::string()});
        }
        // Copied so that it can be called after the lock is released; a watcher may then use the
        // observer itself.
        watcher = log.watcher;
    }
    if (!watcher) return;
    std::vector<FileCallObserver::SyncedFile> files;
    for (Reached& r : reached)
        if (r.isFile) files.push_back({r.path, std::move(r.bytes)});
    // The list is empty when the call reached just a folder; the watcher is still called.
    watcher(files);
}

bool isRecording() {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    return fileLog().recording;
}

// Notes the sync of a file or folder; the error it is to fail with, 0 for none.
int noteSync(int fd) {
    // A sync made to fail is returned before anything is noted, so it appears in no count and
    // reaches no watcher.
    if (const int error = failureOf(fd)) return error;
    if (!isRecording()) return 0;
    struct stat status {};
    // A bad descriptor is not noted, and 0 lets the call go on.
    if (::fstat(fd, &status) != 0) return 0;
    t_inHook = true;
    std::vector<Reached> reached{reachedThrough(fd, status)};
    t_inHook = false;
    noteSyncCall(std::move(reached));
    return 0;
}

// Notes the sync of a whole file system: of what a test can look at, every file
// and folder on that file system below the folder the test named, else below
// the folder (or beside the file) it was made through.
int noteFileSystemSync(int fd) {
    if (const int error = failureOf(fd)) return error;
    if (!isRecording()) return 0;
    struct stat status {};
    if (::fstat(fd, &status) != 0) return 0;
    std::filesystem::path top = pathOf(fd);
    // For a descriptor of a file the walk starts at the folder that holds it.
    if (!S_ISDIR(status.st_mode)) top = top.parent_path();
    {
        std::lock_guard<std::mutex> guard(fileLog().lock);
        // The folder named by the test replaces the starting point, but the device compared below
        // is still the descriptor's.
        if (!fileLog().fileSystemSyncScope.empty()) top = fileLog().fileSystemSyncScope;
    }
    std::vector<Reached> reached;
    t_inHook = true;
    std::error_code error;
    const auto note = [&](const std::filesystem::path& path) {
        struct stat entry {};
        if (::stat(path.c_str(), &entry) != 0 || (!S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode))) return;
        // syncfs reaches one file system, so entries on another mount below the folder are left
        // out.
        if (entry.st_dev != status.st_dev) return;
        reached.push_back({{entry.st_dev, entry.st_ino}, S_ISREG(entry.st_mode), path.string(),
                           S_ISREG(entry.st_mode) ? contentsOf(path.string()) : std::string()});
    };
    // The iterator does not return its starting folder, so that is noted separately.
    note(top);
    // Errors end the walk instead of throwing. Names starting with a dot are not noted, though the
    // iterator still goes into such folders.
    for (std::filesystem::recursive_directory_iterator it(top, error), end; !error && it != end; it.increment(error))
        if (it->path().has_filename() && it->path().filename().string().front() != '.') note(it->path());
    t_inHook = false;
    noteSyncCall(std::move(reached));
    return 0;
}

bool fakingSyncs() {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    return fileLog().fake;
}

void noteOpen(const char* path) {
    if (t_inHook || path == nullptr) return;
    Log& log = fileLog();
    std::lock_guard<std::mutex> guard(log.lock);
    // The result of the open is not known yet, so attempts on absent files are noted as well.
    if (log.recording) log.opens.emplace_back(path);
}

void noteStat(const char* path) {
    if (t_inHook || path == nullptr) return;
    Log& log = fileLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.recording) log.stats.emplace_back(std::this_thread::get_id(), path);
}

// The error an open of the path is to fail with, 0 for none.
int openFailureOf(const char* path) {
    if (t_inHook || path == nullptr) return 0;
    Log& log = fileLog();
    std::lock_guard<std::mutex> guard(log.lock);
    // The function picking the paths runs under the lock and must not open files or call the
    // observer.
    return log.openFailure != 0 && (!log.failingOpens || log.failingOpens(path)) ? log.openFailure : 0;
}

void noteRemoval(const char* path) {
    Log& log = fileLog();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.killAt == 0 || path == nullptr || !endsWith(path, log.removalSuffix)) return;
    // The kill comes before the real removal: with 2, the first matching file has been handed to
    // the real remove and the second is still there. SIGKILL cannot be caught, so no destructor
    // runs and no buffer is flushed.
    if (++log.removals == log.killAt) ::raise(SIGKILL);
}

template <typename Function>
Function realFunction(const char* name) {
    // RTLD_NEXT skips this program's own definition; a lookup from the start would find the hook
    // again and recurse.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

std::optional<FileKey> keyOf(const std::filesystem::path& path) {
    struct stat status {};
    t_inHook = true;
    // Follows symbolic links, so different paths to one file give the same key. A file replaced by
    // a rename has another inode and no longer matches its earlier syncs.
    const int looked = ::stat(path.c_str(), &status);
    t_inHook = false;
    if (looked != 0) return std::nullopt;
    return FileKey{status.st_dev, status.st_ino};
}

mode_t modeOf(int flags, va_list arguments) {
    // The mode argument is passed just with these flags, and reading one that was not passed is
    // undefined. O_TMPFILE contains the O_DIRECTORY bit, so the whole mask is compared; otherwise
    // opening a folder would match.
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

void FileCallObserver::startRecording() {
    Log& log = fileLog();
    std::lock_guard<std::mutex> guard(log.lock);
    // Notes are cleared together because lastSync holds indexes into syncs. Failures, faking,
    // watcher, scope and the kill setting stay as they were.
    log.calls = 0;
    log.syncs.clear();
    log.lastSync.clear();
    log.opens.clear();
    log.stats.clear();
    log.recording = true;
}

void FileCallObserver::stopRecording() {
    Log& log = fileLog();
    std::lock_guard<std::mutex> guard(log.lock);
    // The notes remain readable until the next start.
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
    // Looked up before the lock is taken; a path that does not exist has no key and counts 0.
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
    // On false the caller's string is left unchanged. A synced folder gives true with an empty
    // string.
    if (last == fileLog().lastSync.end()) return false;
    bytes = fileLog().syncs[last->second].bytes;
    return true;
}

bool FileCallObserver::syncedAsItIs(const std::filesystem::path& path) {
    std::string bytes;
    // A file never noted gives false, even if it is empty now.
    return lastSyncedBytes(path, bytes) && bytes == contentsOf(path.string());
}

bool FileCallObserver::folderSynced(const std::filesystem::path& path) { return syncCountOf(path) > 0; }

int FileCallObserver::openCount(const std::function<bool(const std::string&)>& counted) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    int count = 0;
    for (const std::string& path : fileLog().opens) count += counted(path);
    return count;
}

int FileCallObserver::statCountOn(std::thread::id thread, const std::function<bool(const std::string&)>& counted) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    int count = 0;
    for (const auto& [by, path] : fileLog().stats) count += by == thread && counted(path);
    return count;
}

void FileCallObserver::failOpens(int error, std::function<bool(const std::string&)> failing) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    fileLog().openFailure = error;
    fileLog().failingOpens = std::move(failing);
}

void FileCallObserver::failSyncs(int error, std::function<bool(const std::string&)> failing) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    fileLog().failWith = error;
    fileLog().failing = std::move(failing);
}

int FileCallObserver::syncCallCount() {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    return fileLog().calls;
}

void FileCallObserver::fakeSyncs(bool fake) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    fileLog().fake = fake;
}

void FileCallObserver::noteFileSystemSyncsBelow(const std::filesystem::path& folder) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    fileLog().fileSystemSyncScope = folder;
}

void FileCallObserver::watchSyncs(std::function<void(const std::vector<SyncedFile>&)> watcher) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    fileLog().watcher = std::move(watcher);
}

void FileCallObserver::killAtRemoval(int nth, std::string suffix) {
    std::lock_guard<std::mutex> guard(fileLog().lock);
    fileLog().killAt = nth;
    // Counting restarts with each setting, so earlier removals do not bring the kill closer.
    fileLog().removals = 0;
    fileLog().removalSuffix = std::move(suffix);
}

} // namespace fastplot_test

using fastplot_test::modeOf;
using fastplot_test::noteOpen;
using fastplot_test::noteStat;
using fastplot_test::openFailureOf;
using fastplot_test::noteRemoval;
using fastplot_test::noteSync;
using fastplot_test::realFunction;

namespace {

int observedSync(int fd, int (*note)(int), int (*real)(int)) {
    // A forced failure behaves as the C call does, with -1 and errno set, and takes precedence
    // over faking.
    if (const int error = note(fd)) {
        errno = error;
        return -1;
    }
    return fastplot_test::fakingSyncs() ? 0 : real(fd);
}

// Fails the open when the test asks it to: sets errno and returns true.
bool failedOpen(const char* path) {
    if (const int error = openFailureOf(path)) {
        errno = error;
        return true;
    }
    return false;
}

} // namespace

extern "C" int fdatasync(int fd) {
    // Looked up on the first call and kept; initialisation of a local static is thread-safe.
    static const auto real = realFunction<int (*)(int)>("fdatasync");
    return observedSync(fd, noteSync, real);
}

extern "C" int fsync(int fd) {
    static const auto real = realFunction<int (*)(int)>("fsync");
    return observedSync(fd, noteSync, real);
}

extern "C" int syncfs(int fd) {
    static const auto real = realFunction<int (*)(int)>("syncfs");
    // Needs its own note function, since the call covers a whole file system and not just the file
    // behind the descriptor.
    return observedSync(fd, fastplot_test::noteFileSystemSync, real);
}

extern "C" FILE* fopen(const char* path, const char* mode) {
    static const auto real = realFunction<FILE* (*)(const char*, const char*)>("fopen");
    noteOpen(path);
    if (failedOpen(path)) return nullptr;
    return real(path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
    // Programs built for large files can bind to the 64-bit names, so those are hooked separately.
    static const auto real = realFunction<FILE* (*)(const char*, const char*)>("fopen64");
    noteOpen(path);
    if (failedOpen(path)) return nullptr;
    return real(path, mode);
}

extern "C" int open(const char* path, int flags, ...) {
    static const auto real = realFunction<int (*)(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    noteOpen(path);
    if (failedOpen(path)) return -1;
    // Passing the mode on without a creating flag does no harm: it is 0 then and the call ignores
    // it.
    return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    static const auto real = realFunction<int (*)(const char*, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    noteOpen(path);
    if (failedOpen(path)) return -1;
    return real(path, flags, mode);
}

extern "C" int remove(const char* path) {
    static const auto real = realFunction<int (*)(const char*)>("remove");
    // Comes first because the process may have to end while the file still exists.
    noteRemoval(path);
    return real(path);
}

extern "C" int stat(const char* path, struct stat* status) {
    static const auto real = realFunction<int (*)(const char*, struct stat*)>("stat");
    noteStat(path);
    return real(path, status);
}
