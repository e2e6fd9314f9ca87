#pragma once
// Fetches files from a web server into local files, a time slice at a time, so the
// caller can keep its window alive between steps.
#include "Internet/TransferFileRecord.h"

#include <string>
#include <vector>

class HttpDownloader {
public:
    // server: host name, optionally followed by ":port"; requests go to the
    // HTTP port unless a port is given.
    explicit HttpDownloader(std::string server);
    ~HttpDownloader();
    HttpDownloader(const HttpDownloader&) = delete;
    HttpDownloader& operator=(const HttpDownloader&) = delete;

    void addFile(const std::string& remotePath, const std::string& localPath);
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

    bool m_failed = false;
    std::string m_errorText;
    std::string m_server;
    std::vector<TransferFileRecord> m_records;
    // The libcurl multi handle of this downloader's session.
    void* m_session = nullptr;
};
