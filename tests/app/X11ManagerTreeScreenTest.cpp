// What the X server's window tree tells of a window manager that says nothing
// of itself: whether one runs (a client holds the redirection of the root's
// children), and the frame it put a window in, read from the frame window's
// outer edges (its border too) against the client's, however deep the
// manager nests the client. A connection of the test's own plays the manager.
#include "PlotterProcess.h"

#include "platform/X11ManagerTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Named: the program tests are built as one unit.
namespace x11managertreetest {

using zelvo::platform::X11FrameTree;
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
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, parent, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), static_cast<std::uint16_t>(border),
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    return id;
}

// Whether the connection is told the window's new geometry before the limit.
bool toldConfigured(xcb_connection_t* connection, xcb_window_t window) {
    for (int round = 0; round < 200; ++round) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool told = (event->response_type & ~0x80) == XCB_CONFIGURE_NOTIFY &&
                              reinterpret_cast<xcb_configure_notify_event_t*>(event)->window == window;
            std::free(event);
            if (told) return true;
        }
        sync(connection);
    }
    return false;
}

} // namespace

TEST(X11ManagerTreeScreenTest, AManagerRunsWhileAClientHoldsTheRootsRedirection) {
    XDisplay display(640, 480, Desktop::Bare);
    const Connection program = connect(display);
    Connection manager = connect(display);
    ASSERT_FALSE(xcb_connection_has_error(program.get()) || xcb_connection_has_error(manager.get()));
    const xcb_window_t root = rootOf(program.get());
    EXPECT_FALSE(zelvo::platform::x11RootRedirected(program.get(), root));
    const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_change_window_attributes(manager.get(), root, XCB_CW_EVENT_MASK, &redirect);
    sync(manager.get());
    EXPECT_TRUE(zelvo::platform::x11RootRedirected(program.get(), root));
    // Killed, or ended: its redirection goes with its connection.
    manager.reset();
    bool redirected = true;
    for (int round = 0; round < 200 && redirected; ++round)
        redirected = zelvo::platform::x11RootRedirected(program.get(), root);
    EXPECT_FALSE(redirected);
}

TEST(X11ManagerTreeScreenTest, TheFrameReachesFromTheClientToTheOuterEdgesOfTheRootsChildHoldingIt) {
    XDisplay display(640, 480, Desktop::Bare);
    const Connection program = connect(display), manager = connect(display);
    ASSERT_FALSE(xcb_connection_has_error(program.get()) || xcb_connection_has_error(manager.get()));
    xcb_connection_t* x = program.get();
    xcb_connection_t* wm = manager.get();
    const xcb_window_t root = rootOf(x);
    const xcb_window_t client = window(x, root, 0, 0, 200, 100, 0);
    xcb_map_window(x, client);
    sync(x);
    // On the root: no frame.
    X11FrameTree frames;
    EXPECT_FALSE(zelvo::platform::x11FrameFromTree(x, client));
    EXPECT_FALSE(frames.read(x, client));

    // The manager's frame at 100,50 with a border of 2, the client 6,22 into
    // a window of the frame's that fills it.
    const xcb_window_t frame = window(wm, root, 100, 50, 220, 150, 2);
    const xcb_window_t inner = window(wm, frame, 0, 0, 220, 150, 0);
    xcb_reparent_window(wm, client, inner, 6, 22);
    xcb_map_window(wm, inner);
    xcb_map_window(wm, frame);
    sync(wm);
    // Client on the root at 108,74: 8 and 24 from the frame's outer corner;
    // the outer size 224x154 leaves 16 right of it and 30 below it.
    const QMargins expected(8, 24, 16, 30);
    const std::optional<zelvo::platform::X11TreeFrame> read = zelvo::platform::x11FrameFromTree(x, client);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->window, frame);
    EXPECT_EQ(read->margins, expected);
    EXPECT_EQ(frames.read(x, client), std::optional<QMargins>(expected));
    // Told once: read again unchanged, nothing is new.
    EXPECT_FALSE(frames.read(x, client));
    EXPECT_EQ(frames.clientOf(frame), client);
    EXPECT_EQ(frames.clientOf(inner), xcb_window_t(XCB_WINDOW_NONE));

    // The manager widens the frame: the program hears of it, and reads it anew.
    const std::uint32_t wider[] = {230, 150};
    xcb_configure_window(wm, frame, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, wider);
    xcb_configure_window(wm, inner, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, wider);
    sync(wm);
    ASSERT_TRUE(toldConfigured(x, frame)) << "no event of the frame's change reached the program";
    EXPECT_EQ(frames.read(x, client), std::optional<QMargins>(QMargins(8, 24, 26, 30)));

    // Let go onto the root: no frame any more.
    xcb_reparent_window(wm, client, root, 108, 74);
    sync(wm);
    EXPECT_FALSE(frames.read(x, client));
    EXPECT_EQ(frames.clientOf(frame), xcb_window_t(XCB_WINDOW_NONE));
}

} // namespace x11managertreetest
