#pragma once
// What the transfer classes share about their libcurl session.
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

} // namespace internet
