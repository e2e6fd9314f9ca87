#include "platform/X11WindowManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace zelvo::platform {

namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.data()),
                              nullptr),
        std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

PropertyReply property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    return PropertyReply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 256), nullptr),
        std::free);
}

// The window a window property of the window names; none when it has none.
xcb_window_t windowNamedBy(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name) {
    const PropertyReply reply = property(connection, window, name, XCB_ATOM_WINDOW);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

xcb_connection_t* programConnection() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Writes the window's user time where the window keeps it: on the window its
// _NET_WM_USER_TIME_WINDOW names, else on the window itself.
void setUserTime(xcb_connection_t* connection, xcb_window_t window, std::uint32_t time) {
    const xcb_atom_t userTime = atomNamed(connection, "_NET_WM_USER_TIME");
    const xcb_atom_t userTimeWindow = atomNamed(connection, "_NET_WM_USER_TIME_WINDOW");
    if (userTime == XCB_ATOM_NONE) return;
    xcb_window_t holder = window;
    if (userTimeWindow != XCB_ATOM_NONE)
        if (const xcb_window_t named = windowNamedBy(connection, window, userTimeWindow); named != XCB_WINDOW_NONE)
            holder = named;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, holder, userTime, XCB_ATOM_CARDINAL, 32, 1, &time);
    xcb_flush(connection);
}

} // namespace

void keepAboveWithoutActivating(QWidget& window) {
    xcb_connection_t* connection = programConnection();
    if (!connection || x11WindowManagerName().empty()) {
        if (window.isVisible()) window.raise();
        return;
    }
    QWindow* handle = window.windowHandle();
    if (handle && handle->handle()) setUserTime(connection, static_cast<xcb_window_t>(window.winId()), 0);
    // Set on the widget and its native window as they stand: through the
    // widget's own setter the window would be withdrawn and mapped anew. A
    // native window made later takes the widget's flags; Qt tells the manager
    // of the state when the window is mapped, and of a change while it is.
    if (!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        window.overrideWindowFlags(window.windowFlags() | Qt::WindowStaysOnTopHint);
    if (handle && !handle->flags().testFlag(Qt::WindowStaysOnTopHint))
        handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
}

std::optional<QMargins> x11FrameExtents(const QWindow& window) {
    xcb_connection_t* connection = programConnection();
    if (!connection || !window.handle()) return std::nullopt;
    const auto client = static_cast<xcb_window_t>(window.winId());
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, client), nullptr), std::free);
    // A client on the root has no frame, whatever extents a manager left on it.
    if (!tree || tree->parent == tree->root) return std::nullopt;
    const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    if (extents == XCB_ATOM_NONE) return std::nullopt;
    const PropertyReply reply = property(connection, client, extents, XCB_ATOM_CARDINAL);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) return std::nullopt;
    const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom
    return QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]), static_cast<int>(sides[1]),
                    static_cast<int>(sides[3]));
}

std::string x11WindowManagerName() {
    xcb_connection_t* connection = programConnection();
    if (!connection) return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t check = atomNamed(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = atomNamed(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atomNamed(connection, "UTF8_STRING");
    if (!screen || check == XCB_ATOM_NONE || name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return {};
    const xcb_window_t manager = windowNamedBy(connection, screen->root, check);
    // A manager that has ended can leave its property on the root; the check
    // window of a running one names itself.
    if (manager == XCB_WINDOW_NONE || windowNamedBy(connection, manager, check) != manager) return {};
    const PropertyReply reply = property(connection, manager, name, utf8);
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

FrameExtentsWatch::FrameExtentsWatch(std::function<void(WId)> framed, QObject* parent)
    : QObject(parent), m_framed(std::move(framed)) {
    xcb_connection_t* connection = programConnection();
    if (!connection) return;
    m_frameExtents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    if (m_frameExtents != XCB_ATOM_NONE) QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameExtentsWatch::~FrameExtentsWatch() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool FrameExtentsWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->atom != m_frameExtents) return false;
    // Qt takes the new extents in after this filter: the call waits for that.
    const WId window = change->window;
    QMetaObject::invokeMethod(this, [this, window] { m_framed(window); }, Qt::QueuedConnection);
    return false;
}

WindowManagerChangeWatch::WindowManagerChangeWatch(std::function<void()> changed, std::function<void(WId)> tookUp,
                                                   std::function<void(WId)> letGo, QObject* parent)
    : QObject(parent), m_changed(std::move(changed)), m_tookUp(std::move(tookUp)), m_letGo(std::move(letGo)) {
    xcb_connection_t* connection = programConnection();
    if (!connection) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return;
    m_root = screen->root;
    m_check = atomNamed(connection, "_NET_SUPPORTING_WM_CHECK");
    m_wmState = atomNamed(connection, "WM_STATE");
    if (m_check == XCB_ATOM_NONE) return;
    m_manager = windowNamedBy(connection, m_root, m_check);
    // Qt listens to the root's properties; this makes sure of it (the
    // connection's mask on the root is one, and only grows here).
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, m_root), nullptr), std::free);
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowManagerChangeWatch::~WindowManagerChangeWatch() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool WindowManagerChangeWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || m_check == XCB_ATOM_NONE) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) == XCB_REPARENT_NOTIFY) {
        const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(message);
        if (reparent->parent == m_root && reparent->event == reparent->window) m_letGo(reparent->window);
        return false;
    }
    if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->atom == m_wmState && change->window != m_root && change->state == XCB_PROPERTY_NEW_VALUE) {
        const WId window = change->window;
        QMetaObject::invokeMethod(this, [this, window] { m_tookUp(window); }, Qt::QueuedConnection);
        return false;
    }
    if (change->atom != m_check || change->window != m_root) return false;
    // A manager may write its check window anew while it runs: no change.
    xcb_connection_t* connection = programConnection();
    const xcb_window_t manager = connection ? windowNamedBy(connection, m_root, m_check) : xcb_window_t(XCB_WINDOW_NONE);
    if (manager == m_manager) return false;
    m_manager = manager;
    QMetaObject::invokeMethod(this, [this] { m_changed(); }, Qt::QueuedConnection);
    return false;
}

} // namespace zelvo::platform
