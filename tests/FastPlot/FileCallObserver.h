#pragma once
// Every sync, open, status look and removal of a file this test program makes
// passes the observer on its way to the C library: while recording, it notes
// what each sync put on the disk and on which thread, and which files were
// opened and looked at; it can make syncs and opens fail and end the process at
// a chosen removal.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fastplot_test {

class FileCallObserver {
public:
    // Notes from now on, starting afresh.
    static void startRecording();
    static void stopRecording();

    // Files and folders synced as noted, all of them or those made on the
    // thread. A sync of a file system made through a folder's descriptor is
    // noted as a sync of every file and folder of that file system below that
    // folder (through a file's, beside it; see noteFileSystemSyncsBelow).
    static int syncCount();
    static int syncCountOn(std::thread::id thread);
    // The syncs noted of the file (any path to it).
    static int syncCountOf(const std::filesystem::path& path);
    // The file was synced while it held exactly what it holds now.
    static bool syncedAsItIs(const std::filesystem::path& path);
    // The bytes the file held at its last sync noted; false when none was.
    static bool lastSyncedBytes(const std::filesystem::path& path, std::string& bytes);
    static bool folderSynced(const std::filesystem::path& path);
    // Opens noted of paths the test picks.
    static int openCount(const std::function<bool(const std::string& path)>& counted);
    // Looks at a file's status (stat) noted of paths the test picks, made on the thread.
    static int statCountOn(std::thread::id thread, const std::function<bool(const std::string& path)>& counted);
    // Opens of files whose paths the test picks fail with the error (none with 0),
    // as for a file the program may not read.
    static void failOpens(int error, std::function<bool(const std::string& path)> failing = {});

    // A sync of a file system is noted below this folder, wherever it was made
    // through (empty: below where it was made through).
    static void noteFileSystemSyncsBelow(const std::filesystem::path& folder);
    // Sync calls noted (fdatasync, fsync, syncfs).
    static int syncCallCount();

    // Syncs of files whose paths the test picks fail with the error (none with 0).
    static void failSyncs(int error, std::function<bool(const std::string& path)> failing = {});
    // While set, the syncs are noted (and watched) but not made: a disk whose
    // time the test keeps itself.
    static void fakeSyncs(bool fake);
    // What one sync call put on the disk: the regular files it reached, each
    // with what it held (none for a folder's own sync).
    struct SyncedFile {
        std::filesystem::path path;
        std::string bytes;
    };
    // Called while recording for every sync call, on the thread that made it.
    static void watchSyncs(std::function<void(const std::vector<SyncedFile>& files)> watcher);
    // The process is killed (SIGKILL) when it is about to remove its nth file
    // whose path ends in the suffix (0: never).
    static void killAtRemoval(int nth, std::string suffix);
};

} // namespace fastplot_test
