// A small window manager for the desktop tests that turns one ask down, as
// ICCCM 4.1.5 lets a manager do: the first move that the window named on its
// command line asks for after a pager moved another window is answered with a
// synthetic ConfigureNotify at the place the window stands. Otherwise it grants
// what clients and pagers ask, frames nothing (it tells empty frame extents),
// owns the manager selection and names itself "Declining". Once it has turned
// the ask down it says so on the root (_DECLINED_ASK), so a test can wait for
// that rather than for a while.
//
//     DecliningWindowManager NAME
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

// The connection and its screen are set once in main, before any helper runs, and the helpers use
// them unchecked. After takeTheScreen has claimed the root and adopted the windows already shown,
// everything happens in main's loop: one event is read, answered, freed and flushed before the
// next.
xcb_connection_t* g_connection = nullptr;
xcb_screen_t* g_screen = nullptr;

// Asks the server on every call and keeps nothing, so each use costs a round trip; main looks up
// the two message types it compares ahead of its loop. The 0 (only_if_exists) makes the server
// create a name it doesn't know yet. Without a reply the result is XCB_ATOM_NONE.
xcb_atom_t atom(std::string_view name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> reply(
        xcb_intern_atom_reply(g_connection,
                              xcb_intern_atom(g_connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
                              nullptr),
        std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Prefers _NET_WM_NAME and falls back to WM_NAME when that is missing or empty; a window that is
// gone gives an empty name. The 256 counts 32-bit units, so at most 1024 bytes of a name are read.
std::string windowName(xcb_window_t window) {
    const std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> reply(
        xcb_get_property_reply(g_connection,
                               xcb_get_property(g_connection, 0, window, atom("_NET_WM_NAME"),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                               nullptr),
        std::free);
    // A property that isn't set still brings a reply, only with length 0, so the length has to be
    // tested as well. The bytes carry no terminating null, hence the explicit length for the
    // string.
    if (reply && xcb_get_property_value_length(reply.get()) > 0)
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    const std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> plain(
        xcb_get_property_reply(
            g_connection, xcb_get_property(g_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
            nullptr),
        std::free);
    if (!plain) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(plain.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(plain.get())));
}

// Tells the client that it stands where it stands (ICCCM 4.1.5: a move not
// granted is answered so).
void answerUnmoved(xcb_window_t window) {
    // The geometry is relative to the parent. As nothing here reparents a window, a top-level one
    // stays a child of the root, and its x and y are already the root coordinates that a synthetic
    // notify must carry.
    const std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)> geometry(
        xcb_get_geometry_reply(g_connection, xcb_get_geometry(g_connection, window), nullptr), std::free);
    // The window may have been destroyed since it asked; then there is nobody to answer.
    if (!geometry) return;
    xcb_configure_notify_event_t notify{};
    notify.response_type = XCB_CONFIGURE_NOTIFY;
    notify.event = window;
    notify.window = window;
    notify.x = geometry->x;
    notify.y = geometry->y;
    notify.width = geometry->width;
    notify.height = geometry->height;
    notify.border_width = geometry->border_width;
    xcb_send_event(g_connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notify));
}

// Serves both new map requests and windows found at the start, for which the map at the end
// changes nothing. The properties go out before the map, so a client that sees itself mapped can
// already read its state and extents.
void manage(xcb_window_t window) {
    const std::uint32_t state[2] = {1, XCB_NONE};  // NormalState, no icon
    xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, window, atom("WM_STATE"), atom("WM_STATE"), 32, 2, state);
    const std::uint32_t extents[4] = {0, 0, 0, 0};
    xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32,
                        4, extents);
    xcb_map_window(g_connection, window);
}

// Takes the screen: the redirection, the manager selection and a check window
// that names the manager. False when another manager has it.
bool takeTheScreen() {
    const xcb_window_t root = g_screen->root;
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Only one client at a time may select the redirection on a root, so an error here means that
    // another manager runs. The checked request waits for the server's verdict, and nothing has
    // been created yet when it fails. Requests of this connection are not redirected, so its own
    // maps and configures take effect directly.
    std::unique_ptr<xcb_generic_error_t, void (*)(void*)> error(
        xcb_request_check(g_connection,
                          xcb_change_window_attributes_checked(g_connection, root, XCB_CW_EVENT_MASK, &events)),
        std::free);
    if (error) return false;
    // Never mapped; it exists to carry the name and own the selection, and both end with the
    // connection.
    const xcb_window_t check = xcb_generate_id(g_connection);
    xcb_create_window(g_connection, XCB_COPY_FROM_PARENT, check, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    static constexpr char Name[] = "Declining";
    xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, check, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        sizeof Name - 1, Name);
    // The window points at itself and the root points at it: clients follow the root's property
    // and check the window's own, which tells a living manager from a property left behind.
    xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, check, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                        32, 1, &check);
    xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                        32, 1, &check);
    // Clients and pagers look here before they send a message, so a message type newly handled in
    // main's loop belongs in this list too.
    const xcb_atom_t supported[] = {atom("_NET_SUPPORTED"), atom("_NET_SUPPORTING_WM_CHECK"), atom("_NET_WM_NAME"),
                                    atom("_NET_MOVERESIZE_WINDOW"), atom("_NET_FRAME_EXTENTS"),
                                    atom("_NET_ACTIVE_WINDOW")};
    xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                        sizeof supported / sizeof supported[0], supported);
    xcb_set_selection_owner(g_connection, check, atom("WM_S0"), XCB_CURRENT_TIME);
    // Windows that were there before the manager came.
    const std::unique_ptr<xcb_query_tree_reply_t, void (*)(void*)> tree(
        xcb_query_tree_reply(g_connection, xcb_query_tree(g_connection, root), nullptr), std::free);
    // The redirection was selected before this query, so no window falls between: one mapped
    // earlier is in the tree, one mapped later arrives as a map request.
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const std::unique_ptr<xcb_get_window_attributes_reply_t, void (*)(void*)> attributes(
                xcb_get_window_attributes_reply(g_connection, xcb_get_window_attributes(g_connection, children[i]),
                                                nullptr),
                std::free);
            // Override-redirect windows such as menus place themselves and are left alone.
            // Unmapped ones will ask when they want to be shown.
            if (attributes && !attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                manage(children[i]);
        }
    }
    xcb_flush(g_connection);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s NAME (the window one of whose asks is turned down)\n", argv[0]);
        return 2;
    }
    const std::string declined = argv[1];
    int screenNumber = 0;
    g_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect doesn't return null on failure, so the error state has to be asked for.
    if (xcb_connection_has_error(g_connection)) {
        std::fprintf(stderr, "cannot reach the X server\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(g_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    g_screen = screens.data;
    if (!takeTheScreen()) {
        std::fprintf(stderr, "another window manager runs\n");
        return 1;
    }
    const xcb_atom_t moveResize = atom("_NET_MOVERESIZE_WINDOW"), activate = atom("_NET_ACTIVE_WINDOW");
    // Armed once a pager moved a window: the next move the named window asks
    // for is turned down, once.
    bool armed = false, done = false;
    // A null event means the connection is lost, so the manager ends with status 0 when the server
    // goes away.
    while (xcb_generic_event_t* event = xcb_wait_for_event(g_connection)) {
        // The high bit marks events sent by another client, as pagers' messages are: 161 (33 |
        // 0x80) becomes 33, XCB_CLIENT_MESSAGE.
        switch (event->response_type & ~0x80) {
        case XCB_MAP_REQUEST:
            manage(reinterpret_cast<xcb_map_request_event_t*>(event)->window);
            break;
        case XCB_CONFIGURE_REQUEST: {
            const auto* request = reinterpret_cast<xcb_configure_request_event_t*>(event);
            const bool moves = (request->value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)) != 0;
            // The name comes last because it costs round trips; it is looked up only while a
            // refusal is still due.
            if (armed && !done && moves && windowName(request->window) == declined) {
                done = true;
                answerUnmoved(request->window);
                const std::uint32_t yes = 1;
                // Sent after the answer on the same connection, so whoever sees this property
                // knows the server has already handled the notify.
                xcb_change_property(g_connection, XCB_PROP_MODE_REPLACE, g_screen->root, atom("_DECLINED_ASK"),
                                    XCB_ATOM_CARDINAL, 32, 1, &yes);
                break;
            }
            std::uint32_t values[7];
            int count = 0;
            std::uint16_t mask = 0;
            // The server reads the values packed, in ascending order of the mask bits, so the
            // calls below must keep their order. A request for width and stacking only gives mask
            // 4 | 64 = 68, with the width in values[0] and the stack mode in values[1].
            const auto take = [&](std::uint16_t bit, std::uint32_t value) {
                if (request->value_mask & bit) {
                    mask |= bit;
                    values[count++] = value;
                }
            };
            take(XCB_CONFIG_WINDOW_X, static_cast<std::uint32_t>(request->x));
            take(XCB_CONFIG_WINDOW_Y, static_cast<std::uint32_t>(request->y));
            take(XCB_CONFIG_WINDOW_WIDTH, request->width);
            take(XCB_CONFIG_WINDOW_HEIGHT, request->height);
            take(XCB_CONFIG_WINDOW_BORDER_WIDTH, request->border_width);
            take(XCB_CONFIG_WINDOW_SIBLING, request->sibling);
            take(XCB_CONFIG_WINDOW_STACK_MODE, request->stack_mode);
            xcb_configure_window(g_connection, request->window, mask, values);
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == moveResize) {
                const std::uint32_t flags = message->data.data32[0];
                std::uint32_t values[4];
                int count = 0;
                std::uint16_t mask = 0;
                const std::uint16_t bits[4] = {XCB_CONFIG_WINDOW_X, XCB_CONFIG_WINDOW_Y, XCB_CONFIG_WINDOW_WIDTH,
                                               XCB_CONFIG_WINDOW_HEIGHT};
                // Bits 8 to 11 of the flags say which of x, y, width and height are given, in
                // data32[1] to data32[4]. Flags 0x300 set bits 8 and 9, so x and y are taken and
                // the size stays.
                for (int i = 0; i < 4; ++i)
                    if (flags & (1u << (8 + i))) {
                        mask |= bits[i];
                        values[count++] = message->data.data32[1 + i];
                    }
                xcb_configure_window(g_connection, message->window, mask, values);
                // Stays set once set; moving the named window itself doesn't arm the refusal.
                armed = armed || windowName(message->window) != declined;
            } else if (message->type == activate) {
                const std::uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(g_connection, message->window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
                xcb_set_input_focus(g_connection, XCB_INPUT_FOCUS_POINTER_ROOT, message->window, XCB_CURRENT_TIME);
            }
            break;
        }
        default:
            break;
        }
        // Every case must leave by break to get here: the event is heap memory owned by this loop,
        // and waiting for the next one doesn't send the requests still buffered.
        std::free(event);
        xcb_flush(g_connection);
    }
    return 0;
}
