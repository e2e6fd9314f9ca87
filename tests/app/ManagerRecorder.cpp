// What a window manager tells a program of its windows, recorded as the
// program's X side reads it: a desktop of the program tests' (an X server with
// the manager, as XDisplay starts them), and on a connection of its own a main
// window and an owned dialog made as Qt makes them, with the program's asks;
// every event goes through the program's own reading (DesktopWatch), and each
// fact it took is written as a line the record tests replay
// (tests/fixtures/x11-managers). The steps, each once the manager has been
// quiet for a while (a recording, not a test):
//   1. the main window is mapped;
//   2. a panel (the owned window "Cursor") is mapped near the screen's bottom
//      left, where the program puts its alarm window, and once the manager has
//      taken it up the program asks for its place (the frame's corner there)
//      unless it stands there;
//   3. the navigator moves it (another client's configure request, as
//      xdotool and a manager's own drag do);
//   4. the program asks it 60 px right and 40 px down (it follows the chart);
//   5. a pager moves it (_NET_MOVERESIZE_WINDOW);
//   6. a pager moves the main window, the program asks the panel to follow,
//      and the navigator moves the panel right after (the tests' own manager
//      turns that ask down);
//   7. it is withdrawn, 8. then mapped again with an ask of the program's at
//      once (the first start's layout moves a window while the manager takes
//      it up).
//
//   build/tests/ManagerRecorder Jwm tests/fixtures/x11-managers/jwm.facts
#include "PlotterProcess.h"

#include "platform/X11WindowManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>

using namespace zelvo::platform;
using zelvo::test::Desktop;
using zelvo::test::internAtom;
using zelvo::test::XDisplay;

namespace {

// Its changes handed on to the recording's own steps.
class Recording : public DesktopWatch, public DesktopListener {
public:
    Recording(const X11Screen& x, std::ostream& out) : DesktopWatch(nullptr, x, &out) { listen(*this); }
    void desktopChanged(const DesktopRecord::Change& change) override {
        if (onChange) onChange(change);
    }
    std::function<void(const DesktopRecord::Change&)> onChange;
};

// A top-level window as Qt makes one: its names, class, protocols, type, its
// place in the size hints (placed by the program), transient for its owner.
xcb_window_t makeWindow(xcb_connection_t* c, xcb_window_t root, const std::string& name, const QRect& place,
                        xcb_window_t owner, const char* type) {
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {0x808080, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, static_cast<std::int16_t>(place.x()),
                      static_cast<std::int16_t>(place.y()), static_cast<std::uint16_t>(place.width()),
                      static_cast<std::uint16_t>(place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const auto text = [&](xcb_atom_t property, xcb_atom_t kind, const std::string& value) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, kind, 8, static_cast<std::uint32_t>(value.size()),
                            value.data());
    };
    text(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, name);
    text(internAtom(c, "_NET_WM_NAME"), internAtom(c, "UTF8_STRING"), name);
    text(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, std::string("zelvoc\0ZelvoC\0", 14));
    const xcb_atom_t protocols[] = {internAtom(c, "WM_DELETE_WINDOW"), internAtom(c, "WM_TAKE_FOCUS")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, internAtom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 2, protocols);
    const xcb_atom_t kind = internAtom(c, type);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, internAtom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &kind);
    // Placed by the program at its client's corner: the static gravity Qt gives it.
    std::uint32_t hints[18] = {1 | 2 | 4 | 8 | 512, static_cast<std::uint32_t>(place.x()), static_cast<std::uint32_t>(place.y()),
                               static_cast<std::uint32_t>(place.width()), static_cast<std::uint32_t>(place.height())};
    hints[17] = XCB_GRAVITY_STATIC;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const std::uint32_t input[9] = {1, 1};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, input);
    if (owner) xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
    return window;
}

// Hands the program's reading what the X server tells, until the manager has
// been quiet for so long.
void readUntilQuiet(xcb_connection_t* c, Recording& recording, int quietMs = 1500) {
    xcb_flush(c);
    auto last = std::chrono::steady_clock::now();
    const auto start = last;
    while (std::chrono::steady_clock::now() - last < std::chrono::milliseconds(quietMs) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            recording.handle(event);
            std::free(event);
            last = std::chrono::steady_clock::now();
        }
        xcb_flush(c);
        pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&readable, 1, 20);
    }
}

// Another client's request about the window, as xdotool's or a pager's.
void asAnotherClient(const XDisplay& display, xcb_window_t window, const QPoint& to, bool pager) {
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> other(xcb_connect(display.name().c_str(), nullptr),
                                                                            xcb_disconnect);
    xcb_connection_t* c = other.get();
    if (pager) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = internAtom(c, "_NET_MOVERESIZE_WINDOW");
        message.data.data32[0] = (2u << 12) | (1u << 8) | (1u << 9) | 1u;
        message.data.data32[1] = static_cast<std::uint32_t>(to.x());
        message.data.data32[2] = static_cast<std::uint32_t>(to.y());
        xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        const std::uint32_t place[] = {static_cast<std::uint32_t>(to.x()), static_cast<std::uint32_t>(to.y())};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    }
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ManagerRecorder DESKTOP FILE (DESKTOP as the tests name it: Openbox, Jwm, ...)\n";
        return 2;
    }
    std::optional<Desktop> desktop;
    for (int d = static_cast<int>(Desktop::Openbox); d <= static_cast<int>(Desktop::Declining); ++d)
        if (zelvo::test::desktopName(static_cast<Desktop>(d)) == argv[1]) desktop = static_cast<Desktop>(d);
    if (!desktop || !zelvo::test::isInstalled(*desktop)) {
        std::cerr << argv[1] << ": no such desktop installed\n";
        return 2;
    }
    constexpr int Width = 1920, Height = 1080;
    XDisplay display(Width, Height, *desktop);
    int screen = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(display.name().c_str(), &screen),
                                                                                 xcb_disconnect);
    xcb_connection_t* c = connection.get();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const X11Atoms atoms(c, screen);
    std::ostringstream out;
    out << "# " << argv[1] << " on " << Width << "x" << Height
        << ": what it told the program's X side, fact by fact; '#   ->' what the record made of it.\n";
    Recording recording(X11Screen{c, root, &atoms}, out);
    const auto step = [&](const std::string& what) { out << "# step: " << what << '\n'; };

    step("the main window mapped");
    const xcb_window_t main = makeWindow(c, root, "Zelvo+ main", QRect(0, 0, 1536, 864), 0, "_NET_WM_WINDOW_TYPE_NORMAL");
    out << "program main 0x" << std::hex << main << std::dec << '\n';
    recording.follow(main, false);
    xcb_map_window(c, main);
    readUntilQuiet(c, recording);

    // Where the program puts its alarm window: its frame's corner in the chart's bottom left.
    const QPoint corner(8, Height - 282);
    const QRect alarmPlace(corner, QSize(300, 200));
    const xcb_window_t alarm = makeWindow(c, root, "Cursor", alarmPlace, main, "_NET_WM_WINDOW_TYPE_DIALOG");
    out << "program panel 0x" << std::hex << alarm << std::dec << '\n';
    recording.follow(alarm, false);
    // Once the manager has taken it up, the program asks for its place with the frame.
    const auto askThere = [&](const QPoint& outer) {
        const PlacedWindow* record = recording.record().window(alarm);
        const QMargins frame = record->margins(recording.record().extentsListed()).value_or(QMargins());
        const QRect client(outer + QPoint(frame.left(), frame.top()), alarmPlace.size());
        if (client.topLeft() != record->onScreen.topLeft()) recording.askPlace(alarm, client);
    };
    recording.onChange = [&](const DesktopRecord::Change& change) {
        if (change.what == DesktopRecord::Change::TakenUp && change.window == alarm) askThere(corner);
    };
    step("the panel mapped at " + std::to_string(corner.x()) + "," + std::to_string(corner.y()) +
         ", its place asked once taken up");
    xcb_map_window(c, alarm);
    readUntilQuiet(c, recording);
    recording.onChange = nullptr;

    step("the navigator moves the panel to 700,300 (another client's request)");
    asAnotherClient(display, alarm, QPoint(700, 300), false);
    readUntilQuiet(c, recording);

    step("the program asks the panel 60 px right and 40 px down (it follows the chart)");
    const PlacedWindow* record = recording.record().window(alarm);
    recording.askPlace(alarm, record->onScreen.translated(60, 40));
    readUntilQuiet(c, recording);

    step("a pager moves the panel to 600,200 (_NET_MOVERESIZE_WINDOW)");
    asAnotherClient(display, alarm, QPoint(600, 200), true);
    readUntilQuiet(c, recording);

    step("a pager moves the main window, the program asks the panel to follow, the navigator moves the panel");
    const QRect mainPlace = recording.record().window(main)->onScreen;
    asAnotherClient(display, main, mainPlace.topLeft() + QPoint(60, 40), true);
    readUntilQuiet(c, recording);
    recording.askPlace(alarm, record->onScreen.translated(60, 40));
    xcb_flush(c);
    asAnotherClient(display, alarm, record->onScreen.topLeft() + QPoint(300, 150), false);
    readUntilQuiet(c, recording);

    step("the panel withdrawn");
    xcb_unmap_window(c, alarm);
    readUntilQuiet(c, recording);

    step("the panel mapped again, with an ask of the program's at once (500,400)");
    xcb_map_window(c, alarm);
    recording.askPlace(alarm, QRect(QPoint(500, 400), alarmPlace.size()));
    readUntilQuiet(c, recording);

    std::ofstream(argv[2]) << out.str();
    std::cout << out.str();
    return 0;
}
