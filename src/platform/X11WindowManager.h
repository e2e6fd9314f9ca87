#pragma once
// Which window manager runs the X desktop the program shows on. Window managers
// differ in how they treat the program's owned windows (what a window type gets
// as frame and functions, what minimising a transient window does), and a
// window can be given its type only when it is mapped.
#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace zelvo::platform {

// The name the running window manager gives itself: the _NET_WM_NAME of the
// window named by the root's _NET_SUPPORTING_WM_CHECK ("Openbox", "Mutter",
// "KWin", ...). Empty when the program does not show on X, when no window
// manager runs, or when the check window is a stale one (it does not name itself).
std::string x11WindowManagerName();

// The frame the window manager that holds the top-level window says it drew
// round it (_NET_FRAME_EXTENTS, the part of the frame that shows); none while
// no manager holds the window in a frame, or it has said nothing (without X,
// too).
std::optional<QMargins> x11FrameExtents(const QWindow& window);

// Puts the top-level window, shown or about to be, above the other windows
// without activating it: it is kept above them through the window manager
// (_NET_WM_STATE_ABOVE), and its user time is 0, no input of the navigator's
// standing behind it. A raise the window asks for itself is no way to do it: a
// manager may answer it by activating the window (xfwm4 does), and the keys
// the navigator types elsewhere then go to it. Called before the window is
// mapped, the window is above from its first showing: a manager reads the
// state of a window it maps. The widget says it stays on top as its native
// window does, so the windows the program opens above it can see it. Without
// a window manager the window is raised.
void keepAboveWithoutActivating(QWidget& window);

// Tells of each of the program's windows whose frame extents the window manager
// has set (_NET_FRAME_EXTENTS): the window's frame is known from then on, and
// no other event may say so (a manager that keeps the client where it stands
// while it frames it moves nothing). The call comes from the event loop once
// the program has taken the change in. Without X it never comes.
class FrameExtentsWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit FrameExtentsWatch(std::function<void(WId)> framed, QObject* parent = nullptr);
    ~FrameExtentsWatch() override;
    FrameExtentsWatch(const FrameExtentsWatch&) = delete;
    FrameExtentsWatch& operator=(const FrameExtentsWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void(WId)> m_framed;
    std::uint32_t m_frameExtents = 0;  // the atom; none without X
};

// Tells when another window manager takes the desktop (the root's
// _NET_SUPPORTING_WM_CHECK names another window: a manager that comes up after
// the program, or one restarted or replaced), each time a manager takes one of
// the program's windows up (it writes the window's WM_STATE, as every manager
// does when it manages a window), and each time a manager lets one go (it
// puts the window back on the root window: the manager gives the desktop up,
// or the window is withdrawn). The calls of the first two come from the event
// loop; that of the last comes at once, before the window system's report of
// where the window then stands is taken in. Without X they never come.
class WindowManagerChangeWatch : public QObject, public QAbstractNativeEventFilter {
public:
    WindowManagerChangeWatch(std::function<void()> changed, std::function<void(WId)> tookUp,
                             std::function<void(WId)> letGo, QObject* parent = nullptr);
    ~WindowManagerChangeWatch() override;
    WindowManagerChangeWatch(const WindowManagerChangeWatch&) = delete;
    WindowManagerChangeWatch& operator=(const WindowManagerChangeWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> m_changed;
    std::function<void(WId)> m_tookUp;
    std::function<void(WId)> m_letGo;
    std::uint32_t m_check = 0;  // the atoms; none without X
    std::uint32_t m_wmState = 0;
    std::uint32_t m_root = 0;
    std::uint32_t m_manager = 0;  // the check window named last
};

} // namespace zelvo::platform
