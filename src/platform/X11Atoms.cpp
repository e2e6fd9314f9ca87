/*
 * Finds the X connection, root window and atoms the program works with, and reads window
 * properties over that connection. x11Screen takes the connection from the Qt application and, on
 * the first call that finds one, builds the single screen record and atom table that later calls
 * share. x11Values fetches a property and widens its items to 32 bits; x11Text narrows the same
 * values back to characters.
 */
#include "platform/X11Atoms.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>

namespace zelvo::platform {

namespace {

// Indexed by X11Atom, so a name has to stand where its enumerator does: two swapped entries would
// still compile and intern each other's atoms.
constexpr std::array<const char*, static_cast<std::size_t>(X11Atom::Count)> Names = {
    "WM_STATE", "WM_S", "_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "UTF8_STRING",
    "_NET_FRAME_EXTENTS", "_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_USER_TIME", "_NET_WM_USER_TIME_WINDOW", "_NET_RESTACK_WINDOW",
    "_ZELVO_PLACE"};

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

X11Atoms::X11Atoms(xcb_connection_t* connection, int screen) {
    if (!connection) return;
    std::array<xcb_intern_atom_cookie_t, Names.size()> cookies{};
    for (std::size_t i = 0; i < Names.size(); ++i) {
        // The manager selection is one per screen: for screen 0 the name interned is WM_S0.
        const std::string name =
            static_cast<X11Atom>(i) == X11Atom::ManagerSelection ? Names[i] + std::to_string(screen) : Names[i];
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    }
    // Waiting starts once all requests are out; a wait in the loop above would cost a round trip
    // per atom. A failed reply leaves its atom none.
    for (std::size_t i = 0; i < Names.size(); ++i) {
        const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr), std::free);
        m_atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
}

// Writes name only when it returns true. None never matches, though slots whose interning failed
// hold it.
bool X11Atoms::known(xcb_atom_t atom, X11Atom& name) const {
    for (std::size_t i = 0; i < m_atoms.size(); ++i)
        if (atom != XCB_ATOM_NONE && m_atoms[i] == atom) {
            name = static_cast<X11Atom>(i);
            return true;
        }
    return false;
}

const char* X11Atoms::nameOf(X11Atom atom) { return Names[static_cast<std::size_t>(atom)]; }

const X11Screen& x11Screen() {
    static const X11Screen none;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // This result is not kept: a call made before the connection exists does not stop a later one
    // from building the real screen.
    if (!x11 || !x11->connection()) return none;
    static const X11Screen screen = [connection = x11->connection()] {
        char* host = nullptr;
        int display = 0, number = 0;
        if (!xcb_parse_display(nullptr, &host, &display, &number)) number = 0;
        std::free(host);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // Stops on the last screen, so the iterator stays valid: number 3 with two screens ends on
        // the second.
        for (int i = 0; i < number && screens.rem > 1; ++i) xcb_screen_next(&screens);
        static const X11Atoms table(connection, number);
        return X11Screen{connection, screens.data ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE), &table};
    }();
    return screen;
}

std::vector<std::uint32_t> x11Values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                     xcb_atom_t type) {
    if (!connection || name == XCB_ATOM_NONE) return {};
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 4096), nullptr),
        std::free);
    // A missing property comes back with format 0 and so reads as empty, like a failed request.
    if (!reply || (reply->format != 32 && reply->format != 8)) return {};
    const int length = xcb_get_property_value_length(reply.get());
    if (reply->format == 8) {
        const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
        return std::vector<std::uint32_t>(bytes, bytes + length);
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length counts bytes: 8 bytes are two values.
    return std::vector<std::uint32_t>(values, values + length / 4);
}

std::string x11Text(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const std::vector<std::uint32_t> bytes = x11Values(connection, window, name, type);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace zelvo::platform
