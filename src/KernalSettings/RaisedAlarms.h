#pragma once
// Tells, from one look at the alarm list to the next, whether an alarm has been
// raised since: an entry that stands unacknowledged now and did not at the last
// look (a new one, or one that ended and came again).
#include "KernalSettings/AlarmEntry.h"

#include <set>
#include <utility>
#include <vector>

class RaisedAlarms {
public:
    // Takes the list in; true when it holds an alarm raised since the last call.
    bool update(const std::vector<AlarmEntry>& alarms);

private:
    std::set<std::pair<int, int>> m_standing;  // (kind, id) unacknowledged at the last look
};
