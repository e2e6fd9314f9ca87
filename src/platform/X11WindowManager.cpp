#include "platform/X11WindowManager.h"

#include "platform/X11InSight.h"
#include "platform/X11Stacking.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvo::platform {

namespace {

using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

xcb_connection_t* programConnection() { return x11ShownConnection(); }

// The atoms the program speaks of to the window manager, interned once for
// the connection, all in one round trip.
struct Atoms {
    enum Name {
        WmState, FrameExtents, SupportingWmCheck, WmName, Utf8String, ManagerSelection, NetWmState,
        NetWmStateAbove, MaximisedVertically, MaximisedHorizontally, UserTime, UserTimeWindow, Count
    };
    std::array<xcb_atom_t, Count> atom{};
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t operator[](Name name) const { return atom[name]; }
};

const Atoms* atoms() {
    static const std::optional<Atoms> known = []() -> std::optional<Atoms> {
        xcb_connection_t* connection = programConnection();
        if (!connection) return std::nullopt;
        // The screen the program shows on; its manager holds WM_S<screen>.
        const xcb_window_t root = x11ProgramRoot(connection);
        if (root == XCB_WINDOW_NONE) return std::nullopt;
        const std::string selection = "WM_S" + std::to_string(x11ProgramScreen());
        const std::array<std::string_view, Atoms::Count> names = {
            "WM_STATE",      "_NET_FRAME_EXTENTS", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME",
            "UTF8_STRING",   selection,            "_NET_WM_STATE",            "_NET_WM_STATE_ABOVE",
            "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_USER_TIME",
            "_NET_WM_USER_TIME_WINDOW"};
        std::array<xcb_intern_atom_cookie_t, Atoms::Count> cookies{};
        for (std::size_t i = 0; i < names.size(); ++i)
            cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(names[i].size()), names[i].data());
        Atoms result;
        result.root = root;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
                xcb_intern_atom_reply(connection, cookies[i], nullptr), std::free);
            result.atom[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        return result;
    }();
    return known ? &*known : nullptr;
}

PropertyReply property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    return PropertyReply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 256), nullptr),
        std::free);
}

// The 32-bit values of a window's property; empty when it has none.
std::vector<std::uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                     xcb_atom_t type) {
    const PropertyReply reply = property(connection, window, name, type);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<std::uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// The window a window property of the window names; none when it has none.
xcb_window_t windowNamedBy(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name) {
    const std::vector<std::uint32_t> named = cardinals(connection, window, name, XCB_ATOM_WINDOW);
    return named.empty() ? xcb_window_t(XCB_WINDOW_NONE) : named.front();
}

// The running manager's check window, when it names itself (a manager that
// has ended can leave its property on the root).
xcb_window_t managerCheckWindow(xcb_connection_t* connection, const Atoms& atom) {
    const xcb_window_t check = windowNamedBy(connection, atom.root, atom[Atoms::SupportingWmCheck]);
    if (check == XCB_WINDOW_NONE || windowNamedBy(connection, check, atom[Atoms::SupportingWmCheck]) != check)
        return XCB_WINDOW_NONE;
    return check;
}

std::string nameOf(xcb_connection_t* connection, const Atoms& atom, xcb_window_t check) {
    if (check == XCB_WINDOW_NONE) return {};
    const PropertyReply reply = property(connection, check, atom[Atoms::WmName], atom[Atoms::Utf8String]);
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Writes the window's user time where the window keeps it: on the window its
// _NET_WM_USER_TIME_WINDOW names, else on the window itself.
void setUserTime(xcb_connection_t* connection, const Atoms& atom, xcb_window_t window, std::uint32_t time) {
    xcb_window_t holder = window;
    if (const xcb_window_t named = windowNamedBy(connection, window, atom[Atoms::UserTimeWindow]);
        named != XCB_WINDOW_NONE)
        holder = named;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, holder, atom[Atoms::UserTime], XCB_ATOM_CARDINAL, 32, 1,
                        &time);
    xcb_flush(connection);
}

// Asks the manager to add the states to the window's _NET_WM_STATE, or to take them away.
void askForState(xcb_connection_t* connection, const Atoms& atom, xcb_window_t window, bool add, xcb_atom_t state,
                 xcb_atom_t other = XCB_ATOM_NONE) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom[Atoms::NetWmState];
    message.data.data32[0] = add ? 1 : 0;
    message.data.data32[1] = state;
    message.data.data32[2] = other;
    message.data.data32[3] = 1;  // from an application
    xcb_send_event(connection, 0, atom.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

} // namespace

void askToKeepAbove(WId window) {
    xcb_connection_t* connection = programConnection();
    const Atoms* atom = atoms();
    if (!connection || !atom) return;
    if (!managerOffersKeepAbove()) {
        askToRaise(window);
        return;
    }
    askForState(connection, *atom, static_cast<xcb_window_t>(window), true, (*atom)[Atoms::NetWmStateAbove]);
    xcb_flush(connection);
}

void askToRestoreTo(WId window, const QRect& client) {
    xcb_connection_t* connection = programConnection();
    const Atoms* atom = atoms();
    if (!connection || !atom) return;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t vertically = (*atom)[Atoms::MaximisedVertically];
    const xcb_atom_t horizontally = (*atom)[Atoms::MaximisedHorizontally];
    askForState(connection, *atom, id, false, vertically, horizontally);
    const std::uint32_t place[] = {static_cast<std::uint32_t>(client.x()), static_cast<std::uint32_t>(client.y()),
                                   static_cast<std::uint32_t>(client.width()),
                                   static_cast<std::uint32_t>(client.height())};
    xcb_configure_window(connection, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         place);
    askForState(connection, *atom, id, true, vertically, horizontally);
    xcb_flush(connection);
}

void keepAboveWithoutActivating(QWidget& window) {
    xcb_connection_t* connection = programConnection();
    const Atoms* atom = atoms();
    if (!connection || !atom || x11WindowManagerName().empty()) {
        if (window.isVisible()) window.raise();
        return;
    }
    QWindow* handle = window.windowHandle();
    const bool created = handle && handle->handle();
    if (created) setUserTime(connection, *atom, static_cast<xcb_window_t>(window.winId()), 0);
    // Set on the widget and its native window as they stand: through the
    // widget's own setter the window would be withdrawn and mapped anew. A
    // native window made later takes the widget's flags; Qt tells the manager
    // of the state when the window is mapped, and of a change while it is.
    const bool kept = handle && handle->flags().testFlag(Qt::WindowStaysOnTopHint);
    if (!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        window.overrideWindowFlags(window.windowFlags() | Qt::WindowStaysOnTopHint);
    if (handle && !kept) handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
    // Kept already: the manager is asked again, whatever it made of it since.
    if (kept && created && handle->isVisible()) askToKeepAbove(window.winId());
}

std::string x11WindowManagerName() {
    xcb_connection_t* connection = programConnection();
    const Atoms* atom = atoms();
    if (!connection || !atom) return {};
    return nameOf(connection, *atom, managerCheckWindow(connection, *atom));
}

WindowSystemWatch::WindowSystemWatch(WindowSystemEvents& listener) : m_listener(listener) {
    xcb_connection_t* connection = programConnection();
    const Atoms* atom = atoms();
    if (!connection || !atom) return;
    m_owner = x11SelectionOwner(connection, (*atom)[Atoms::ManagerSelection]);
    if (!x11WatchForItsEnd(connection, m_owner)) m_owner = XCB_WINDOW_NONE;
    m_managerRuns = m_owner != XCB_WINDOW_NONE || x11RootRedirected(connection, atom->root);
    m_toldCheck = managerCheckWindow(connection, *atom);
    m_namedThisTurn = m_toldCheck != XCB_WINDOW_NONE;
    // Qt listens to the root's properties; this makes sure of it (the
    // connection's mask on the root is one, and only grows here).
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, atom->root), nullptr),
        std::free);
    if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, atom->root, XCB_CW_EVENT_MASK, &mask);
    }
    // The X server tells who owns the manager selection: a manager that takes
    // the desktop owns it (not every manager announces itself to the program's
    // mask: openbox does not), and one that ends, killed or not, leaves it.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        m_xfixesEvents = xfixes->first_event;
        const std::unique_ptr<xcb_xfixes_query_version_reply_t, decltype(&std::free)> version(
            xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 1, 0), nullptr),
            std::free);
        xcb_xfixes_select_selection_input(connection, atom->root, (*atom)[Atoms::ManagerSelection],
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    }
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowSystemWatch::~WindowSystemWatch() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

std::uint32_t WindowSystemWatch::requestsMadeSoFar() const {
    xcb_connection_t* connection = programConnection();
    // The request before the one sent to learn the number: a request the
    // program made (a move) and the manager's answer to it come before
    // this one is handled.
    return connection ? xcb_no_operation(connection).sequence - 1 : 0;
}

void WindowSystemWatch::tellManagerName() {
    xcb_connection_t* connection = programConnection();
    const xcb_window_t check = managerCheckWindow(connection, *atoms());
    // None names itself while one gives the desktop up to the next; a manager
    // may write its check window anew while it runs. One that comes names
    // itself before or after it has taken the selection (mutter before, while
    // the manager it replaces still runs): a name is the manager's whose turn
    // it is, the first since its turn began.
    if (check == XCB_WINDOW_NONE || check == m_toldCheck || m_namedThisTurn) return;
    m_toldCheck = check;
    m_namedThisTurn = true;
    if (const std::string name = nameOf(connection, *atoms(), check); !name.empty()) m_listener.managerNamed(name);
}

void WindowSystemWatch::beginTurn(bool managerRuns) {
    m_managerRuns = managerRuns;
    m_frames.forgetAll();
    m_namedThisTurn = false;
    m_listener.managerChanged(managerRuns);
    tellManagerName();
}

void WindowSystemWatch::managerSeen(bool takesUp) {
    xcb_connection_t* connection = programConnection();
    const Atoms& atom = *atoms();
    // A manager that owns the selection has its turns told by it.
    if (m_owner != XCB_WINDOW_NONE || takesUp == m_managerRuns || x11SelectionOwner(connection, atom[Atoms::ManagerSelection]) != XCB_WINDOW_NONE)
        return;
    // A window withdrawn goes back to the root while its manager runs on.
    if (x11RootRedirected(connection, atom.root) == takesUp) beginTurn(takesUp);
}

void WindowSystemWatch::readFrame(std::uint32_t window) {
    xcb_connection_t* connection = programConnection();
    const Atoms& atom = *atoms();
    if (!m_managerRuns || m_leaving != XCB_WINDOW_NONE) return;
    if (!x11ManagerTellsNoFrames(connection, atom.root, m_owner != XCB_WINDOW_NONE)) return;
    if (const std::optional<QMargins> frame = m_frames.read(connection, window)) m_listener.frameTold(window, frame);
}

bool WindowSystemWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const Atoms& atom = *atoms();
    xcb_connection_t* connection = programConnection();
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if (m_xfixesEvents && (event->response_type & ~0x80) == m_xfixesEvents + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* selection = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
        if (selection->selection != atom[Atoms::ManagerSelection] || selection->owner == m_owner) return false;
        const xcb_window_t before = std::exchange(m_owner, selection->owner);
        m_leaving = XCB_WINDOW_NONE;
        if (selection->subtype != XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER || m_owner == XCB_WINDOW_NONE) {
            // The manager ended, or gave the desktop up to nobody.
            m_owner = XCB_WINDOW_NONE;
            beginTurn(false);
        } else if (!x11WatchForItsEnd(connection, m_owner)) {
            m_owner = XCB_WINDOW_NONE;
            beginTurn(false);
        } else if (before != XCB_WINDOW_NONE) {
            // The manager before leaves the desktop: the windows it lets go
            // and what it writes as it goes are its own. Its turn is over
            // once its window is destroyed (what the new one waits for too).
            m_leaving = before;
            m_listener.managerLeaving();
        } else {
            beginTurn(true);
        }
        return false;
    }
    switch (event->response_type & ~0x80) {
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (const xcb_window_t framed = m_frames.clientOf(destroyed->window)) m_frames.forget(framed);
        if (destroyed->window != m_leaving || m_leaving == XCB_WINDOW_NONE) break;
        m_leaving = XCB_WINDOW_NONE;
        beginTurn(true);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = static_cast<const xcb_configure_notify_event_t*>(message);
        if (configure->event != configure->window) break;
        if (const xcb_window_t framed = m_frames.clientOf(configure->window)) {
            readFrame(framed);
            break;
        }
        QRect client(configure->x, configure->y, configure->width, configure->height);
        // A manager's own report (sent) is on the screen; the window system's
        // is in the parent, which is the manager's frame of a framed window.
        if (!(event->response_type & 0x80)) {
            const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> onScreen(
                xcb_translate_coordinates_reply(
                    connection, xcb_translate_coordinates(connection, configure->window, atom.root, 0, 0), nullptr),
                std::free);
            if (!onScreen) break;
            client.moveTopLeft(QPoint(onScreen->dst_x, onScreen->dst_y));
        }
        m_listener.configured(configure->window, client, event->full_sequence, (event->response_type & 0x80) != 0);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(message);
        if (reparent->event != reparent->window || m_frames.clientOf(reparent->window)) break;
        const bool intoFrame = reparent->parent != atom.root;
        managerSeen(intoFrame);
        m_listener.reparented(reparent->window, intoFrame);
        if (intoFrame)
            readFrame(reparent->window);
        else
            m_frames.forget(reparent->window);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        const bool deleted = change->state == XCB_PROPERTY_DELETE;
        if (change->window == atom.root) {
            if (change->atom == atom[Atoms::SupportingWmCheck]) tellManagerName();
        } else if (change->atom == atom[Atoms::WmState]) {
            const std::vector<std::uint32_t> state =
                deleted ? std::vector<std::uint32_t>() : cardinals(connection, change->window, atom[Atoms::WmState],
                                                                   atom[Atoms::WmState]);
            // Normal or iconic; withdrawn (0) is no manager's.
            const bool managed = !state.empty() && (state[0] == 1 || state[0] == 3);
            if (managed) {
                managerSeen(true);
                readFrame(change->window);
            }
            m_listener.managerState(change->window, managed);
        } else if (change->atom == atom[Atoms::FrameExtents]) {
            const std::vector<std::uint32_t> sides =
                deleted ? std::vector<std::uint32_t>()
                        : cardinals(connection, change->window, atom[Atoms::FrameExtents], XCB_ATOM_CARDINAL);
            // left, right, top, bottom
            m_listener.frameTold(change->window,
                                 sides.size() < 4 ? std::nullopt
                                                  : std::optional<QMargins>(QMargins(
                                                        static_cast<int>(sides[0]), static_cast<int>(sides[2]),
                                                        static_cast<int>(sides[1]), static_cast<int>(sides[3]))));
        }
        break;
    }
    default: break;
    }
    return false;
}

} // namespace zelvo::platform
