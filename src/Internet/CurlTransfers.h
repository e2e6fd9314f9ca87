#pragma once
// The transfers of the library's own classes on a libcurl multi handle.
#include <curl/curl.h>

namespace internet {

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
