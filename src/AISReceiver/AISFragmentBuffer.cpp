#include "AISReceiver/AISFragmentBuffer.h"

AISFragmentBuffer::Result AISFragmentBuffer::add(int sequentialId, const std::string& channel, int total, int number,
                                                 const std::string& payload, long nowMs) {
    Result result;
    result.expired = expire(nowMs);

    auto [it, inserted] = m_pending.try_emplace(Key{sequentialId, channel});
    Pending& pending = it->second;
    const auto slot = static_cast<std::size_t>(number - 1);
    // A different total or a sentence number that already arrived means a new
    // message has begun under the same identifier: the unfinished one is dropped.
    if (!inserted && (pending.total != total || pending.parts[slot].has_value())) {
        pending = Pending{};
        result.droppedUnfinished = true;
    }
    if (pending.total == 0) {
        pending.total = total;
        pending.firstMs = nowMs;
        pending.parts.assign(static_cast<std::size_t>(total), std::nullopt);
    }
    pending.parts[slot] = payload;
    ++pending.received;
    if (pending.received < pending.total) return result;

    std::string joined;
    for (const auto& part : pending.parts) joined += *part;
    m_pending.erase(it);
    result.payload = std::move(joined);
    return result;
}

std::size_t AISFragmentBuffer::expire(long nowMs) {
    std::size_t dropped = 0;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (nowMs - it->second.firstMs > StaleAfterMs) {
            it = m_pending.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}
