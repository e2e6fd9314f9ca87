#pragma once
// What the X server's window tree tells of the window manager, whatever the
// manager says of itself: whether one runs (it holds the redirection of the
// root's children: the X server lets only one client hold it, and a manager
// must), and the frame it put round a window (it reparents the window into a
// window of its own, a child of the root, whose outer edges are the frame's).
// Not every manager owns the manager selection or names itself (twm, fluxbox,
// spectrwm), and not every one that frames a window tells the frame in
// _NET_FRAME_EXTENTS (i3 before 4.23, twm, spectrwm).
#include <QMargins>
#include <QRect>

#include <xcb/xcb.h>

#include <map>
#include <optional>

namespace zelvo::platform {

// Whether a client of the X server holds the redirection of the root's children.
bool x11RootRedirected(xcb_connection_t* connection, xcb_window_t root);
// The owner of the manager selection (WM_S<screen>); none when nobody holds it.
xcb_window_t x11SelectionOwner(xcb_connection_t* connection, xcb_atom_t selection);
// Has the X server tell when the window is destroyed; false when it is gone already.
bool x11WatchForItsEnd(xcb_connection_t* connection, xcb_window_t window);
// Whether the manager that runs frames windows without telling the frame
// (_NET_FRAME_EXTENTS not among its hints). One that owns the selection but
// lists no hints at all is still setting itself up: it may yet tell them.
bool x11ManagerTellsNoFrames(xcb_connection_t* connection, xcb_window_t root, bool ownsSelection);

// How far the frame's outer rectangle reaches beyond the client's on each
// side; nothing on a side where it does not (a frame never reaches into it).
QMargins frameAround(const QRect& frameOuter, const QRect& client);

struct X11TreeFrame {
    xcb_window_t window = XCB_WINDOW_NONE;  // the root's child that holds the client
    QMargins margins;
};
// The frame the client stands in, read from the tree now; none when the
// client stands on the root itself or is gone.
std::optional<X11TreeFrame> x11FrameFromTree(xcb_connection_t* connection, xcb_window_t client);

// The frames of the program's windows as read from the tree, each frame's own
// changes (its ConfigureNotify) being told the program from the first reading.
class X11FrameTree {
public:
    // Reads the client's frame; its margins when they are not those read last
    // (or it stands in another frame now), none when nothing is new.
    std::optional<QMargins> read(xcb_connection_t* connection, xcb_window_t client);
    // The client whose frame the window is; none when it is no frame read.
    xcb_window_t clientOf(xcb_window_t frame) const;
    void forget(xcb_window_t client) { m_frames.erase(client); }
    void forgetAll() { m_frames.clear(); }

private:
    std::map<xcb_window_t, X11TreeFrame> m_frames;  // by client
};

} // namespace zelvo::platform
