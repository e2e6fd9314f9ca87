#pragma once
// The record of the X desktop the program shows on, as the X server tells it:
// whether a window manager runs, who it is and what it lists as supported;
// the root's children in the order the server stacks them; and one record per
// top-level window of the program's (PlacedWindow). The X side (X11WindowManager)
// reads each event once and hands the record what it told, as facts; the
// program's rules for its windows read the records.
#include "platform/PlacedWindow.h"
#include "platform/X11Atoms.h"

#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::platform {

// One thing the X server told, or the program asked.
struct DesktopFact {
    enum Kind : std::uint8_t {
        TopCreated,     // a child of the root: rect (outer, with its border), border; flag: override-redirect
        TopDestroyed,   //
        TopConfigured,  // rect, border; other: the sibling it lies on (0: the bottom); flag: override-redirect
        TopMapped,      // flag: override-redirect
        TopUnmapped,    //
        TopReparented,  // flag: onto the root (rect its place, mapped whether it shows), else away from it
        TopCirculated,  // flag: to the top
        Reparented,     // a window of the program's: other its parent, frame the root's child holding it (0: the
                        // root), rect where the client stands on the screen
        Configured,     // a window of the program's: rect on the screen; flag: sent by a client (the manager)
        Shown,          // a window of the program's mapped (flag) or unmapped
        State,          // WM_STATE: flag normal or iconic
        Extents,        // _NET_FRAME_EXTENTS: values left, right, top, bottom; none: taken away
        NetState,       // _NET_WM_STATE: flag lists ABOVE
        Supported,      // values: the atoms of the table the running manager lists (X11Atom)
        Turn,           // another manager's turn began (flag: one runs; other: the manager selection's owner)
        Leaving,        // the manager gives the desktop up to another
        Named,          // text: the name of the manager whose turn it is
        Asked,          // the program asked for the client's rectangle rect
    };
    Kind kind = TopCreated;
    XId window = 0, other = 0, frame = 0;
    QRect rect;
    int border = 0;
    bool flag = false, mapped = false;
    std::uint32_t sequence = 0;
    std::vector<std::uint32_t> values;
    std::string text;
};

// One line of text for the fact, as the fact logs and the recorded fixtures
// hold it ("SEQUENCE KIND 0xWINDOW key=value ...").
std::string factText(const DesktopFact& fact);
const char* nameOf(DesktopFact::Kind kind);

// A child of the root: a manager's frame, or a window standing on the root.
struct TopLevel {
    XId window = 0;
    QRect outer;  // with its border
    int border = 0;
    bool mapped = false, overrideRedirect = false;
};

class DesktopRecord {
public:
    // What a fact changed, for the program's rules.
    struct Change {
        enum What {
            TakenUp,        // the manager has taken the window up (its frame known)
            LetGo,          // the window is on the root again, no manager's
            FrameChanged,   // the frame round a taken-up window is another
            Answered,       // the manager answered the program's ask, wherever it put the window
            SomebodyElses,  // a move of somebody else's (the navigator's)
            Stacking,       // the stacking of the root's children changed
            RaiseAnswered,  // the manager turned to the raise asked, granted or not
            Turn,           // another manager's turn began, or none runs
            Leaving,        // the manager gives the desktop up
            Named,          // the manager whose turn it is named itself
        } what;
        XId window = 0;
    };
    std::vector<Change> take(const DesktopFact& fact);
    static const char* nameOf(Change::What what);

    // The program's top-level windows: a record from when the program shows one.
    PlacedWindow& add(XId client, bool frameless);
    void forget(XId client) { m_windows.erase(client); }
    PlacedWindow* window(XId client);
    const std::map<XId, PlacedWindow>& windows() const { return m_windows; }

    bool managerRuns() const { return m_runs; }
    bool managerLeaving() const { return m_leaving; }
    const std::string& managerName() const { return m_name; }
    bool lists(X11Atom hint) const { return m_supported.test(static_cast<std::size_t>(hint)); }
    // Where the manager lists frame extents a frame is known once told; else it
    // is read from the tree. One that owns the selection but lists nothing yet
    // is still setting itself up: it may list them.
    bool extentsListed() const { return lists(X11Atom::FrameExtents) || (m_ownsSelection && m_supported.none()); }

    // The root's children, bottom to top, and how often that changed.
    const std::vector<TopLevel>& stacking() const { return m_stacking; }
    std::uint64_t restacks() const { return m_restacks; }
    const TopLevel* topLevel(XId window) const;
    // Where in the stacking the top-level lies; the stacking's size when it is not there.
    std::size_t stackedAt(XId window) const;

private:
    TopLevel* top(XId window);
    void topConfigured(const DesktopFact& fact, std::vector<Change>& changes);
    void takeUpEnds(PlacedWindow& window, std::vector<Change>& changes);

    bool m_runs = false, m_leaving = false, m_ownsSelection = false;
    std::string m_name;
    std::bitset<static_cast<std::size_t>(X11Atom::Count)> m_supported;
    std::vector<TopLevel> m_stacking;
    std::uint64_t m_restacks = 0;
    std::map<XId, PlacedWindow> m_windows;
};

} // namespace zelvo::platform
