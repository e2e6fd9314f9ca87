#pragma once
// The program on its X desktop: one reader, on a connection of its own, reads
// what the X server tells of the root's children (the root's
// SubstructureNotify: created, configured, restacked, mapped, reparented,
// destroyed), of the program's own top-level windows (their ConfigureNotify
// and the properties a manager writes: WM_STATE, _NET_FRAME_EXTENTS,
// _NET_WM_STATE) and of the manager itself (who holds the manager selection,
// and when the root's _NET_SUPPORTED or check window change), and moves the
// desktop's record with it; and the few requests the program makes of the
// manager, on that connection, each one that the record follows by its
// sequence number. (Qt's own connection drops a ConfigureNotify that another
// one follows in its queue: the root's children's all but the last.)
#include "platform/X11Desktop.h"

#include <QObject>
#include <QWindow>

#include <memory>
#include <ostream>
#include <string>

class QWidget;

namespace zelvo::platform {

class DesktopListener {
public:
    virtual ~DesktopListener() = default;
    virtual void desktopChanged(const DesktopRecord::Change& change) = 0;
};

class DesktopWatch : public QObject {
public:
    // The application's, made on first use on a connection of its own to the
    // X server the program shows on, reading its events as they come; null
    // without a GUI application. Off X it holds the record only, moved by the
    // facts it is handed. Where $ZELVO_X11_FACTS names a file, each fact it
    // takes is written there, with what the record made of it.
    static DesktopWatch* instance();
    // One reading the screen through that connection, handed its events by
    // whoever made it (handle); the facts written to the log.
    DesktopWatch(QObject* parent, const X11Screen& x, std::ostream* log = nullptr);
    ~DesktopWatch() override;

    DesktopRecord& record() { return m_record; }
    // The record of a window of the program's from now on: the X server tells
    // of it from before it is mapped.
    PlacedWindow& follow(XId client, bool frameless);
    bool onX() const { return m_x.connection != nullptr; }
    xcb_connection_t* connection() const { return m_x.connection; }
    void listen(DesktopListener& listener) { m_listeners.push_back(&listener); }
    void stopListening(DesktopListener& listener) { std::erase(m_listeners, &listener); }
    // Moves the record by what the X server told, and tells the listeners.
    void take(const DesktopFact& fact);

    // The program's requests. Asks the manager to put the shown client there
    // (off X, the ask is recorded for whoever plays the manager).
    void askPlace(XId client, const QRect& rect);
    // Asks to restack the shown client above the sibling (none: above all it
    // lies among), as the manager lets a client ask; the request's sequence.
    std::uint32_t askRestack(XId client, XId sibling);
    // Asks the manager to add the states to the window's _NET_WM_STATE, or to take them away.
    void askState(XId client, bool add, X11Atom state, X11Atom other = X11Atom::Count);
    void askToRestoreTo(XId client, const QRect& rect);
    // The window's user time, on the window its _NET_WM_USER_TIME_WINDOW names.
    void setUserTime(XId client, std::uint32_t time);
    // The urgency hint of the window's WM_HINTS (ICCCM 4.1.2.4).
    void setUrgent(XId client);
    // Tells on the window (_ZELVO_PLACE: x, y, width, height, asking) where the
    // program wants its client, and whether it still awaits the manager's
    // answer; none: the program holds no place of it. Whoever watches the
    // program's windows (its tests) knows by it when they stand where it put them.
    void tellThePlace(XId client, const std::optional<QRect>& place, bool asking);

    // Reads every event the connection has had so far: what Qt's connection
    // tells (the main window's new size as a manager leaves) may overtake
    // what came before it on this one (the manager's leaving).
    void catchUp() { read(); }
    // Reads what one event of the connection tells.
    void handle(const xcb_generic_event_t* event);
    // Reads, once the program is idle, the events its round trips on the
    // connection brought (the connection's socket tells nothing of them).
    void readLater();

private:
    // Reads every event come so far, and those its own round trips brought.
    void read();
    void readNow(XId client);
    void beginTurn(bool runs, std::uint32_t sequence);
    // Where no manager owns the selection, one that takes a window of the
    // program's up (or lets it go to the root) tells whether it runs.
    void managerSeen(bool takesUp, std::uint32_t sequence);
    void readSupported();
    void tellName();
    // Where the client stands on the screen, from its place in its parent.
    QRect onScreen(const PlacedWindow& window, XId parent, const QRect& inParent);
    // The root's child that holds the window.
    XId topLevelOf(XId window);

    DesktopRecord m_record;
    X11Screen m_x;
    std::unique_ptr<std::ostream> m_ownLog;
    std::shared_ptr<xcb_connection_t> m_ownConnection;
    bool m_readPosted = false;
    std::ostream* m_log = nullptr;
    std::vector<DesktopListener*> m_listeners;
    // The selection's owner, the one before while it leaves, and the check
    // window named last this turn.
    XId m_owner = 0, m_leaving = 0, m_check = 0;
    bool m_namedThisTurn = false;
    std::uint8_t m_xfixesEvents = 0;  // where the XFixes extension's events begin; 0: none
    std::uint32_t m_requestsOffX = 0;
};

// The X server's window of the top-level widget: its native window's, which
// Qt may make anew (the widget's own id is not told of that); made when there
// is none yet. Its widget among the shown top-level ones; null: none.
XId x11WindowOf(QWidget& window);
QWidget* x11ShownWidget(XId window);

// The name the running window manager gives itself: the _NET_WM_NAME of the
// window named by the root's _NET_SUPPORTING_WM_CHECK ("Openbox", "Mutter",
// "KWin", ...). Empty off X, when no window manager runs, or when it names
// itself nowhere.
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

} // namespace zelvo::platform
