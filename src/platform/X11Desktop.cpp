/*
 * Keeps a model of the desktop, built up from facts: the top-level windows in stacking order, the
 * program's own windows with their frames, and the state of the window manager. Facts go in one at
 * a time through take, which updates the model and returns the changes that follow from it. The
 * stacking list runs from bottom to top, and a followed window is tied to its frame there by its
 * topLevel id. Since the windows' answers are judged by sequence number and by whether a manager
 * runs, facts have to be taken in the order they happened. The text functions turn facts and
 * changes into readable names.
 */
#include "platform/X11Desktop.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace zelvo::platform {

namespace {

// Indexed by the kind's value, so the names have to keep the order of the enum.
constexpr std::array<const char*, DesktopFact::Asked + 1> KindNames = {
    "TopCreated", "TopDestroyed", "TopConfigured", "TopMapped", "TopUnmapped", "TopReparented", "TopCirculated",
    "Reparented", "Configured",   "Shown",         "State",         "Extents",   "NetState",    "Supported",
    "Turn",       "Leaving",      "Named",         "Asked"};

} // namespace

// Gives a fact as one line, leaving out what is zero, unset or empty: a Shown fact with sequence
// 12, window 0x2a and its flag set reads "12 Shown 0x2a flag".
std::string factText(const DesktopFact& fact) {
    std::ostringstream out;
    out << fact.sequence << ' ' << KindNames[fact.kind] << std::hex << " 0x" << fact.window;
    if (fact.other) out << " other=0x" << fact.other;
    if (fact.frame) out << " frame=0x" << fact.frame;
    // Hex stays set on the stream, so without this the rectangle and border would come out in hex
    // too.
    out << std::dec;
    if (!fact.rect.isNull())
        out << " rect=" << fact.rect.x() << ',' << fact.rect.y() << ',' << fact.rect.width() << ',' << fact.rect.height();
    if (fact.border) out << " border=" << fact.border;
    if (fact.flag) out << " flag";
    if (fact.mapped) out << " mapped";
    // The values of a Supported fact are places in the X11Atom table, not atoms of the server,
    // hence their names are printed.
    for (std::size_t i = 0; i < fact.values.size(); ++i)
        out << (i ? "," : " values=")
            << (fact.kind == DesktopFact::Supported ? X11Atoms::nameOf(static_cast<X11Atom>(fact.values[i]))
                                                     : std::to_string(fact.values[i]));
    if (!fact.text.empty()) out << " text=" << fact.text;
    return out.str();
}

const char* nameOf(DesktopFact::Kind kind) { return KindNames[kind]; }

const char* DesktopRecord::nameOf(Change::What what) {
    static constexpr std::array<const char*, Change::Named + 1> Names = {
        "TakenUp", "LetGo", "FrameChanged", "Answered", "SomebodyElses", "Stacking", "RaiseAnswered",
        "Turn", "Leaving", "Named"};
    return Names[what];
}

// Starts following a window or, for one already followed, changes only its frameless mark. A
// client of 0 marks an entry just made; it counts as its own top level until a Reparented fact
// tells of a frame.
PlacedWindow& DesktopRecord::add(XId client, bool frameless) {
    PlacedWindow& window = m_windows[client];
    if (window.client == 0) {
        window.client = window.topLevel = client;
        if (const TopLevel* standing = topLevel(client)) window.frameOuter = window.onScreen = standing->outer;
    }
    window.frameless = frameless;
    return window;
}

PlacedWindow* DesktopRecord::window(XId client) {
    const auto found = m_windows.find(client);
    return found != m_windows.end() ? &found->second : nullptr;
}

// The pointer leads into the stacking list, so it must not be used after an entry is added or
// erased.
TopLevel* DesktopRecord::top(XId window) {
    const auto found =
        std::find_if(m_stacking.begin(), m_stacking.end(), [window](const TopLevel& t) { return t.window == window; });
    return found != m_stacking.end() ? &*found : nullptr;
}

const TopLevel* DesktopRecord::topLevel(XId window) const {
    return const_cast<DesktopRecord*>(this)->top(window);
}

// Counts from the bottom; the size of the list means the window is not in it.
std::size_t DesktopRecord::stackedAt(XId window) const {
    const auto found =
        std::find_if(m_stacking.begin(), m_stacking.end(), [window](const TopLevel& t) { return t.window == window; });
    return static_cast<std::size_t>(found - m_stacking.begin());
}

void DesktopRecord::takeUpEnds(PlacedWindow& window, std::vector<Change>& changes) {
    const TopLevel* shown = topLevel(window.topLevel);
    if (window.takeUpEnds(extentsListed(), shown && shown->mapped)) changes.push_back({Change::TakenUp, window.client});
}

// Takes a top-level window's new rectangle, border and place in the stack, where fact.other is the
// sibling right below it and 0 means the bottom. A window not known yet is first put on top,
// unmapped.
void DesktopRecord::topConfigured(const DesktopFact& fact, std::vector<Change>& changes) {
    std::size_t at = stackedAt(fact.window);
    if (at == m_stacking.size()) m_stacking.push_back({fact.window, fact.rect, fact.border, false, fact.flag});
    TopLevel moved = m_stacking[at];
    moved.outer = fact.rect;
    moved.border = fact.border;
    // Restacked: it now lies right on the sibling (at the bottom without one).
    const std::size_t under = fact.other == 0 ? m_stacking.size() : stackedAt(fact.other);
    // In A, B, C from the bottom, C told to lie on B is no restack (1 + 1 is 2), but C told to lie
    // on A is. An unknown sibling counts as a restack and puts the window on top.
    const bool restacked = fact.other == 0 ? at != 0 : under == m_stacking.size() || under + 1 != at;
    m_stacking[at] = moved;
    if (restacked) {
        m_stacking.erase(m_stacking.begin() + static_cast<std::ptrdiff_t>(at));
        // The sibling is looked up again because the erase can shift it. Moving A onto B in A, B,
        // C leaves B, C with B at 0, so A goes in at 1; the old index of B would put it above C.
        const std::size_t below = fact.other == 0 ? m_stacking.size() : stackedAt(fact.other);
        const std::size_t to = fact.other == 0 ? 0 : std::min(below + 1, m_stacking.size());
        m_stacking.insert(m_stacking.begin() + static_cast<std::ptrdiff_t>(to), moved);
        ++m_restacks;
        changes.push_back({Change::Stacking, fact.window});
    }
    // The frame of a window of the program's: the client goes with it.
    for (auto& [client, window] : m_windows) {
        // A client that is its own top level is passed over here; its own Configured fact reports
        // on it.
        if (window.topLevel != fact.window || client == fact.window) continue;
        const Report report = window.frameTold(fact.rect, fact.border, fact.sequence, m_runs && !m_leaving);
        if (report == Report::Answer) changes.push_back({Change::Answered, client});
        if (report == Report::SomebodyElses) changes.push_back({Change::SomebodyElses, client});
        if (window.raiseAnswered(fact.sequence)) changes.push_back({Change::RaiseAnswered, client});
    }
}

// Works in three steps: note the frames as they were, apply the fact, then compare each window
// with what was noted. The changes of the fact itself therefore come before FrameChanged and
// TakenUp.
std::vector<DesktopRecord::Change> DesktopRecord::take(const DesktopFact& fact) {
    std::vector<Change> changes;
    PlacedWindow* window = this->window(fact.window);
    // Read before the fact is applied, as a State fact may end the taking up and LetGo is told
    // only for a window that was taken up.
    const bool takenUp = window && window->takeUp == TakeUp::TakenUp;
    // The frames the taken-up windows stand in, to tell a change of them.
    std::map<XId, std::optional<QMargins>> frames;
    for (const auto& [client, each] : m_windows)
        if (each.takeUp == TakeUp::TakenUp) frames[client] = each.margins(extentsListed());
    const auto restacked = [&] {
        ++m_restacks;
        changes.push_back({Change::Stacking, fact.window});
    };
    const auto erase = [&] {
        std::erase_if(m_stacking, [&](const TopLevel& t) { return t.window == fact.window; });
    };
    switch (fact.kind) {
    case DesktopFact::TopCreated:
        // Erased first so that an id told of twice does not stand in the stack twice.
        erase();
        m_stacking.push_back({fact.window, fact.rect, fact.border, false, fact.flag});
        // The border comes off each side: 100 by 50 at 10,10 with a border of 2 becomes 96 by 46
        // at 12,12.
        if (window) window->onScreen = window->frameOuter = fact.rect - QMargins(fact.border, fact.border, fact.border, fact.border);
        // The frame of a window followed since it was put into it.
        for (auto& [client, framed] : m_windows)
            if (framed.topLevel == fact.window && client != fact.window) {
                framed.frameOuter = fact.rect;
                framed.frameBorder = fact.border;
            }
        restacked();
        break;
    case DesktopFact::TopDestroyed:
        erase();
        restacked();
        break;
    case DesktopFact::TopConfigured: topConfigured(fact, changes); break;
    case DesktopFact::TopMapped:
    case DesktopFact::TopUnmapped:
        // Mapping leaves the order alone but is told as a stacking change too. An unmapped window
        // keeps its place in the list.
        if (TopLevel* shown = top(fact.window)) {
            shown->mapped = fact.kind == DesktopFact::TopMapped;
            // Once set, the mark stays: a later fact without the flag does not clear it.
            shown->overrideRedirect = shown->overrideRedirect || fact.flag;
            restacked();
        }
        break;
    case DesktopFact::TopReparented:
        erase();
        // Put on the root, a window lies on top, mapped as it was.
        if (fact.flag) m_stacking.push_back({fact.window, fact.rect, fact.border, fact.mapped, false});
        restacked();
        break;
    case DesktopFact::TopCirculated:
        if (const TopLevel* found = top(fact.window)) {
            // A copy, because the erase makes the found pointer invalid.
            const TopLevel moved = *found;
            erase();
            m_stacking.insert(fact.flag ? m_stacking.end() : m_stacking.begin(), moved);
            restacked();
        }
        break;
    case DesktopFact::Reparented:
        if (!window) break;
        window->reparented(fact.other, fact.frame, fact.rect, fact.sequence);
        // A frame not in the stack yet is no loss: its TopCreated fills in the same two values.
        if (const TopLevel* frame = fact.frame ? top(fact.frame) : nullptr) {
            window->frameOuter = frame->outer;
            window->frameBorder = frame->border;
        }
        if (fact.frame == 0) changes.push_back({Change::LetGo, fact.window});
        break;
    case DesktopFact::Configured:
        if (!window) break;
        switch (window->clientTold(fact.rect, fact.sequence, m_runs && !m_leaving)) {
        case Report::Answer: changes.push_back({Change::Answered, fact.window}); break;
        case Report::SomebodyElses: changes.push_back({Change::SomebodyElses, fact.window}); break;
        default: break;
        }
        if (window->raiseAnswered(fact.sequence)) changes.push_back({Change::RaiseAnswered, fact.window});
        break;
    case DesktopFact::Shown:
        if (window) window->mapped = fact.flag;
        break;
    case DesktopFact::State:
        if (!window) break;
        window->stateTold(fact.flag, m_runs, fact.sequence);
        if (!fact.flag && window->takeUp == TakeUp::None && takenUp) changes.push_back({Change::LetGo, fact.window});
        break;
    case DesktopFact::Extents:
        if (!window) break;
        // The property lists left, right, top, bottom, while QMargins takes left, top, right,
        // bottom: 1, 2, 24, 3 becomes QMargins(1, 24, 2, 3). Fewer than four values mean no
        // extents.
        window->extentsTold(fact.values.size() >= 4 ? std::optional<QMargins>(QMargins(
                                                          static_cast<int>(fact.values[0]), static_cast<int>(fact.values[2]),
                                                          static_cast<int>(fact.values[1]), static_cast<int>(fact.values[3])))
                                                    : std::nullopt);
        break;
    case DesktopFact::NetState:
        if (!window) break;
        window->keptAbove = fact.flag;
        break;
    case DesktopFact::Supported:
        // Each fact replaces the whole list, so hints missing from the new one are dropped.
        m_supported.reset();
        for (const std::uint32_t hint : fact.values)
            if (hint < m_supported.size()) m_supported.set(hint);
        break;
    case DesktopFact::Turn:
        m_runs = fact.flag;
        m_ownsSelection = fact.other != 0;
        // Cleared here, or the new manager's answers would be judged as if it were leaving too.
        m_leaving = false;
        m_name.clear();
        // The new manager takes every window up anew; none runs: nobody frames them.
        for (auto& [client, each] : m_windows) each.letGo(fact.sequence);
        changes.push_back({Change::Turn, 0});
        break;
    case DesktopFact::Leaving:
        // The windows are not let go yet; that waits for the next Turn.
        m_leaving = true;
        changes.push_back({Change::Leaving, 0});
        break;
    case DesktopFact::Named:
        m_name = fact.text;
        changes.push_back({Change::Named, 0});
        break;
    case DesktopFact::Asked:
        if (window) window->asked(fact.rect, fact.sequence);
        break;
    }
    for (auto& [client, each] : m_windows) {
        const auto framed = frames.find(client);
        // Needs the window taken up both before and after the fact. One taken up just now has no
        // noted frame and is told as TakenUp alone.
        if (framed != frames.end() && each.takeUp == TakeUp::TakenUp && each.margins(extentsListed()) != framed->second)
            changes.push_back({Change::FrameChanged, client});
        // Whatever told a manager's last word on a window ends its taking it up.
        takeUpEnds(each, changes);
    }
    return changes;
}

} // namespace zelvo::platform
