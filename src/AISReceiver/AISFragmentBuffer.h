#pragma once
// Joins the payload fragments of multi-sentence AIS messages.
//
// Fragments belong together when they carry the same sequential message
// identifier on the same radio channel and announce the same number of
// sentences, and they are taken only in order: sentence 1 starts a message and
// sentence k follows only sentence k - 1. Any other fragment is dropped with the
// unfinished message it cannot belong to, so that a message whose first
// fragment was lost is never completed by the fragments of another ship that
// reuses the identifier. Fragments that wait longer than StaleAfterMs are
// dropped as well.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>

class AISFragmentBuffer {
public:
    // The longest a fragment waits for the rest of its message. The fragments of
    // one message leave the transponder back to back; the ports read about once
    // a second, so a message may be split over two reads.
    static constexpr long StaleAfterMs = 3000;

    // What add() did with a fragment.
    struct Result {
        // The joined payload when the fragment completed its message.
        std::optional<std::string> payload;
        // The fragment began a new message where an unfinished one with the same
        // identifier and channel waited; that one was dropped.
        bool droppedUnfinished = false;
        // The fragment did not follow the one before it (or began no message) and
        // was dropped, with any unfinished message under its identifier and channel.
        bool droppedOutOfOrder = false;
        // Unfinished messages dropped as stale before the fragment was looked at.
        std::size_t expired = 0;
    };

    // Adds fragment number (1..total) of a message with the given sequential
    // identifier (-1 when the sentence carried none) and channel, received at
    // nowMs (program clock). The caller has checked 1 <= number <= total <= 9.
    Result add(int sequentialId, const std::string& channel, int total, int number, const std::string& payload,
               long nowMs);

    // Drops every unfinished message whose first fragment is older than
    // StaleAfterMs; returns how many were dropped.
    std::size_t expire(long nowMs);

    // Unfinished messages waiting.
    std::size_t pendingCount() const { return m_pending.size(); }
    void clear() { m_pending.clear(); }

private:
    struct Pending {
        int total = 0;
        int received = 0;
        long firstMs = 0;
        std::string joined;
    };
    using Key = std::pair<int, std::string>;

    std::map<Key, Pending> m_pending;
};
