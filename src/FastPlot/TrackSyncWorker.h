#pragma once
// The syncs of recorded tracks, off the thread that records them. A track point
// has to reach the disk within a few seconds of its append; waiting for the disk
// where it is appended (a millisecond a file here, tens of them on a memory card)
// would stall the chart while a thousand targets are being tracked.
//
// Lock order: the worker's own lock is the innermost lock of the store. It is
// taken under the data lock and the map-list lock, never the other way round,
// and the worker thread takes no lock of the store at all: besides its own lock
// (never held while it syncs or logs) only the logger's and the disk-full
// notices', one at a time.
#include "Utility/BoundedFileReading.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The files of the store that wait to be handed to the sync worker, by path,
// each with the clock time (ms) by which it is to be handed over: the first
// write since its last hand-over sets it. They are handed over in passes: once
// one is due, every file written since the last pass goes with it, so that a
// thousand tracks changing at their own paces reach the disk together, a few
// times a minute, rather than one by one. Guarded by the store's data lock.
class PendingTrackSyncs {
public:
    // The file is to be handed over by dueMs (an earlier time already set stays);
    // withFolder: its folder is synced after it (a file just made).
    void add(const std::string& path, long dueMs, bool withFolder = false);
    // The file's writes need no sync any more (its lines are safe in "lines.dat").
    void forget(const std::string& path);
    // The files below the folder moved with it to the other folder (both paths end in '/').
    void moveFolder(const std::string& from, const std::string& to);
    struct Due {
        std::string path;
        bool withFolder;
    };
    // Takes out every file when one is due by nowMs (or with all), else none.
    std::vector<Due> takePass(long nowMs, bool all);
    bool empty() const { return m_files.empty(); }

private:
    struct Entry {
        long dueMs;
        bool withFolder;
    };
    std::map<std::string, Entry> m_files;
    std::set<std::pair<long, std::string>> m_byDue;
};

class TrackSyncWorker {
public:
    // Starts the thread.
    TrackSyncWorker();
    // Syncs what it was handed, then joins the thread.
    ~TrackSyncWorker();
    TrackSyncWorker(const TrackSyncWorker&) = delete;
    TrackSyncWorker& operator=(const TrackSyncWorker&) = delete;

    enum class Sync {
        FileData,   // the data of the file open at the descriptor
        Folder,     // the folder open at the descriptor (the names in it)
        FileSystem, // the whole file system the descriptor lies on
    };
    // Syncs what the descriptor reaches, in the order handed; the path names it in
    // the log. What still waits for its sync is synced once: the new descriptor
    // is closed.
    void hand(const std::string& path, FileDescriptor file, Sync sync);
    // A file at the path handed and not yet taken up needs no sync any more (its
    // lines are safe elsewhere): it is not synced.
    void drop(const std::string& path);
    // Files handed and not yet synced.
    std::size_t waiting() const;
    // Returns once every file handed so far has been synced, or its sync failed.
    void waitUntilSynced();

    struct Shared;

private:
    // On the heap, so that a child process forked while the thread ran can leave
    // it behind untouched (the thread is not in the child; the child syncs on
    // its own thread).
    Shared* m_shared;
};
