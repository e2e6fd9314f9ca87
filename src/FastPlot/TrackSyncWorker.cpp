#include "FastPlot/TrackSyncWorker.h"

#include "Exceptions/Logger.h"
#include "Utility/FileUtility.h"
#include "platform/DiskFullNotice.h"
#include "platform/TempFile.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <list>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

// ---- the files waiting to be handed over ----------------------------------------------

void PendingTrackSyncs::add(const std::string& path, long dueMs, bool withFolder) {
    const auto [at, made] = m_files.try_emplace(path, Entry{dueMs, withFolder});
    if (made) {
        m_byDue.emplace(dueMs, path);
        return;
    }
    at->second.withFolder = at->second.withFolder || withFolder;
    if (dueMs >= at->second.dueMs) return;
    m_byDue.erase({at->second.dueMs, path});
    at->second.dueMs = dueMs;
    m_byDue.emplace(dueMs, path);
}

void PendingTrackSyncs::forget(const std::string& path) {
    const auto at = m_files.find(path);
    if (at == m_files.end()) return;
    m_byDue.erase({at->second.dueMs, path});
    m_files.erase(at);
}

void PendingTrackSyncs::moveFolder(const std::string& from, const std::string& to) {
    std::vector<std::pair<std::string, Entry>> moved;
    for (auto at = m_files.lower_bound(from); at != m_files.end() && at->first.compare(0, from.size(), from) == 0;) {
        m_byDue.erase({at->second.dueMs, at->first});
        moved.emplace_back(to + at->first.substr(from.size()), at->second);
        at = m_files.erase(at);
    }
    for (const auto& [path, entry] : moved) add(path, entry.dueMs, entry.withFolder);
}

std::vector<PendingTrackSyncs::Due> PendingTrackSyncs::takePass(long nowMs, bool all) {
    std::vector<Due> pass;
    if (m_byDue.empty() || (!all && m_byDue.begin()->first > nowMs)) return pass;
    pass.reserve(m_files.size());
    for (const auto& [path, entry] : m_files) pass.push_back({path, entry.withFolder});
    m_files.clear();
    m_byDue.clear();
    return pass;
}

// ---- the worker ------------------------------------------------------------------------

namespace {

using Sync = TrackSyncWorker::Sync;

// What a sync reaches: a file or folder by its device and inode (through any
// descriptor of it), a file system by its device alone.
using SyncKey = std::tuple<unsigned long long, unsigned long long, Sync>;

struct SyncJob {
    std::string path;
    FileDescriptor file;
    Sync sync = Sync::FileData;
    SyncKey key;
};

bool syncDescriptor(int fd, Sync sync) {
    switch (sync) {
    case Sync::FileData:
        return zelvo::platform::syncFileData(fd);
    case Sync::FileSystem:
        return zelvo::platform::syncFileSystem(fd);
    case Sync::Folder:
        break;
    }
    int result = 0;
    do result = ::fsync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// A failed sync is logged and tells the navigator (once) that tracks are not
// being recorded: for want of space, or as a folder that cannot be written.
void runJob(SyncJob& job) {
    if (syncDescriptor(job.file.get(), job.sync)) return;
    const int error = errno;
    ZELVO_LOG("FastPlotDB::syncTrackFiles", (job.sync == Sync::FileSystem
                                                 ? "error, could not sync the track files to the disk, below: "
                                                 : "error, could not sync the track file to the disk: ") +
                                                job.path);
    using namespace zelvo::platform;
    if (isDiskFullError(error))
        noteDiskFull(Unrecorded::Tracks);
    else
        noteWriteFailed(Unrecorded::Tracks,
                        (job.sync == Sync::FileData ? toNativePath(job.path).parent_path() : toNativePath(job.path))
                            .lexically_normal());
}

} // namespace

struct TrackSyncWorker::Shared {
    mutable std::mutex lock;
    std::condition_variable work;
    std::condition_variable synced;
    std::list<SyncJob> jobs;
    std::set<SyncKey> queued;
    std::size_t running = 0;
    bool stopping = false;
    // Set in a child process forked while the thread ran: the thread is not there.
    bool orphaned = false;
    std::thread thread;

    // Runs the jobs on the calling thread (the worker's, or the child's own when
    // orphaned) until none is left; called and returns with the lock held.
    void drain(std::unique_lock<std::mutex>& held) {
        while (!jobs.empty()) {
            SyncJob job = std::move(jobs.front());
            jobs.pop_front();
            queued.erase(job.key);
            ++running;
            held.unlock();
            runJob(job);
            job.file.reset();
            held.lock();
            --running;
        }
        synced.notify_all();
    }

    void loop() {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            work.wait(held, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return;
            drain(held);
        }
    }
};

namespace {

// The live worker, for the handlers around fork(): a child must not inherit
// its lock taken by a thread it does not have.
std::atomic<TrackSyncWorker::Shared*> g_liveWorker{nullptr};
TrackSyncWorker::Shared* g_lockedForFork = nullptr;

void registerForkHandlers() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        ::pthread_atfork(
            [] {
                g_lockedForFork = g_liveWorker.load();
                if (g_lockedForFork) g_lockedForFork->lock.lock();
            },
            [] {
                if (g_lockedForFork) g_lockedForFork->lock.unlock();
            },
            [] {
                if (!g_lockedForFork) return;
                g_lockedForFork->orphaned = true;
                // A sync the thread was running is the parent's.
                g_lockedForFork->running = 0;
                g_lockedForFork->lock.unlock();
            });
    });
}

} // namespace

TrackSyncWorker::TrackSyncWorker() : m_shared(new Shared) {
    registerForkHandlers();
    m_shared->thread = std::thread([shared = m_shared] { shared->loop(); });
    g_liveWorker.store(m_shared);
}

TrackSyncWorker::~TrackSyncWorker() {
    g_liveWorker.store(nullptr);
    std::unique_lock<std::mutex> held(m_shared->lock);
    if (m_shared->orphaned) {
        // The thread and whoever waited on the conditions are in the parent:
        // what is left is synced here, and the rest stays untouched.
        m_shared->drain(held);
        return;
    }
    m_shared->stopping = true;
    m_shared->work.notify_one();
    held.unlock();
    m_shared->thread.join();
    delete m_shared;
}

void TrackSyncWorker::hand(const std::string& path, FileDescriptor file, Sync sync) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return;
    const SyncKey key{status.st_dev, sync == Sync::FileSystem ? 0 : status.st_ino, sync};
    std::unique_lock<std::mutex> held(m_shared->lock);
    if (!m_shared->queued.insert(key).second) return;
    m_shared->jobs.push_back({path, std::move(file), sync, key});
    if (m_shared->orphaned) m_shared->drain(held);
    else m_shared->work.notify_one();
}

void TrackSyncWorker::drop(const std::string& path) {
    std::lock_guard<std::mutex> held(m_shared->lock);
    std::erase_if(m_shared->jobs, [&](const SyncJob& job) {
        if (job.path != path) return false;
        m_shared->queued.erase(job.key);
        return true;
    });
    if (m_shared->jobs.empty() && m_shared->running == 0) m_shared->synced.notify_all();
}

std::size_t TrackSyncWorker::waiting() const {
    std::lock_guard<std::mutex> held(m_shared->lock);
    return m_shared->jobs.size() + m_shared->running;
}

void TrackSyncWorker::waitUntilSynced() {
    std::unique_lock<std::mutex> held(m_shared->lock);
    if (m_shared->orphaned) m_shared->drain(held);
    m_shared->synced.wait(held, [this] { return m_shared->jobs.empty() && m_shared->running == 0; });
}
