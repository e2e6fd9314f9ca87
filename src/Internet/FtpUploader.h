#pragma once
// Sends local files to an FTP server, a time slice at a time. Each file goes up
// under a temporary name and is renamed when complete, so that readers on the
// server never see half a file.
#include "Internet/TransferFileRecord.h"

#include <string>
#include <vector>

class FtpUploader {
public:
    // server: host name, optionally followed by ":port" (else the FTP port).
    FtpUploader(std::string server, std::string userName, std::string password);
    ~FtpUploader();
    FtpUploader(const FtpUploader&) = delete;
    FtpUploader& operator=(const FtpUploader&) = delete;

    void addFile(const std::string& remoteName, const std::string& localPath);
    // Works on the queued files for about the budget (seconds), completing at most
    // one file. True when the step worked on a file; false when nothing was left
    // to do or the step failed (a failed connection is tried again next step).
    bool uploadStep(double budgetSeconds);
    // Every queued file is done (also when none is queued).
    bool isFinished() const;
    // Set when a queued file could not be read, stored or renamed on the server.
    bool hasFailed() const { return m_failed; }
    // One line (ending in CR LF) per failed file.
    const std::string& getErrorText() const { return m_errorText; }

    const std::vector<TransferFileRecord>& records() const { return m_records; }

    static constexpr const char* TemporarySuffix = "_zqtmp";

private:
    class ServerFile;
    enum class Outcome { Connecting, Running, Completed, FileFailed, RenameFailed, ConnectionLost };

    bool openConnection();
    void closeFiles();
    // Starts the transfer of a record; false when the record was given up.
    bool startRecord(TransferFileRecord& record);
    Outcome runTransfer(TransferFileRecord& record, double budgetSeconds, const class ZelvoTimer& stopwatch);
    void removeTemporaryFile(const TransferFileRecord& record);
    void giveUpConnection();
    void fail(TransferFileRecord& record, const std::string& line);
    std::string url(const std::string& remoteName) const;

    std::string m_server;
    std::string m_userName;
    std::string m_password;
    std::vector<TransferFileRecord> m_records;
    bool m_failed = false;
    std::string m_errorText;
    // The libcurl multi handle; it keeps the connection between transfers.
    void* m_connection = nullptr;
};
