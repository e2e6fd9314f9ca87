/*
 * Plain timing arithmetic for the heartbeat, with no state kept between calls.
 */
#include "app/Heartbeat.h"

unsigned nextHeartbeatInterval(unsigned configuredMs, double sincePreviousTickMs, double workMs) {
    double wait = configuredMs;
    // At 100 ms configured, a tick 130 ms after the last with 80.4 ms of work waits 160 ms; 30 ms
    // of work gives 60, raised to 100.
    if (sincePreviousTickMs > configuredMs) wait = static_cast<double>(static_cast<long long>(2.0 * workMs));
    if (wait > HeartbeatLongestWaitMs) return HeartbeatLongestWaitMs;
    if (wait < HeartbeatShortestWaitMs) return HeartbeatShortestWaitMs;
    return static_cast<unsigned>(wait);
}

int heartbeatIntervalType(unsigned milliseconds) {
    switch (milliseconds) {
    case 10: return 2;
    case 100: return 3;
    case 1000: return 4;
    case 5000: return 5;
    default: return 1;
    }
}
