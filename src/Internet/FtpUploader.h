#pragma once
// Sends local files to an FTP server, a time slice at a time. Each file goes up
// under a temporary name and is renamed when complete, so that readers on the
// server never see half a file.
#include "Internet/TransferFileRecord.h"

#include <chrono>
#include <memory>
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
    // Every queued file is done (also when none is queued) and the clean-up of
    // a failed file on the server is over.
    bool isFinished() const;
    // The server refused the login at the last attempt. Connecting is then tried
    // again only after a pause that doubles with each refusal (up to
    // MaxLoginPauseSeconds); steps in between return false at once.
    bool isLoginRefused() const { return m_loginRefusals > 0; }
    // Set when a queued file could not be read, stored or renamed on the server.
    bool hasFailed() const { return m_failed; }
    // One line (ending in CR LF) per failed file.
    const std::string& getErrorText() const { return m_errorText; }

    const std::vector<TransferFileRecord>& records() const { return m_records; }

    static constexpr const char* TemporarySuffix = "_zqtmp";
    static constexpr double FirstLoginPauseSeconds = 5.0;
    static constexpr double MaxLoginPauseSeconds = 300.0;

private:
    class ServerFile;
    class ServerCleanUp;
    enum class Outcome { Connecting, Running, Completed, FileFailed, RenameFailed, ConnectionLost, LoginRefused };

    bool openConnection();
    void closeFiles();
    // Starts the transfer of a record; false when the record was given up.
    bool startRecord(TransferFileRecord& record);
    Outcome runTransfer(TransferFileRecord& record, double budgetSeconds, const class ZelvoTimer& stopwatch);
    // Deletes the record's temporary name on the server, on this uploader's
    // connection, while the next steps run: a step never waits for it.
    void removeTemporaryFile(const TransferFileRecord& record);
    // Lets the transfers of the connection run for up to the milliseconds and
    // hands every one that ended its result.
    void drive(int waitMilliseconds);
    void dropCleanUps();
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
    // Deletions of temporary names still under way.
    std::vector<std::unique_ptr<ServerCleanUp>> m_cleanUps;
    int m_loginRefusals = 0;
    std::chrono::steady_clock::time_point m_nextLoginAttempt;
};
