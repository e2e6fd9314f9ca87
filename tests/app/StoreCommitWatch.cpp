// Loaded into the real ZelvoC (LD_PRELOAD) by a program test, to see what a kill
// during the close would leave of the settings store. It stands between the
// program and SQLite for the connections opened to $ZELVO_REGISTRY for writing.
// While the file "armed" exists in $ZELVO_TEST_STORE_WATCH, it notes each commit
// and close of such a connection in "events" there, and before each commit keeps
// a copy of the store's files (the database and its log or journal) in a folder
// "<n>" there: what a kill at that moment leaves on the disk. A kill between two
// commits leaves what a kill just before the later one leaves, since SQLite makes
// a transaction reach the file whole or not at all. Before the close, the copy
// goes to "close": what the last commit left.
#include <sqlite3.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Watch {
    std::mutex mutex;
    std::set<sqlite3*> connections;
    int snapshots = 0;
};

Watch& watch() {
    static Watch* const state = new Watch;
    return *state;
}

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

fs::path folder() { return environment("ZELVO_TEST_STORE_WATCH"); }

bool armed() {
    struct stat status {};
    return environment("ZELVO_TEST_STORE_WATCH") != nullptr && ::stat((folder() / "armed").c_str(), &status) == 0;
}

void note(const std::string& event) {
    std::ofstream(folder() / "events", std::ios::app) << event << '\n';
}

void copyStore(const std::string& name) {
    const fs::path copy = folder() / name;
    const fs::path store = environment("ZELVO_REGISTRY");
    std::error_code error;
    fs::create_directories(copy, error);
    for (const char* suffix : {"", "-wal", "-journal"}) {
        const fs::path file = store.string() + suffix;
        if (fs::exists(file, error)) fs::copy_file(file, copy / (store.filename().string() + suffix), error);
    }
}

int beforeCommit(void*) {
    if (!armed()) return 0;
    std::lock_guard lock(watch().mutex);
    const int number = ++watch().snapshots;
    copyStore(std::to_string(number));
    note("commit " + std::to_string(number));
    return 0;
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool isStore(const char* filename) {
    const char* store = environment("ZELVO_REGISTRY");
    return store != nullptr && filename != nullptr && std::strcmp(filename, store) == 0;
}

void forget(sqlite3* db) {
    std::lock_guard lock(watch().mutex);
    if (watch().connections.erase(db) == 0 || !armed()) return;
    copyStore("close");
    note("close");
}

} // namespace

extern "C" {

int sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs) {
    static const auto open = real<int (*)(const char*, sqlite3**, int, const char*)>("sqlite3_open_v2");
    const int rc = open(filename, db, flags, vfs);
    if (rc == SQLITE_OK && isStore(filename) && (flags & SQLITE_OPEN_READWRITE) != 0) {
        sqlite3_commit_hook(*db, beforeCommit, nullptr);
        std::lock_guard lock(watch().mutex);
        watch().connections.insert(*db);
        if (armed()) note("open");
    }
    return rc;
}

int sqlite3_close(sqlite3* db) {
    static const auto close = real<int (*)(sqlite3*)>("sqlite3_close");
    forget(db);
    return close(db);
}

int sqlite3_close_v2(sqlite3* db) {
    static const auto close = real<int (*)(sqlite3*)>("sqlite3_close_v2");
    forget(db);
    return close(db);
}

} // extern "C"
