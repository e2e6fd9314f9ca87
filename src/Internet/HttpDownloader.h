#pragma once
// Fetches files from a web server into local files, a time slice at a time, so the
// caller can keep its window alive between steps. Every wait is bounded: a
// request that gets no answer or no data for the stall time fails, the whole
// download may be bounded by a total time and each file by a size, and cancel()
// (from any thread) ends it. BackgroundDownload runs one on a thread of its own.
#include "Internet/InternetSession.h"
#include "Internet/TransferFileRecord.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The bounds of one download.
struct TransferLimits {
    // Seconds a request may wait for its connection, its answer or its next data.
    double stallSeconds = internet::WaitSeconds;
    // Seconds the whole download may take from its first step; 0: no bound.
    double totalSeconds = 0.0;
};

class HttpDownloader {
public:
    // server: host name, optionally followed by ":port"; requests go to the
    // HTTP port unless a port is given.
    explicit HttpDownloader(std::string server, TransferLimits limits = {});
    ~HttpDownloader();
    HttpDownloader(const HttpDownloader&) = delete;
    HttpDownloader& operator=(const HttpDownloader&) = delete;

    // maxBytes: a file that is announced or turns out larger fails, and its
    // local file is removed (0: no bound).
    void addFile(const std::string& remotePath, const std::string& localPath, std::uint64_t maxBytes = 0);
    // Works for at least the budget (seconds) while data flows; true when any data
    // arrived during this call.
    bool downloadStep(double budgetSeconds);
    // Percentage of the expected bytes transferred; 100 when nothing is expected
    // or every file is done.
    double getProgress() const;
    bool isFinished() const;
    // Set when any queued file could not be fetched completely.
    bool hasFailed() const { return m_failed; }
    // One line (ending in CR LF) per problem met.
    const std::string& getErrorText() const { return m_errorText; }

    // May be called from any thread: the step under way ends within about 50 ms
    // and every file not yet done fails.
    void cancel() { m_cancelRequested.store(true); }
    bool wasCancelled() const { return m_cancelled; }

    const std::vector<TransferFileRecord>& records() const { return m_records; }

private:
    class Request;
    void openRequests();
    void closeFiles();
    // Reads up to size bytes of an opened record, waiting until some arrive; 0 at
    // the end of the data, -1 on failure (message in error).
    long readBlock(TransferFileRecord& record, char* buffer, std::size_t size, std::string& error);
    void drive(int waitMilliseconds);
    void release(TransferFileRecord& record);
    void appendError(const std::string& line);
    // A file refused for its size: done, failed, its local file removed.
    void refuseTooLarge(TransferFileRecord& record, const std::string& line);
    // True when the download must end now (cancelled, or past its total time).
    bool mustStop() const;
    // Ends every file not yet done as failed, with the reason.
    void abandon();

    bool m_failed = false;
    std::string m_errorText;
    std::string m_server;
    TransferLimits m_limits;
    std::vector<TransferFileRecord> m_records;
    std::atomic<bool> m_cancelRequested{false};
    bool m_cancelled = false;
    std::optional<std::chrono::steady_clock::time_point> m_started;
    // The libcurl multi handle of this downloader's session.
    void* m_session = nullptr;
};
