/*
 * Fetches queued files over HTTP through one libcurl multi handle, a step at a time. A step first
 * opens the records that have no accepted answer yet, then takes small blocks in turn from the
 * open requests and writes them to the local files. libcurl's callbacks fill a buffer in each
 * request while the step empties it, and a full buffer pauses its transfer until enough has been
 * read. The callbacks run on the thread that calls the step, so the cancel flag is the one member
 * that is atomic. A record is over once its done flag is set, whether it succeeded or failed.
 */
#include "Internet/HttpDownloader.h"

#include "Internet/CurlTransfers.h"
#include "Internet/InternetSession.h"
#include "Internet/ReceiveBound.h"
#include "Utility/ZelvoTimer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <filesystem>
#include <stdexcept>

namespace {
// Data waiting in a request beyond this makes it pause until the caller reads on.
constexpr std::size_t PendingLimit = 64 * 1024;
// Serves both as libcurl's receive buffer size and as the most one record gets per round in
// downloadStep().
constexpr std::size_t BlockSize = 1024;
constexpr std::size_t MessageLimit = 1024;

// Keeps at most 1023 characters, so a long message cannot swell the error text.
std::string cut(std::string message) {
    if (message.size() > MessageLimit - 1) message.resize(MessageLimit - 1);
    return message;
}
} // namespace

// One GET request and the data it has received that the caller has not read yet.
class HttpDownloader::Request : public InternetFile, public internet::Transfer {
public:
    // Without an easy handle the constructor throws and the destructor does not run, which leaves
    // nothing to free. The error buffer starts empty because failureText() tests its first
    // character.
    Request(CURLM* multi, double stallSeconds, std::uint64_t maxBytes)
        : m_multi(multi), m_easy(curl_easy_init()), m_stallSeconds(stallSeconds), m_bound(maxBytes) {
        if (!m_easy) throw std::runtime_error("could not create a request");
        m_errorBuffer[0] = '\0';
    }
    // The handle must leave the multi handle before it is cleaned up, and the header list must
    // live until then because libcurl keeps only a pointer to it. m_added is false when finish()
    // has already removed the handle or start() never added it.
    ~Request() override {
        if (m_added) curl_multi_remove_handle(m_multi, m_easy);
        curl_slist_free_all(m_headers);
        curl_easy_cleanup(m_easy);
    }

    void start(const std::string& url) {
        // The answer must come from the server, not from a cache on the way.
        m_headers = curl_slist_append(m_headers, "Cache-Control: no-cache");
        m_headers = curl_slist_append(m_headers, "Pragma: no-cache");
        curl_easy_setopt(m_easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http");
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_easy, CURLOPT_USERAGENT, internet::userAgent().c_str());
        curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_stallSeconds * 1000.0));
        curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, static_cast<long>(BlockSize));
        curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
        // Keeps libcurl from using signals for its timeouts, which would be unsound when the
        // download runs on a thread of its own.
        curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &Request::onData);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &Request::onHeader);
        curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
        // The cast matters: the class has two bases, and libcurl stores a bare void pointer that
        // driveTransfers() reads back as a Transfer pointer. Passing plain "this" could give it
        // the wrong address.
        curl_easy_setopt(m_easy, CURLOPT_PRIVATE, static_cast<internet::Transfer*>(this));
        if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) throw std::runtime_error("could not start a request");
        m_added = true;
        // The stall clock starts here, so connecting and waiting for the first header count
        // against it too.
        m_lastProgress = std::chrono::steady_clock::now();
    }

    // Tests the limit before appending, so the buffer can pass 64 KiB by the last block taken. A
    // refused block returns 0, a short count that makes libcurl end the transfer with a write
    // error; failureText() then supplies the real reason.
    static std::size_t onData(char* data, std::size_t size, std::size_t count, void* self) {
        auto* request = static_cast<Request*>(self);
        const std::size_t bytes = size * count;
        // A paused block comes again: it is counted once it is taken.
        if (request->pendingSize() >= PendingLimit) {
            request->m_paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (!request->m_bound.admit(bytes)) return 0;
        request->m_pending.append(data, bytes);
        // Body data means that the headers are over.
        request->m_headersDone = true;
        request->m_lastProgress = std::chrono::steady_clock::now();
        return bytes;
    }

    // libcurl calls this once per header line, the blank line that closes a header block included.
    // After "100 Continue" the blank line finds status 100 and the wait goes on; after the final
    // answer it finds, say, 200 or 404 and ends the wait in openRequests().
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto* request = static_cast<Request*>(self);
        const std::size_t bytes = size * count;
        request->m_lastProgress = std::chrono::steady_clock::now();
        const bool blankLine = (bytes == 2 && data[0] == '\r' && data[1] == '\n') || (bytes == 1 && data[0] == '\n');
        if (blankLine) {
            long status = 0;
            curl_easy_getinfo(request->m_easy, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 200) request->m_headersDone = true; // past any interim 1xx answers
        }
        return bytes;
    }

    // Called by driveTransfers() when libcurl reports the end, or by the wait loops with a
    // timeout. The easy handle itself stays alive, so status() still works, and data not yet read
    // stays in m_pending.
    void finish(CURLcode result) override {
        m_finished = true;
        m_result = result;
        curl_multi_remove_handle(m_multi, m_easy);
        m_added = false;
    }

    std::size_t pendingSize() const { return m_pending.size() - m_readOffset; }

    // Reading only moves the offset, which spares shifting the buffer for every block. The read
    // part is dropped when the buffer runs empty or, with 1024-byte reads, when the offset reaches
    // 66560, the first step past 65536.
    std::size_t take(char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, pendingSize());
        std::memcpy(buffer, m_pending.data() + m_readOffset, n);
        m_readOffset += n;
        if (m_readOffset == m_pending.size()) {
            m_pending.clear();
            m_readOffset = 0;
        } else if (m_readOffset > PendingLimit) {
            m_pending.erase(0, m_readOffset);
            m_readOffset = 0;
        }
        return n;
    }

    void resumeIfPaused() {
        if (!m_paused || m_finished) return;
        // Cleared before the call below, because curl_easy_pause() may deliver the held block at
        // once and onData() may then set the flag again. The clock restarts since the pause was
        // the reader's doing, not the server's.
        m_paused = false;
        m_lastProgress = std::chrono::steady_clock::now();
        curl_easy_pause(m_easy, CURLPAUSE_CONT);
    }

    bool waitedTooLong() const {
        return std::chrono::steady_clock::now() - m_lastProgress > std::chrono::duration<double>(m_stallSeconds);
    }

    long status() const {
        long status = 0;
        curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    // The size the server announced, else what has arrived so far.
    std::uint64_t available() const {
        const curl_off_t length = announcedLength();
        return length >= 0 ? static_cast<std::uint64_t>(length) : pendingSize();
    }

    // The length the answer announced; -1 when it announced none.
    curl_off_t announcedLength() const {
        curl_off_t length = -1;
        curl_easy_getinfo(m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length;
    }

    // The size bound comes first, as libcurl would only report a failed write. Next comes
    // libcurl's detailed message, and the general text for the result code when the buffer is
    // empty, as after a timeout set by the wait loops.
    std::string failureText() const {
        if (m_bound.exceeded()) return m_bound.exceededText();
        return cut(m_errorBuffer[0] ? std::string(m_errorBuffer) : std::string(curl_easy_strerror(m_result)));
    }

    bool tooLarge() const { return m_bound.exceeded(); }
    bool headersDone() const { return m_headersDone; }
    bool finished() const { return m_finished; }
    CURLcode result() const { return m_result; }

private:
    // Borrowed from the downloader, and must outlive this request.
    CURLM* m_multi;
    CURL* m_easy;
    double m_stallSeconds;
    internet::ReceiveBound m_bound;
    curl_slist* m_headers = nullptr;
    bool m_added = false;
    bool m_headersDone = false;
    bool m_finished = false;
    bool m_paused = false;
    CURLcode m_result = CURLE_OK;
    // Bytes before m_readOffset have been handed out already; the rest is unread.
    std::string m_pending;
    std::size_t m_readOffset = 0;
    std::chrono::steady_clock::time_point m_lastProgress;
    // libcurl holds this buffer's address and "this", so a request must stay where it was created;
    // records own it by pointer.
    char m_errorBuffer[CURL_ERROR_SIZE];
};

// libcurl must be initialised before the multi handle is made. A null handle is not reported here
// but by openRequests(), as "no internet session".
HttpDownloader::HttpDownloader(std::string server, TransferLimits limits)
    : m_server(std::move(server)), m_limits(limits) {
    internet::ensureSession();
    m_session = curl_multi_init();
}

HttpDownloader::~HttpDownloader() {
    // Destroys the requests first, since each of them still uses the multi handle that is cleaned
    // up next.
    closeFiles();
    if (m_session) curl_multi_cleanup(static_cast<CURLM*>(m_session));
}

// Only queues the file. A file added between steps is opened by the next step.
void HttpDownloader::addFile(const std::string& remotePath, const std::string& localPath, std::uint64_t maxBytes) {
    m_records.emplace_back(remotePath, localPath);
    m_records.back().maxBytes = maxBytes;
}

void HttpDownloader::appendError(const std::string& line) { m_errorText += line + "\r\n"; }

// The local file is closed before it is removed, and the result of closing is ignored because the
// content is thrown away anyway.
void HttpDownloader::refuseTooLarge(TransferFileRecord& record, const std::string& line) {
    m_failed = true;
    appendError(line);
    record.done = true;
    record.internetFile.reset();
    record.closeLocalFile();
    // What a lying server sent is of no use and may be large: it does not stay.
    std::error_code ignored;
    std::filesystem::remove(record.localPath, ignored);
}

// The total time counts only once the first step has set m_started. Both conditions stay true once
// met, so an inner loop can simply return and leave it to downloadStep() to ask again and call
// abandon().
bool HttpDownloader::mustStop() const {
    if (m_cancelRequested.load()) return true;
    return m_limits.totalSeconds > 0.0 && m_started &&
           std::chrono::steady_clock::now() - *m_started > std::chrono::duration<double>(m_limits.totalSeconds);
}

void HttpDownloader::abandon() {
    // A cancel or timeout that comes after the last file is done changes nothing: the download
    // keeps its result.
    if (std::all_of(m_records.begin(), m_records.end(), [](const auto& r) { return r.done; })) return;
    m_failed = true;
    if (m_cancelRequested.load()) {
        m_cancelled = true;
        appendError("the download was cancelled");
    } else {
        appendError("the download took longer than " + std::to_string(static_cast<long long>(m_limits.totalSeconds)) +
                    " s");
    }
    closeFiles();
}

// Ends the use of a record's request and file. A close that fails counts as a failed write, even
// after all data was received.
void HttpDownloader::release(TransferFileRecord& record) {
    record.internetFile.reset();
    if (!record.closeLocalFile()) {
        m_failed = true;
        appendError("could not write local file: " + record.localPath);
    }
}

// Moves every request of the session on, so while one record is waited for, the others go on
// filling their buffers.
void HttpDownloader::drive(int waitMilliseconds) {
    internet::driveTransfers(static_cast<CURLM*>(m_session), waitMilliseconds);
}

// Opens the records one after another, each waiting for its headers. A record that fails here for
// another reason than its size stays neither opened nor done, so the next step tries it again as
// long as other files still deliver data; otherwise downloadStep() closes it as failed.
void HttpDownloader::openRequests() {
    try {
        if (!m_session) throw std::runtime_error("no internet session");
        for (auto& record : m_records) {
            if (record.opened || record.done) continue;
            // An earlier attempt may have left a file open, so it is closed before the pointer is
            // overwritten. Mode "wb" then empties the file for the new attempt.
            record.internetFile.reset();
            record.closeLocalFile();
            record.localFile = std::fopen(record.localPath.c_str(), "wb");
            if (!record.localFile) {
                m_failed = true;
                appendError("could not open local file: " + record.localPath);
                return;
            }
            try {
                auto request = std::make_unique<Request>(static_cast<CURLM*>(m_session), m_limits.stallSeconds,
                                                         record.maxBytes);
                request->start("http://" + m_server + internet::escapePath(record.remoteName, false));
                // Like a blocking send: wait for the status line and headers.
                while (!request->headersDone() && !request->finished()) {
                    // The request destroys itself on the way out, and downloadStep() abandons the
                    // download right after.
                    if (mustStop()) return;
                    if (request->waitedTooLong()) {
                        request->finish(CURLE_OPERATION_TIMEDOUT);
                        break;
                    }
                    drive(50);
                }
                // Tests the headers rather than finished(): a small file may have arrived
                // completely by now, with its data waiting in the request.
                if (!request->headersDone()) {
                    appendError("remote file: " + record.remoteName + "caused an exception: " + request->failureText());
                    continue;
                }
                const long status = request->status();
                const curl_off_t announced = request->announcedLength();
                // With a bound of 1000, an announced 1000 passes and 1001 is refused. An
                // unannounced length is -1 and passes too; the count kept in onData() then
                // enforces the bound.
                if (status == 200 && record.maxBytes > 0 && announced > static_cast<curl_off_t>(record.maxBytes)) {
                    refuseTooLarge(record, "remote file: " + record.remoteName + " is announced with " +
                                               std::to_string(announced) + " bytes, more than the " +
                                               std::to_string(record.maxBytes) + " it may have");
                } else if (status == 200 && request->tooLarge()) {
                    refuseTooLarge(record, "remote file: " + record.remoteName + ": " + request->failureText());
                } else if (status == 200) {
                    record.opened = true;
                    record.expectedBytes += request->available();
                    record.internetFile = std::move(request);
                } else {
                    // Takes in redirects as well, since libcurl does not follow them unless told
                    // to.
                    m_failed = true;
                    appendError("failed opening file: " + record.remoteName);
                    appendError("invalid status code (" + std::to_string(status) + ") for file: " + record.remoteName);
                }
            } catch (const std::runtime_error& e) {
                appendError("remote file: " + record.remoteName + "caused an exception: " + cut(e.what()));
            } catch (...) {
                appendError("remote file: " + record.remoteName + "caused an unexpected exception");
            }
        }
    } catch (const std::runtime_error& e) {
        appendError(std::string("exception caught: ") + cut(e.what()));
    } catch (...) {
        m_failed = true;
        appendError("unknown exception caught: ");
    }
}

// Hands out buffered data before looking at the result, so bytes that came before a failure still
// reach the file. It also returns 0 when the download must stop, so the caller has to check
// mustStop() before taking 0 for the end of the data.
long HttpDownloader::readBlock(TransferFileRecord& record, char* buffer, std::size_t size, std::string& error) {
    auto* request = static_cast<Request*>(record.internetFile.get());
    while (request->pendingSize() == 0 && !request->finished()) {
        if (mustStop()) return 0;
        request->resumeIfPaused();
        if (request->waitedTooLong()) {
            request->finish(CURLE_OPERATION_TIMEDOUT);
            break;
        }
        // A first pass without waiting picks up what has already arrived; only when that brings
        // nothing does the second wait up to 50 ms.
        drive(0);
        if (request->pendingSize() > 0 || request->finished()) break;
        drive(50);
    }
    if (request->pendingSize() > 0) {
        const std::size_t n = request->take(buffer, size);
        // Resumes below 32 KiB rather than just under the limit, so the transfer does not switch
        // between pause and resume at every block.
        if (request->pendingSize() < PendingLimit / 2) request->resumeIfPaused();
        return static_cast<long>(n);
    }
    if (request->result() != CURLE_OK) {
        error = request->failureText();
        return -1;
    }
    return 0;
}

// Runs at least one round, even with a budget of 0. Each round takes up to 1 KiB from each open
// record, so a large file does not hold up the small ones.
bool HttpDownloader::downloadStep(double budgetSeconds) {
    if (!m_started) m_started = std::chrono::steady_clock::now();
    if (std::any_of(m_records.begin(), m_records.end(), [](const auto& r) { return !r.opened && !r.done; }))
        openRequests();
    if (mustStop()) {
        abandon();
        return false;
    }

    ZelvoTimer stopwatch;
    bool result = false;
    try {
        char block[BlockSize];
        do {
            bool arrived = false;
            for (auto& record : m_records) {
                if (record.done || !record.opened || !record.internetFile) continue;
                std::string error;
                const long n = readBlock(record, block, sizeof block, error);
                // Must come before n is judged: a 0 from an interrupted read would otherwise mark
                // a partial file as complete.
                if (mustStop()) {
                    abandon();
                    return false;
                }
                if (n < 0 && static_cast<Request*>(record.internetFile.get())->tooLarge()) {
                    refuseTooLarge(record, "remote file: " + record.remoteName + ": " + error);
                    return false;
                }
                if (n < 0) {
                    // The request is lost (cut short, broken or silent for too long):
                    // the file is incomplete.
                    m_failed = true;
                    appendError("exception caught: " + error);
                    record.done = true;
                    release(record);
                    // Ends only this step; the other files go on in the next one.
                    return false;
                }
                if (n == 0) {
                    record.done = true;
                    release(record);
                    continue;
                }
                record.bytesTransferred += static_cast<std::uint32_t>(n);
                if (std::fwrite(block, 1, static_cast<std::size_t>(n), record.localFile) != static_cast<std::size_t>(n)) {
                    m_failed = true;
                    appendError("could not write local file: " + record.localPath);
                    record.done = true;
                    release(record);
                    continue;
                }
                arrived = true;
                result = true;
            }
            // In a round without data, every record that was open has reached its end or failed to
            // write. Records still not done were never opened, and closeFiles() marks them done so
            // that isFinished() becomes true.
            if (!arrived) {
                // Nothing more will come. A file that never got under way has failed,
                // even when its request only met a passing fault.
                if (std::any_of(m_records.begin(), m_records.end(), [](const auto& r) { return !r.done; }))
                    m_failed = true;
                closeFiles();
                break;
            }
        } while (stopwatch.elapsedSeconds() < budgetSeconds);
    } catch (const std::runtime_error& e) {
        m_failed = true;
        appendError(std::string("exception caught: ") + cut(e.what()));
        return false;
    } catch (...) {
        m_failed = true;
        appendError("unknown exception caught: ");
        return false;
    }
    return result;
}

// With 4000 bytes expected and 1000 transferred this gives 25. The early return also avoids
// dividing by zero before any file is open.
double HttpDownloader::getProgress() const {
    std::uint64_t expected = 0;
    std::uint64_t transferred = 0;
    bool allDone = true;
    for (const auto& record : m_records) {
        expected += record.expectedBytes;
        transferred += record.bytesTransferred;
        allDone = allDone && record.done;
    }
    if (expected == 0 || allDone) return 100.0;
    return static_cast<double>(transferred) * 100.0 / static_cast<double>(expected);
}

// Also true when no file is queued.
bool HttpDownloader::isFinished() const {
    return std::all_of(m_records.begin(), m_records.end(), [](const auto& r) { return r.done; });
}

// Marks every record done, whatever its state, so callers set m_failed beforehand where that means
// a loss. A close error is reported only for records not done before.
void HttpDownloader::closeFiles() {
    for (auto& record : m_records) {
        record.internetFile.reset();
        if (!record.closeLocalFile() && !record.done) {
            m_failed = true;
            appendError("could not write local file: " + record.localPath);
        }
        record.done = true;
    }
}
