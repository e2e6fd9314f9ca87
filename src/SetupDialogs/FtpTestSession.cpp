/*
 * Runs single FTP requests over one curl handle that lives as long as the object, so the
 * connection of one call can serve the next. Each request starts in prepare, which clears the
 * handle and sets address, account and time limits; the calling method adds its own options, and
 * perform blocks until curl is done. A failure comes back as false with a text in error, which
 * stays untouched on success.
 */
#include "SetupDialogs/FtpTestSession.h"

#include "Internet/InternetSession.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

FtpTestSession::FtpTestSession(std::string server, std::string userName, std::string password)
    : m_server(std::move(server)), m_userName(std::move(userName)), m_password(std::move(password)) {
    internet::ensureSession();
    m_curl = curl_easy_init();
}

FtpTestSession::~FtpTestSession() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

void* FtpTestSession::prepare(const std::string& path) {
    CURL* curl = static_cast<CURL*>(m_curl);
    if (!curl) return nullptr;
    // Options of the previous request go; the connection stays.
    curl_easy_reset(curl);
    const std::string url = "ftp://" + m_server + "/" + internet::escapePath(path, true);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_userName.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, internet::WaitSeconds);
    // Together with the next option this ends a transfer that stays below one byte per second for
    // WaitSeconds, without limiting how long a slow but moving one may take.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, internet::WaitSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, internet::userAgent().c_str());
    // Active mode: the server connects back for the data.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    return curl;
}

bool FtpTestSession::perform(void* handle, std::string& error) {
    const CURLcode result = curl_easy_perform(static_cast<CURL*>(handle));
    if (result == CURLE_OK) return true;
    error = curl_easy_strerror(result);
    return false;
}

bool FtpTestSession::open(std::string& error) {
    void* curl = prepare("");
    if (!curl) {
        error = "no FTP session";
        return false;
    }
    // Without a body curl connects and logs in but fetches no listing.
    curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_NOBODY, 1L);
    return perform(curl, error);
}

bool FtpTestSession::put(const std::filesystem::path& local, const std::string& remoteName, std::string& error) {
    if (internet::hasControlBreak(remoteName)) {
        error = "the file name holds a line break";
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(local.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = "cannot read " + local.string();
        return false;
    }
    void* curl = prepare(remoteName);
    if (!curl) {
        error = "no FTP session";
        return false;
    }
    curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_UPLOAD, 1L);
    // curl reads from this pointer during perform, so the file must stay open until then. The
    // handle still holds it after the return; the reset in the next prepare drops it.
    curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_READDATA, file.get());
    curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_TRANSFERTEXT, 0L);
    return perform(curl, error);
}

bool FtpTestSession::remove(const std::string& remoteName, std::string& error) {
    // The name goes into an FTP command: a line break would start another one.
    if (internet::hasControlBreak(remoteName)) {
        error = "the file name holds a line break";
        return false;
    }
    void* curl = prepare("");
    if (!curl) {
        error = "no FTP session";
        return false;
    }
    const std::string command = "DELE " + remoteName;
    curl_slist* commands = curl_slist_append(nullptr, command.c_str());
    curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_NOBODY, 1L);
    // curl sends these after the login, and an error reply makes perform fail. It keeps the
    // pointer and copies nothing, so the list is freed only after perform and after the option is
    // cleared.
    curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_QUOTE, commands);
    const bool done = perform(curl, error);
    curl_easy_setopt(static_cast<CURL*>(curl), CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(commands);
    return done;
}
