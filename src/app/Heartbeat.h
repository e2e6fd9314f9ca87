#pragma once
// The heartbeat's timing: how long the main frame waits after a tick before the
// next one, and the class of a configured interval that the update-rate
// commands show.

// The wait before the next tick in milliseconds: the configured interval, or,
// when the tick came later than that interval after the previous one ended,
// twice the tick's own work time; either way kept within 100..333 ms, so a slow
// machine spends at most about a third of its time in ticks.
unsigned nextHeartbeatInterval(unsigned configuredMs, double sincePreviousTickMs, double workMs);

// 2 for 10 ms, 3 for 100 ms, 4 for 1000 ms, 5 for 5000 ms, 1 for any other interval.
int heartbeatIntervalType(unsigned milliseconds);

inline constexpr unsigned HeartbeatShortestWaitMs = 100;
inline constexpr unsigned HeartbeatLongestWaitMs = 333;
inline constexpr unsigned HeartbeatDefaultIntervalMs = 100;
