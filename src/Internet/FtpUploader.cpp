/*
 * Uploads a queue of files over FTP in short steps that the caller repeats through uploadStep
 * until isFinished. Each file goes up under a temporary name and is renamed on the server once it
 * is complete, so a broken upload does not replace the file already there. The records hold the
 * state of each file, and one multi handle carries the uploads and the deletions of leftover
 * temporary names. A lost connection or refused login puts the open file back to its start for a
 * later step, while an error of the file itself marks its record done and adds a line to the error
 * text.
 */
#include "Internet/FtpUploader.h"

#include "Internet/CurlTransfers.h"
#include "Internet/InternetSession.h"
#include "Utility/ZelvoTimer.h"

#include <algorithm>
#include <cmath>
#include <curl/curl.h>
#include <stdexcept>

namespace {
constexpr std::size_t UploadBlockSize = 1024;

void setCommonOptions(CURL* easy, const std::string& user, const std::string& password) {
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    if (!user.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_USERAGENT, internet::userAgent().c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, internet::WaitSeconds);
    // Keeps libcurl from using signals for its timeouts, which would be a hazard in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Names are sent as given, relative to the login folder, for the transfer and
    // the rename alike.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
}
} // namespace

// The server side of one upload: the STOR of the temporary name with the rename
// that follows it on the same connection.
class FtpUploader::ServerFile : public InternetFile, public internet::Transfer {
public:
    // The multi handle and the local file are only borrowed: the uploader cleans up the one and
    // the record closes the other, both after this object is gone.
    ServerFile(CURLM* multi, std::FILE* local) : m_multi(multi), m_local(local), m_easy(curl_easy_init()) {
        if (!m_easy) throw std::runtime_error("could not create a transfer");
        m_errorBuffer[0] = '\0';
    }
    ~ServerFile() override {
        // An easy handle has to leave the multi handle before it is cleaned up. The command list
        // is freed here because libcurl doesn't copy it and needs it for the whole transfer.
        if (m_added) curl_multi_remove_handle(m_multi, m_easy);
        curl_slist_free_all(m_afterTransfer);
        curl_easy_cleanup(m_easy);
    }

    void start(const std::string& url, const TransferFileRecord& record, const std::string& user,
               const std::string& password) {
        // These commands run only after the data has arrived. libcurl stops at the first one
        // refused without a leading '*', so a failed rename ends in CURLE_QUOTE_ERROR and the DELE
        // below is not reached; runTransfer then starts a clean-up of its own.
        m_afterTransfer = curl_slist_append(m_afterTransfer, ("RNFR " + record.temporaryRemoteName).c_str());
        m_afterTransfer = curl_slist_append(m_afterTransfer, ("RNTO " + record.remoteName).c_str());
        // A leading '*' lets the clean-up fail quietly: after a rename the temporary name is gone.
        m_afterTransfer = curl_slist_append(m_afterTransfer, ("*DELE " + record.temporaryRemoteName).c_str());
        setCommonOptions(m_easy, user, password);
        curl_easy_setopt(m_easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_easy, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(m_easy, CURLOPT_FTPPORT, "-"); // active mode
        curl_easy_setopt(m_easy, CURLOPT_ACCEPTTIMEOUT_MS, internet::WaitSeconds * 1000L);
        // Less than one byte a second over the whole wait ends the transfer. That result is not
        // among the file errors in runTransfer, so the upload starts again on a new connection.
        curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_easy, CURLOPT_LOW_SPEED_TIME, internet::WaitSeconds);
        curl_easy_setopt(m_easy, CURLOPT_POSTQUOTE, m_afterTransfer);
        curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, &ServerFile::onRead);
        curl_easy_setopt(m_easy, CURLOPT_READDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
        curl_easy_setopt(m_easy, CURLOPT_PRIVATE, static_cast<internet::Transfer*>(this));
        if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) throw std::runtime_error("could not start a transfer");
        m_added = true;
    }

    static std::size_t onRead(char* buffer, std::size_t size, std::size_t count, void* self) {
        auto* file = static_cast<ServerFile*>(self);
        const std::size_t n = std::fread(buffer, 1, std::min(size * count, UploadBlockSize), file->m_local);
        // A return of 0 tells libcurl that the file is complete. Without this check a read error
        // halfway would pass as the end, and the shortened file would be renamed into place.
        if (n == 0 && std::ferror(file->m_local)) {
            file->m_localReadFailed = true;
            return CURL_READFUNC_ABORT;
        }
        file->m_bytes += static_cast<std::uint32_t>(n);
        return n;
    }

    // Only the multi handle is left here. The easy handle stays alive, because loggedIn() and
    // failureText() are still asked after the end, and clearing m_added keeps the destructor from
    // removing it twice.
    void finish(CURLcode result) override {
        m_finished = true;
        m_result = result;
        curl_multi_remove_handle(m_multi, m_easy);
        m_added = false;
    }

    std::string failureText() const {
        // Comes first because libcurl would only report that a callback aborted the transfer, not
        // that the disk read was the cause.
        if (m_localReadFailed) return "could not read the local file";
        return m_errorBuffer[0] ? std::string(m_errorBuffer) : std::string(curl_easy_strerror(m_result));
    }

    bool finished() const { return m_finished; }
    CURLcode result() const { return m_result; }
    std::uint32_t bytes() const { return m_bytes; }
    // The commands before the transfer (login included) are through.
    bool loggedIn() const {
        curl_off_t pretransfer = 0;
        curl_easy_getinfo(m_easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
        return pretransfer > 0 || m_bytes > 0;
    }

private:
    CURLM* m_multi;
    std::FILE* m_local;
    CURL* m_easy;
    curl_slist* m_afterTransfer = nullptr;
    bool m_added = false;
    bool m_finished = false;
    bool m_localReadFailed = false;
    CURLcode m_result = CURLE_OK;
    std::uint32_t m_bytes = 0;
    // libcurl writes into this buffer while the handle lives, so it belongs to the same object as
    // the handle.
    char m_errorBuffer[CURL_ERROR_SIZE];
};

// The deletion of a temporary name on the server after its upload failed; it
// runs beside the uploads, and its outcome does not matter (the name may never
// have been stored).
class FtpUploader::ServerCleanUp : public internet::Transfer {
public:
    ServerCleanUp(CURLM* multi, const std::string& url, const std::string& temporaryName, const std::string& user,
                  const std::string& password)
        : m_multi(multi), m_easy(curl_easy_init()) {
        if (!m_easy) throw std::runtime_error("could not create a transfer");
        m_commands = curl_slist_append(nullptr, ("DELE " + temporaryName).c_str());
        setCommonOptions(m_easy, user, password);
        curl_easy_setopt(m_easy, CURLOPT_URL, url.c_str());
        // With no body to fetch, the login and the DELE are all the work there is.
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(m_easy, CURLOPT_QUOTE, m_commands);
        // Limits the whole operation, not just the connecting, since isFinished() stays false
        // while a clean-up remains.
        curl_easy_setopt(m_easy, CURLOPT_TIMEOUT, internet::WaitSeconds);
        curl_easy_setopt(m_easy, CURLOPT_PRIVATE, static_cast<internet::Transfer*>(this));
        if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) throw std::runtime_error("could not start a transfer");
        m_added = true;
    }
    ~ServerCleanUp() override {
        if (m_added) curl_multi_remove_handle(m_multi, m_easy);
        curl_slist_free_all(m_commands);
        curl_easy_cleanup(m_easy);
    }
    ServerCleanUp(const ServerCleanUp&) = delete;
    ServerCleanUp& operator=(const ServerCleanUp&) = delete;

    void finish(CURLcode) override {
        m_finished = true;
        curl_multi_remove_handle(m_multi, m_easy);
        m_added = false;
    }
    bool finished() const { return m_finished; }

private:
    CURLM* m_multi;
    CURL* m_easy;
    curl_slist* m_commands = nullptr;
    bool m_added = false;
    bool m_finished = false;
};

FtpUploader::FtpUploader(std::string server, std::string userName, std::string password)
    : m_server(std::move(server)), m_userName(std::move(userName)), m_password(std::move(password)) {
    internet::ensureSession();
}

FtpUploader::~FtpUploader() { closeFiles(); }

void FtpUploader::addFile(const std::string& remoteName, const std::string& localPath) {
    m_records.emplace_back(remoteName, localPath);
}

bool FtpUploader::isFinished() const {
    // Failed files count as done too, so true does not mean success. An empty queue is finished at
    // once.
    return m_cleanUps.empty() && std::all_of(m_records.begin(), m_records.end(), [](const auto& r) { return r.done; });
}

std::string FtpUploader::url(const std::string& remoteName) const {
    return "ftp://" + m_server + "/" + internet::escapePath(remoteName, true);
}

void FtpUploader::fail(TransferFileRecord& record, const std::string& line) {
    record.done = true;
    // The transfer goes before the local file is closed, because its read callback uses that file.
    // Callers must copy anything they need from the ServerFile first; it no longer exists after
    // this line.
    record.internetFile.reset();
    record.closeLocalFile();
    m_failed = true;
    m_errorText += line + "\r\n";
}

bool FtpUploader::openConnection() {
    if (m_records.empty()) return false;
    // After a refused login the server is left alone for a while: it would only
    // refuse again, and may take many refusals for an attack.
    if (!m_connection && m_loginRefusals > 0 && std::chrono::steady_clock::now() < m_nextLoginAttempt) return false;
    if (!m_connection) m_connection = curl_multi_init();
    return m_connection != nullptr;
}

void FtpUploader::drive(int waitMilliseconds) {
    internet::driveTransfers(static_cast<CURLM*>(m_connection), waitMilliseconds);
    // A finished clean-up has already left the connection.
    std::erase_if(m_cleanUps, [](const auto& cleanUp) { return cleanUp->finished(); });
}

void FtpUploader::dropCleanUps() {
    // Each one leaves its connection before the connection goes.
    m_cleanUps.clear();
}

// Drops the connection but keeps the work. The clean-ups and the open transfers must leave the
// multi handle before it is cleaned up. Records already done stay untouched; the others lose their
// opened flag, which makes uploadStep call startRecord again and send the file from its first
// byte.
void FtpUploader::giveUpConnection() {
    dropCleanUps();
    // A file under way starts again, under its temporary name, on the next connection.
    for (auto& record : m_records) {
        if (!record.done && record.opened) {
            record.internetFile.reset();
            record.closeLocalFile();
            record.opened = false;
            record.bytesTransferred = 0;
        }
    }
    if (m_connection) curl_multi_cleanup(static_cast<CURLM*>(m_connection));
    m_connection = nullptr;
}

void FtpUploader::closeFiles() {
    dropCleanUps();
    for (auto& record : m_records) {
        record.internetFile.reset();
        record.closeLocalFile();
        // Unlike giveUpConnection, this ends the work for good: with every record done, no later
        // step starts a file again.
        record.done = true;
    }
    if (m_connection) curl_multi_cleanup(static_cast<CURLM*>(m_connection));
    m_connection = nullptr;
}

// Opens the local file and starts its transfer. When it returns false, fail() has already marked
// the record done, so the caller just goes on to the next one.
bool FtpUploader::startRecord(TransferFileRecord& record) {
    // A line break in a name would end the server command early and start another.
    if (internet::hasControlBreak(record.remoteName)) {
        fail(record, "invalid remote file name: " + record.remoteName);
        return false;
    }
    record.localFile = std::fopen(record.localPath.c_str(), "rb");
    if (!record.localFile) {
        fail(record, "could not open local file: " + record.localPath);
        return false;
    }
    // Must be set before start(), which builds the rename and delete commands from it.
    record.temporaryRemoteName = record.remoteName + TemporarySuffix;
    auto file = std::make_unique<ServerFile>(static_cast<CURLM*>(m_connection), record.localFile);
    file->start(url(record.temporaryRemoteName), record, m_userName, m_password);
    record.internetFile = std::move(file);
    record.bytesTransferred = 0;
    record.opened = true;
    return true;
}

// Drives one file until it ends or the budget of the step is used up, then sorts the result for
// uploadStep: the file is done, the file is at fault, or the connection is. The stopwatch belongs
// to the step, so files handled in the same step share one budget.
FtpUploader::Outcome FtpUploader::runTransfer(TransferFileRecord& record, double budgetSeconds,
                                              const ZelvoTimer& stopwatch) {
    auto* file = static_cast<ServerFile*>(record.internetFile.get());
    for (;;) {
        // Runs before the budget is looked at, so even a budget of zero moves the transfer on.
        drive(0);
        record.bytesTransferred = file->bytes();
        // A login that went through ends the series of refusals, and the next pause starts from
        // the shortest again.
        if (file->loggedIn()) m_loginRefusals = 0;
        if (file->finished()) break;
        const double remaining = budgetSeconds - stopwatch.elapsedSeconds();
        // Until the login is through, the step has no connection to show for itself.
        if (remaining <= 0) return file->loggedIn() ? Outcome::Running : Outcome::Connecting;
        // Rounding up avoids a wait of zero, which would spin: 12.3 ms left waits up to 13 ms.
        // With 2 s left the wait is cut to 50 ms, after which progress and budget are looked at
        // again.
        drive(static_cast<int>(std::clamp(std::ceil(remaining * 1000.0), 1.0, 50.0)));
    }

    const CURLcode result = file->result();
    switch (result) {
    case CURLE_LOGIN_DENIED:
        // The record is not marked done, so the same file is tried again after the pause.
        return Outcome::LoginRefused;
    case CURLE_OK:
        record.done = true;
        record.internetFile.reset();
        // The rename has already taken place at this point. If closing fails, the record still
        // counts as failed although the file is on the server.
        if (!record.closeLocalFile()) {
            fail(record, "could not close local file: " + record.localPath);
            return Outcome::FileFailed;
        }
        return Outcome::Completed;
    case CURLE_QUOTE_ERROR: {
        // The file arrived but kept its temporary name: an older file of the name stays.
        const std::string reason = file->failureText();
        removeTemporaryFile(record);
        fail(record, "could not rename " + record.temporaryRemoteName + " to " + record.remoteName + ": " + reason);
        return Outcome::RenameFailed;
    }
    // These results concern this file alone, so the connection is kept for the next one.
    // CURLE_ABORTED_BY_CALLBACK is what a failed read in onRead leads to.
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_READ_ERROR: {
        const std::string reason = file->failureText();
        removeTemporaryFile(record);
        fail(record, "could not upload " + record.localPath + " as " + record.remoteName + ": " + reason);
        return Outcome::FileFailed;
    }
    default:
        // Anything else is put down to the connection: no error text is added, and the file stays
        // in the queue.
        return Outcome::ConnectionLost;
    }
}

// Starts the deletion and returns without waiting for it; later calls of drive() carry it out. It
// needs a transfer of its own because the upload's command list has already ended.
void FtpUploader::removeTemporaryFile(const TransferFileRecord& record) {
    if (!m_connection) return;
    try {
        m_cleanUps.push_back(std::make_unique<ServerCleanUp>(static_cast<CURLM*>(m_connection), "ftp://" + m_server + "/",
                                                             record.temporaryRemoteName, m_userName, m_password));
    } catch (const std::runtime_error&) {
        // Without a handle there is no clean-up; the name stays on the server.
    }
}

// Returns true when a logged-in transfer is still running or a file was completed, so at most one
// file completes in a step. False covers an empty queue, a login pause, a connection not yet ready
// and failures alike; isFinished() tells whether anything is left.
bool FtpUploader::uploadStep(double budgetSeconds) {
    try {
        if (!openConnection()) return false;
        ZelvoTimer stopwatch;
        for (auto& record : m_records) {
            if (record.done) continue;
            if (!record.opened && !startRecord(record)) continue;
            if (!record.internetFile) continue;
            switch (runTransfer(record, budgetSeconds, stopwatch)) {
            case Outcome::Running:
            case Outcome::Completed:
                return true;
            case Outcome::FileFailed:
                // The next file may still use what remains of the budget.
                continue;
            case Outcome::RenameFailed:
            case Outcome::Connecting:
                return false;
            case Outcome::ConnectionLost:
                giveUpConnection();
                return false;
            case Outcome::LoginRefused: {
                ++m_loginRefusals;
                // The pause doubles with each refusal in a row: the first waits
                // FirstLoginPauseSeconds, the third four times that, up to MaxLoginPauseSeconds.
                // Capping the exponent at 16 keeps the power small however long the refusals go
                // on.
                const double pause = std::min(MaxLoginPauseSeconds,
                                              FirstLoginPauseSeconds * std::pow(2.0, std::min(m_loginRefusals - 1, 16)));
                m_nextLoginAttempt = std::chrono::steady_clock::now() +
                                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(pause));
                // The pause depends on this: openConnection checks the time only when there is no
                // connection.
                giveUpConnection();
                return false;
            }
            }
        }
        // Clean-ups still under way have the rest of the step.
        while (!m_cleanUps.empty()) {
            const double remaining = budgetSeconds - stopwatch.elapsedSeconds();
            if (remaining <= 0) break;
            drive(static_cast<int>(std::clamp(std::ceil(remaining * 1000.0), 1.0, 50.0)));
        }
        return false;
    } catch (...) {
        // No exception leaves a step. Files already open start again on a new connection.
        giveUpConnection();
        return false;
    }
}
