/*
 * Runs an HttpDownloader on a worker thread and publishes its progress and result to other
 * threads. Files are queued before start(); from then on run() steps the downloader until it has
 * finished, and callers read only the atomics and the fields under the mutex.
 */
#include "Internet/BackgroundDownload.h"

#include <algorithm>

BackgroundDownload::BackgroundDownload(std::string server, TransferLimits limits)
    : m_downloader(std::move(server), limits) {}

BackgroundDownload::~BackgroundDownload() {
    cancel();
    // Destroying a thread that is still joinable would terminate the program.
    if (m_thread.joinable()) m_thread.join();
}

void BackgroundDownload::addFile(const std::string& remotePath, const std::string& localPath, std::uint64_t maxBytes) {
    // A joinable thread means the worker owns the queue, so later files are ignored.
    if (!m_thread.joinable()) m_downloader.addFile(remotePath, localPath, maxBytes);
}

void BackgroundDownload::start() {
    if (m_thread.joinable() || m_finished.load()) return;
    m_thread = std::thread([this] { run(); });
}

void BackgroundDownload::cancel() { m_downloader.cancel(); }

void BackgroundDownload::run() {
    // Only this thread touches the downloader from here on.
    while (!m_downloader.isFinished()) {
        m_downloader.downloadStep(0.1);
        // Kept in tenths of a percent: 45.67 is stored as 456.
        m_permille.store(static_cast<int>(std::clamp(m_downloader.getProgress(), 0.0, 100.0) * 10.0));
    }
    {
        // Setting the flag under the mutex keeps waitFor from missing the notification between its
        // check and its sleep.
        std::lock_guard lock(m_mutex);
        m_failed = m_downloader.hasFailed();
        m_cancelled = m_downloader.wasCancelled();
        m_errorText = m_downloader.getErrorText();
        m_permille.store(1000);
        m_finished.store(true);
    }
    m_ended.notify_all();
}

bool BackgroundDownload::waitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, time, [this] { return m_finished.load(); });
}

bool BackgroundDownload::hasFailed() const {
    std::lock_guard lock(m_mutex);
    return m_failed;
}

bool BackgroundDownload::wasCancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

std::string BackgroundDownload::errorText() const {
    std::lock_guard lock(m_mutex);
    return m_errorText;
}
