#pragma once
// The X desktop the program shows on: which window manager runs, what it does
// with the program's top-level windows as the window system tells it (takes a
// window up into a frame, tells the frame, answers the program's asks, lets
// the window go, gives the desktop to another manager), and the few requests
// the program makes of the manager itself. Window managers differ in how they
// treat the program's owned windows (what a window type gets as frame and
// functions, what minimising a transient window does), and a window can be
// given its type only when it is mapped.
#include "platform/X11ManagerTree.h"

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QRect>
#include <QWindow>

#include <cstdint>
#include <optional>
#include <string>

class QWidget;

namespace zelvo::platform {

// The name the running window manager gives itself: the _NET_WM_NAME of the
// window named by the root's _NET_SUPPORTING_WM_CHECK ("Openbox", "Mutter",
// "KWin", ...). Empty when the program does not show on X, when no window
// manager runs, or when the check window is a stale one (it does not name itself).
std::string x11WindowManagerName();

// Puts the top-level window, shown or about to be, above the other windows
// without activating it: it is kept above them through the window manager
// (_NET_WM_STATE_ABOVE), and its user time is 0, no input of the navigator's
// standing behind it. A raise the window asks for itself is no way to do it: a
// manager may answer it by activating the window (xfwm4 does), and the keys
// the navigator types elsewhere then go to it. Called before the window is
// mapped, the window is above from its first showing: a manager reads the
// state of a window it maps; called while it shows, the manager is asked
// again, whatever it made of the state since. The widget says it stays on top
// as its native window does, so the windows the program opens above it can
// see it. Without a window manager the window is raised.
void keepAboveWithoutActivating(QWidget& window);
// Asks the manager that now holds the shown window to keep it above the
// others (a manager that takes the desktop over need not keep what the one
// before kept); a manager that does not offer that is asked to restack it
// above the windows it lies among.
void askToKeepAbove(WId window);
// Asks the manager that holds the shown, maximised top-level window to take it
// out of maximised, to put its client at the rectangle and to maximise it
// again, which it does in turn: out of maximised, it gives that place back.
// (A manager that takes a maximised window up gives back what it finds.)
void askToRestoreTo(WId window, const QRect& client);

// What the window system tells of the program's top-level windows and of the
// desktop's window manager, in the order it tells it, before Qt takes it in.
class WindowSystemEvents {
public:
    virtual ~WindowSystemEvents() = default;
    // A manager put the window into a frame of its own, or back on the root
    // (it gave the desktop up or ended, or the window was withdrawn).
    virtual void reparented(WId window, bool intoFrame) = 0;
    // A manager wrote the window's WM_STATE: it manages the window (normal or
    // iconic), or no longer does (withdrawn, or the property deleted).
    virtual void managerState(WId window, bool managed) = 0;
    // The manager told the frame it drew round the window (_NET_FRAME_EXTENTS,
    // the part of the frame that shows); none: it took the extents away.
    virtual void frameTold(WId window, std::optional<QMargins> frame) = 0;
    // The window system reported where the window's client stands on the
    // screen (ConfigureNotify), after it had handled the program's requests up
    // to the sequence number; sent: by the manager. (Qt tells the widget of a
    // report only where it differs from what it was last told: not of the
    // answer to an ask, which Qt took as the widget's place when it asked.)
    virtual void configured(WId window, const QRect& client, std::uint32_t sequence, bool sent) = 0;
    // Another manager's turn began: it owns the screen's manager selection
    // (WM_S<screen>) and the one before has gone, or none holds it any more
    // (its owner ended or gave it up). What the window system tells from
    // then on is the new manager's doing.
    virtual void managerChanged(bool runs) = 0;
    // The manager that holds the desktop gives it up to another, which has
    // taken the selection: until the new one's turn begins, what the one
    // leaving does to the windows (it may restore the main window to its
    // normal size for a moment) is its leave-taking.
    virtual void managerLeaving() = 0;
    // The manager whose turn it is named itself (its check window).
    virtual void managerNamed(const std::string& name) = 0;
};

// Tells the program's rules for its windows what the window system says, for
// the whole life of the object; without X it tells nothing.
class WindowSystemWatch : public QAbstractNativeEventFilter {
public:
    explicit WindowSystemWatch(WindowSystemEvents& listener);
    ~WindowSystemWatch() override;
    WindowSystemWatch(const WindowSystemWatch&) = delete;
    WindowSystemWatch& operator=(const WindowSystemWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether a window manager holds the desktop now.
    bool managerRuns() const { return m_managerRuns; }
    // The sequence number the window system's reports carry once it has
    // handled every request the program made so far; 0 without X.
    std::uint32_t requestsMadeSoFar() const;

private:
    void tellManagerName();
    void beginTurn(bool managerRuns);
    // Where no manager owns the selection, one that takes up a window of the
    // program's (or lets it go to the root) tells whether it runs.
    void managerSeen(bool takesUp);
    // The frame read from the window tree, where the manager tells none.
    void readFrame(std::uint32_t window);

    WindowSystemEvents& m_listener;
    bool m_managerRuns = false;
    // The selection's owner, and the owner before while it leaves.
    std::uint32_t m_owner = 0, m_leaving = 0;
    // The check window told last, and whether the manager whose turn it is has named itself.
    std::uint32_t m_toldCheck = 0;
    bool m_namedThisTurn = false;
    std::uint8_t m_xfixesEvents = 0;  // where the XFixes extension's events begin; 0: none
    X11FrameTree m_frames;
};

} // namespace zelvo::platform
