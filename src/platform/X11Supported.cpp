/*
 * Asks the X server, by blocking round trips with nothing cached, which hints the running manager
 * lists; a failed request or missing property becomes an empty list or no atom, so callers see it
 * as no support.
 */
#include "platform/X11Supported.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace zelvo::platform {

namespace {

using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

// Longest counts 32-bit values, not bytes; whatever lies beyond it is cut off without a sign.
std::vector<std::uint32_t> propertyValues(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                          xcb_atom_t type, std::uint32_t longest) {
    if (name == XCB_ATOM_NONE) return {};
    const Reply reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, longest), nullptr),
        std::free);
    // A property that is not set comes back with format 0, and a window that is gone gives no
    // reply; both end here.
    if (!reply || reply->format != 32) return {};
    const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes make 3 values. A property of another type than asked has
    // length 0, so the result is empty.
    return std::vector<std::uint32_t>(first, first + xcb_get_property_value_length(reply.get()) / 4);
}

} // namespace

xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name, bool onlyIfExists) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<xcb_atom_t> x11SupportedHints(xcb_connection_t* connection, xcb_window_t root) {
    if (!connection) return {};
    // Looked up without creating them: a hint no client ever named is one no manager lists.
    const xcb_atom_t check = x11Atom(connection, "_NET_SUPPORTING_WM_CHECK", true);
    const std::vector<std::uint32_t> named = propertyValues(connection, root, check, XCB_ATOM_WINDOW, 1);
    if (named.empty() || named.front() == XCB_WINDOW_NONE) return {};
    // The root may still name a window that was destroyed; reading from it then fails and yields
    // an empty list.
    const std::vector<std::uint32_t> itself = propertyValues(connection, named.front(), check, XCB_ATOM_WINDOW, 1);
    if (itself.empty() || itself.front() != named.front()) return {};
    return propertyValues(connection, root, x11Atom(connection, "_NET_SUPPORTED", true), XCB_ATOM_ATOM, 4096);
}

bool x11ManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t hint) {
    // An atom looked up with onlyIfExists can be none; this answers without the up to five round
    // trips below.
    if (hint == XCB_ATOM_NONE) return false;
    const std::vector<xcb_atom_t> hints = x11SupportedHints(connection, root);
    return std::find(hints.begin(), hints.end(), hint) != hints.end();
}

} // namespace zelvo::platform
