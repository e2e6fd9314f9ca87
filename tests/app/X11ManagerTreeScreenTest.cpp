// What the program's X side reads of a window manager from the X server itself,
// whatever the manager says of itself: whether one runs (a client holds the
// redirection of the root's children), the frame it put a window in (read
// from the frame window's outer edges, its border too, against the client's,
// however deep the manager nests the client, where it tells no extents), and
// what it lists as supported (only while its check window names itself). The
// reading (DesktopWatch) runs on a connection of the test's own, which hands
// it the X server's events; another connection plays the manager.
#include "PlotterProcess.h"

#include "platform/X11WindowManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Named: the program tests are built as one unit.
namespace x11managertreetest {

using zelvo::platform::DesktopWatch;
using zelvo::test::internAtom;
using zelvo::platform::X11Atom;
using zelvo::platform::X11Atoms;
using zelvo::platform::X11Screen;
using zelvo::test::Desktop;
using zelvo::test::XDisplay;

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

Connection connect(const XDisplay& display) {
    return Connection(xcb_connect(display.name().c_str(), nullptr), xcb_disconnect);
}

xcb_window_t rootOf(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// Waits until the X server has handled every request the connection made.
void sync(xcb_connection_t* connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

xcb_window_t window(xcb_connection_t* connection, xcb_window_t parent, int x, int y, int width, int height,
                    int border) {
    const xcb_window_t id = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, parent, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(border),
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    return id;
}

// The program's X side on a connection of the test's.
struct Reading {
    explicit Reading(const XDisplay& display)
        : connection(connect(display)), atoms(connection.get(), 0),
          watch(nullptr, X11Screen{connection.get(), rootOf(connection.get()), &atoms}) {}
    // Hands it what the X server told until now, once the other connection's requests are handled.
    void readAfter(xcb_connection_t* other) {
        sync(other);
        sync(connection.get());
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection.get())) {
            watch.handle(event);
            std::free(event);
        }
    }
    Connection connection;
    X11Atoms atoms;
    DesktopWatch watch;
};

} // namespace

TEST(X11ManagerTreeScreenTest, AManagerRunsWhileAClientHoldsTheRootsRedirection) {
    XDisplay display(640, 480, Desktop::Bare);
    Connection manager = connect(display);
    ASSERT_FALSE(xcb_connection_has_error(manager.get()));
    EXPECT_FALSE(Reading(display).watch.record().managerRuns());
    const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(manager.get(), rootOf(manager.get()), XCB_CW_EVENT_MASK, &redirect);
    sync(manager.get());
    EXPECT_TRUE(Reading(display).watch.record().managerRuns());
    // Killed, or ended: its redirection goes with its connection.
    manager.reset();
    bool runs = true;
    for (int round = 0; round < 200 && runs; ++round) runs = Reading(display).watch.record().managerRuns();
    EXPECT_FALSE(runs);
}

TEST(X11ManagerTreeScreenTest, TheFrameReachesFromTheClientToTheOuterEdgesOfTheRootsChildHoldingIt) {
    XDisplay display(640, 480, Desktop::Bare);
    Reading program(display);
    const Connection manager = connect(display);
    ASSERT_FALSE(xcb_connection_has_error(program.connection.get()) || xcb_connection_has_error(manager.get()));
    xcb_connection_t* x = program.connection.get();
    xcb_connection_t* wm = manager.get();
    const xcb_window_t root = rootOf(x);
    const xcb_window_t client = window(x, root, 0, 0, 200, 100, 0);
    zelvo::platform::PlacedWindow& record = program.watch.follow(client, false);
    xcb_map_window(x, client);
    program.readAfter(x);
    // On the root: no frame.
    EXPECT_EQ(record.margins(false), QMargins());

    // The manager's frame at 100,50 with a border of 2, the client 6,22 into
    // a window of the frame's that fills it.
    const xcb_window_t frame = window(wm, root, 100, 50, 220, 150, 2);
    const xcb_window_t inner = window(wm, frame, 0, 0, 220, 150, 0);
    xcb_reparent_window(wm, client, inner, 6, 22);
    xcb_map_window(wm, inner);
    xcb_map_window(wm, frame);
    program.readAfter(wm);
    // Client on the root at 108,74: 8 and 24 from the frame's outer corner;
    // the outer size 224x154 leaves 16 right of it and 30 below it.
    EXPECT_EQ(record.topLevel, frame);
    EXPECT_EQ(record.onScreen, QRect(108, 74, 200, 100));
    EXPECT_EQ(record.margins(false), std::optional<QMargins>(QMargins(8, 24, 16, 30)));

    // The manager widens the frame: the program hears of it.
    const std::uint32_t wider[] = {230, 150};
    xcb_configure_window(wm, frame, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, wider);
    xcb_configure_window(wm, inner, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, wider);
    program.readAfter(wm);
    EXPECT_EQ(record.margins(false), std::optional<QMargins>(QMargins(8, 24, 26, 30)));

    // Let go onto the root: no frame any more.
    xcb_reparent_window(wm, client, root, 108, 74);
    program.readAfter(wm);
    EXPECT_EQ(record.topLevel, client);
    EXPECT_EQ(record.margins(false), QMargins());
}

// What a manager lists counts only while it runs: a list on the root whose
// check window is gone, or does not name itself, is one a manager left as it
// ended (a manager that replaced it need not write one: twm writes none).
TEST(X11ManagerTreeScreenTest, OnlyTheListOfAManagerThatRunsCounts) {
    XDisplay display(320, 240);
    Reading program(display);
    const Connection manager = connect(display);
    xcb_connection_t* c = manager.get();
    const xcb_window_t root = rootOf(c);
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK"), above = internAtom(c, "_NET_WM_STATE_ABOVE");
    const xcb_window_t alive = window(c, root, 0, 0, 1, 1, 0);
    const xcb_window_t gone = window(c, root, 0, 0, 1, 1, 0);
    xcb_destroy_window(c, gone);
    const auto name = [&](xcb_window_t on, xcb_window_t named) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, on, check, XCB_ATOM_WINDOW, 32, 1, &named);
    };
    struct Case {
        const char* what;
        xcb_window_t rootNames;   // none: the root names no check window
        xcb_window_t checkNames;  // what the live check window names
        bool listed;
    };
    const Case cases[] = {
        {"a manager that runs", alive, alive, true},
        {"no check window named", XCB_WINDOW_NONE, alive, false},
        {"the check window gone with its manager", gone, alive, false},
        {"a check window that does not name itself", alive, XCB_WINDOW_NONE, false},
    };
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, internAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &above);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        if (each.checkNames == XCB_WINDOW_NONE)
            xcb_delete_property(c, alive, check);
        else
            name(alive, each.checkNames);
        // The root's check window changed last: the list is read again then.
        if (each.rootNames == XCB_WINDOW_NONE)
            xcb_delete_property(c, root, check);
        else
            name(root, each.rootNames);
        program.readAfter(c);
        EXPECT_EQ(program.watch.record().lists(X11Atom::StateAbove), each.listed);
    }
}

} // namespace x11managertreetest
