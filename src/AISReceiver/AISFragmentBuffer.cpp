/*
 * Keeps each unfinished message under its identifier and channel, appends its fragments strictly
 * in order and hands out the joined text with the last one.
 */
#include "AISReceiver/AISFragmentBuffer.h"

AISFragmentBuffer::Result AISFragmentBuffer::add(int sequentialId, const std::string& channel, int total, int number,
                                                 const std::string& payload, long nowMs) {
    Result result;
    result.expired = expire(nowMs);

    const Key key{sequentialId, channel};
    auto it = m_pending.find(key);
    if (number == 1) {
        auto [started, inserted] = m_pending.insert_or_assign(key, Pending{total, 0, nowMs, {}});
        result.droppedUnfinished = !inserted;
        it = started;
    } else if (it == m_pending.end() || it->second.total != total || it->second.received != number - 1) {
        // A wrong total or a gap spoils the waiting message too, so it goes; its later fragments
        // then find no entry and are refused until a new sentence 1.
        if (it != m_pending.end()) m_pending.erase(it);
        result.droppedOutOfOrder = true;
        return result;
    }

    Pending& pending = it->second;
    pending.joined += payload;
    ++pending.received;
    if (pending.received < pending.total) return result;

    result.payload = std::move(pending.joined);
    m_pending.erase(it);
    return result;
}

std::size_t AISFragmentBuffer::expire(long nowMs) {
    std::size_t dropped = 0;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        // Age counts from sentence 1 and later fragments don't renew it; at exactly 3000 ms the
        // message still stays.
        if (nowMs - it->second.firstMs > StaleAfterMs) {
            it = m_pending.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}
