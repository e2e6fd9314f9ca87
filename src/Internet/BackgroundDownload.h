#pragma once
// An HTTP download on a thread of its own, so that a server that never answers
// or trickles its bytes never holds up the thread that asked for it (the GUI
// thread with its heartbeat, the updater's window). The caller queues the
// files, starts it and looks at it whenever it likes: isFinished() and
// progress() never wait; waitFor() waits as long as the caller says. The
// download is bounded by its limits (stall time, total time, each file's
// size); cancel() and the destructor end it within about 50 ms.
//
//   BackgroundDownload download(server, {30.0, 120.0});
//   download.addFile("/a/builds.txt", local, 64 * 1024);
//   download.start();
//   while (!download.waitFor(std::chrono::milliseconds(50)))
//       if (userCancelled()) download.cancel();
//   if (download.hasFailed()) ... download.errorText();
#include "Internet/HttpDownloader.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class BackgroundDownload {
public:
    explicit BackgroundDownload(std::string server, TransferLimits limits = {});
    // Cancels a download under way and waits for its thread.
    ~BackgroundDownload();
    BackgroundDownload(const BackgroundDownload&) = delete;
    BackgroundDownload& operator=(const BackgroundDownload&) = delete;

    // Before start(): as HttpDownloader::addFile.
    void addFile(const std::string& remotePath, const std::string& localPath, std::uint64_t maxBytes = 0);
    void start();
    // Any thread; the download ends as failed and cancelled.
    void cancel();

    // True once the download has ended (finished, failed or cancelled).
    bool isFinished() const { return m_finished.load(); }
    // Waits at most the time for the end; true when it has ended.
    bool waitFor(std::chrono::milliseconds time);
    // Percent of the expected bytes, as HttpDownloader::getProgress.
    double progress() const { return m_permille.load() / 10.0; }

    // Once finished:
    bool hasFailed() const;
    bool wasCancelled() const;
    std::string errorText() const;

private:
    void run();

    HttpDownloader m_downloader;
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_permille{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_failed = false;
    bool m_cancelled = false;
    std::string m_errorText;
};
