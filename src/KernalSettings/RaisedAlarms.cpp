/*
 * Compares the unacknowledged alarms of one list with those of the list before.
 */
#include "KernalSettings/RaisedAlarms.h"

bool RaisedAlarms::update(const std::vector<AlarmEntry>& alarms) {
    std::set<std::pair<int, int>> standing;
    bool raised = false;
    for (const AlarmEntry& entry : alarms) {
        if (entry.acknowledged) continue;
        standing.emplace(entry.kind, entry.id);
        raised = raised || !m_standing.count({entry.kind, entry.id});
    }
    // Replaced, not merged: an alarm acknowledged at one look counts as raised once it stands
    // unacknowledged again.
    m_standing = std::move(standing);
    return raised;
}
