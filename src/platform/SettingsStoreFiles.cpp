#include "platform/SettingsStoreFiles.h"

#include <mutex>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zelvo::platform {
namespace {

constexpr const char* kNoFilesVfsName = "zelvo-makes-no-files";

// The system's file layer, except that it opens a log or journal beside a
// database only where one is there: it never makes one. (The log's index is
// kept from being made by the URI's "readonly_shm"; temporary files go to the
// temporary folder as usual.)
int openWithoutMaking(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* system = static_cast<sqlite3_vfs*>(vfs->pAppData);
    if ((flags & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL)) != 0)
        flags &= ~SQLITE_OPEN_CREATE;
    return system->xOpen(system, name, file, flags, outFlags);
}

const char* noFilesVfs() {
    static std::once_flag once;
    static sqlite3_vfs vfs;
    std::call_once(once, [] {
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        vfs = *system;
        vfs.pNext = nullptr;
        vfs.zName = kNoFilesVfsName;
        vfs.pAppData = system;
        vfs.xOpen = openWithoutMaking;
        sqlite3_vfs_register(&vfs, 0);
    });
    return kNoFilesVfsName;
}

// "file:" URI of a path (for the open flags that only URIs carry).
std::string fileUri(const fs::path& file, const char* query) {
    std::string uri = "file:";
    const std::string path = fs::absolute(file).string();
    static const char* const hex = "0123456789ABCDEF";
    for (const unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

sqlite3* openReadingOnly(const fs::path& file, const char* query, const char* vfs, std::string& error) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(fileUri(file, query).c_str(), &db, flags, vfs) != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    // Nothing of this connection is ever folded into the file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return db;
}

} // namespace

sqlite3* openStoreWithoutMakingFiles(const fs::path& file, std::string& error) {
    // With its log and index, as a writer sees it; where either is missing, the
    // file alone, without locks: no writer runs without its log, and one that
    // starts meanwhile writes into its new log, not into the file.
    if (sqlite3* db = openReadingOnly(file, "mode=ro&readonly_shm=1", noFilesVfs(), error)) {
        // The log is opened as the schema is first read.
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK) return db;
        sqlite3_close(db);
    }
    return openReadingOnly(file, "immutable=1", nullptr, error);
}

void restoreStoreLogPermissions(const fs::path& file) {
    struct stat store {};
    if (::stat(file.c_str(), &store) != 0 || !S_ISREG(store.st_mode)) return;
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    ::close(fd);
    for (const char* suffix : kStoreLogSuffixes) {
        const std::string companion = file.string() + suffix;
        struct stat log {};
        if (::lstat(companion.c_str(), &log) != 0 || !S_ISREG(log.st_mode) || log.st_uid != ::geteuid()) continue;
        if (const int writable = ::open(companion.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC); writable >= 0) {
            ::close(writable);
            continue;
        }
        // The mode SQLite gives the files it makes.
        ::chmod(companion.c_str(), store.st_mode & 0777);
    }
}

} // namespace zelvo::platform
