/*
 * Holds the libcurl helpers that the transfer classes share: one-time set-up, a pump that reports
 * ended transfers to their owners, and the preparation of names for URLs and commands.
 */
#include "Internet/InternetSession.h"

#include "Internet/CurlTransfers.h"

#include <cerrno>
#include <curl/curl.h>
#include <mutex>

namespace internet {

void driveTransfers(CURLM* multi, int waitMilliseconds) {
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        // The result is passed by value because finish() may remove the handle, after which the
        // message is no longer valid.
        if (transfer) transfer->finish(message->data.result);
    }
    // Waits last, so data that ends the wait is handled by the next call.
    if (waitMilliseconds > 0 && running > 0) curl_multi_poll(multi, nullptr, 0, waitMilliseconds, nullptr);
}

void ensureSession() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string userAgent() {
    const char* name = program_invocation_short_name;
    return (name && *name) ? name : "ZelvoC";
}

// For "a b%20?x" a literal name gives "a%20b%2520%3Fx", an HTTP path "a%20b%20?x". The unsigned
// loop variable keeps bytes above 0x7F valid as hex indexes.
std::string escapePath(const std::string& path, bool literalName) {
    static const char hex[] = "0123456789ABCDEF";
    static const std::string unsafeInUrl = " \"<>\\^`{|}#";
    std::string out;
    for (unsigned char c : path) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        const bool plain = literalName ? unreserved
                                       : (c > 0x20 && c < 0x7F && unsafeInUrl.find(static_cast<char>(c)) == std::string::npos);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

// The explicit length 3 keeps the zero byte in the search set.
bool hasControlBreak(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

} // namespace internet
