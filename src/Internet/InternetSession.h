#pragma once
// What the transfer classes share about their libcurl session.
#include <curl/curl.h>

#include <string>

namespace internet {

// Initialises libcurl once per process.
void ensureSession();
// The application's name, sent as the user agent.
std::string userAgent();
// A path made fit for a URL. A literal name (a file name on an FTP server) has
// every byte but the unreserved ones and "/" escaped; an HTTP object path keeps
// what a URL path may hold ("%" escapes, "?" queries) and escapes the rest
// (blanks, control and non-ASCII bytes).
std::string escapePath(const std::string& path, bool literalName);
// True when a name could change the commands sent to a server (line breaks, zero bytes).
bool hasControlBreak(const std::string& text);
// Seconds a transfer waits for a connection or for the next data before it fails.
constexpr long WaitSeconds = 30;

// One libcurl transfer on a multi handle, told its result when it ends. Its easy
// handle's CURLOPT_PRIVATE holds it as a Transfer* (cast before it is stored: a
// class with another base sits at a different address).
class Transfer {
public:
    virtual ~Transfer() = default;
    virtual void finish(CURLcode result) = 0;
};

// Lets the transfers of multi run, hands every one that ended its result, then
// waits up to the milliseconds for more to do while any still runs.
void driveTransfers(CURLM* multi, int waitMilliseconds);

} // namespace internet
