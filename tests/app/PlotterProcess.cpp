#include "PlotterProcess.h"

#include "../Internet/TransferTestSupport.h"
#include "AutoUpdate/UpdateLayout.h"
#include "Utility/BoundedFileReading.h"
#include "support/OtherUser.h"
#include "support/TestEnv.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <zlib.h>

extern char** environ;

#ifndef DECLINING_WINDOW_MANAGER
// A program that drives the plotter without the tests' own manager built beside it.
#define DECLINING_WINDOW_MANAGER ""
#endif

namespace fs = std::filesystem;

namespace zelvo::test {
namespace {

// The environment of this process with the changes (an empty value removes).
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (!changes.count(name)) entries.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// ownGroup: the program leads a process group of its own, so that what it
// starts ends with it.
int spawn(std::vector<std::string> arguments, std::vector<std::string> environment, const fs::path& output,
          bool ownGroup = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    auto argv = pointers(arguments);
    auto envp = pointers(environment);
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("could not start " + arguments[0]);
    return pid;
}

// Waits until the child has ended, for at most the limit; false when it has
// not (it is then not reaped).
bool waitForEnd(int pid, std::chrono::milliseconds limit, int& status) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle >= 0) {
        pollfd ended{handle, POLLIN, 0};
        int ready = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        do {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            ready = ::poll(&ended, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        } while (ready < 0 && errno == EINTR);
        ::close(handle);
        if (ready <= 0) return false;
        return ::waitpid(pid, &status, 0) == pid;
    }
    // A kernel without process handles: looked at now and then.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// What the system says of a process that would not end: its state and where
// in the kernel it waits.
std::string processState(int pid) {
    const auto text = [](const fs::path& path) {
        std::ifstream in(path);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    };
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    return "stat: " + text(proc / "stat") + " wchan: " + text(proc / "wchan") + "\n" + text(proc / "stack");
}

// Whether a process other than a zombie is left in the group.
bool groupLives(int group) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // pid (name) state ppid pgrp ...: the name may hold spaces and parentheses.
        const auto nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos) continue;
        std::istringstream fields(stat.substr(nameEnd + 1));
        char state = 0;
        int parent = 0, processGroup = 0;
        if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z') return true;
    }
    return false;
}

// Kills what is left of a group whose leader has ended and waits until it is
// gone. A window manager's leader (the session bus runner) ends at once on
// SIGTERM while the manager may still be shutting down; one still there when
// the X server ends loses its display, and kwin's crash handler then starts it
// anew on the same display number, which the next test's server may have
// taken: it replaces that test's manager.
void endTheRestOfTheGroup(int group, const char* name) {
    ::kill(-group, SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (groupLives(group)) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "processes of %s (group %d) are left after SIGKILL\n", name, group);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Ends a process the test started (with its group when it leads one): asked
// first, killed when it has not ended a while later. A window manager or X
// server that does not end when asked would otherwise hold the test until its
// time runs out, with nothing said of where it stands.
void endProcess(int pid, bool group, const char* name) {
    ::kill(group ? -pid : pid, SIGTERM);
    int status = 0;
    if (!waitForEnd(pid, std::chrono::seconds(15), status)) {
        std::fprintf(stderr, "%s (%d) did not end within 15 s of SIGTERM and is killed; %s\n", name, pid,
                     processState(pid).c_str());
        ::kill(group ? -pid : pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    if (group) endTheRestOfTheGroup(pid, name);
}

int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// A connection of the test's own to the display, and the screen it opened on.
struct XConnection {
    explicit XConnection(const std::string& display) {
        int screenNumber = 0;
        connection.reset(xcb_connect(display.c_str(), &screenNumber));
        if (xcb_connection_has_error(connection.get())) return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
        for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
        screen = screens.data;
    }
    bool ok() const { return screen != nullptr; }

    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection{nullptr, xcb_disconnect};
    const xcb_screen_t* screen = nullptr;
};

// The reply to a request, waited for at most a few seconds: a server held by
// another client (a window manager grabbing it) leaves the test waiting for a
// bounded time only. Null when the request failed or no answer came.
template <typename Cookie, typename Reply>
std::unique_ptr<Reply, void (*)(void*)> boundedReply(xcb_connection_t* connection, Cookie cookie,
                                                     Reply* (*)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
    std::unique_ptr<Reply, void (*)(void*)> none(nullptr, std::free);
    xcb_flush(connection);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(connection, cookie.sequence, &reply, &error)) {
            std::free(error);
            return std::unique_ptr<Reply, void (*)(void*)>(static_cast<Reply*>(reply), std::free);
        }
        if (xcb_connection_has_error(connection)) return none;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return none;
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left.count()));
    }
}

// A property's bytes, whatever its type; empty when the window or the
// property is not there.
std::string propertyText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    if (property == XCB_ATOM_NONE) return {};
    const auto reply = boundedReply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
        xcb_get_property_reply);
    if (!reply) return {};
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(bytes, bytes + xcb_get_property_value_length(reply.get()));
}

// The values of an xprop line "NAME(TYPE) = a, b, c": its text after "= ",
// split at the commas; empty when the property is not there.
std::vector<std::string> propertyValues(const std::string& line) {
    std::vector<std::string> values;
    const auto at = line.find(" = ");
    if (at == std::string::npos) return values;
    std::istringstream list(line.substr(at + 3));
    for (std::string value; std::getline(list, value, ',');) {
        value.erase(0, value.find_first_not_of(' '));
        while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
        if (!value.empty()) values.push_back(value);
    }
    return values;
}

std::vector<int> numbers(const std::vector<std::string>& values) {
    std::vector<int> result;
    for (const std::string& value : values) result.push_back(std::atoi(value.c_str()));
    return result;
}

// Waits until the server has handled every request sent so far on the
// connection; false when the connection broke.
bool roundTrip(xcb_connection_t* connection) {
    return boundedReply(connection, xcb_get_input_focus(connection), xcb_get_input_focus_reply) != nullptr;
}

// The pixels of a part of a drawable (a window or a pixmap of the screen's
// depth or of 32 bits), 0xRRGGBB each; none when they cannot be read.
std::optional<Screenshot> imageOf(xcb_connection_t* connection, const xcb_screen_t* screen, xcb_drawable_t drawable,
                                  int left, int top, int width, int height) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto reply = boundedReply(connection,
                                    xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable,
                                                  static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                                                  static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                                                  ~0u),
                                    xcb_get_image_reply);
    if (!reply) return std::nullopt;
    // How the server lays out pixels of the image's depth, and the root visual's
    // masks (a 32-bit window keeps its colours where a 24-bit one does).
    int bitsPerPixel = 0, scanlinePad = 0;
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == reply->depth) {
            bitsPerPixel = f.data->bits_per_pixel;
            scanlinePad = f.data->scanline_pad;
        }
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) {
                redMask = v.data->red_mask;
                greenMask = v.data->green_mask;
                blueMask = v.data->blue_mask;
            }
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || scanlinePad <= 0) return std::nullopt;
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    const std::size_t bytesPerPixel = bitsPerPixel / 8;
    const std::size_t bitsPerLine = std::size_t(width) * bitsPerPixel;
    const std::size_t bytesPerLine = (bitsPerLine + scanlinePad - 1) / scanlinePad * scanlinePad / 8;
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const auto channel = [](std::uint32_t value, std::uint32_t mask) {
        if (mask == 0) return 0u;
        const int shift = __builtin_ctz(mask);
        return ((value & mask) >> shift) * 255u / (mask >> shift);
    };
    if (std::size_t(xcb_get_image_data_length(reply.get())) < bytesPerLine * height) return std::nullopt;
    Screenshot picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = data + y * bytesPerLine + x * bytesPerPixel;
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < bytesPerPixel; ++i)
                value |= std::uint32_t(p[lsbFirst ? i : bytesPerPixel - 1 - i]) << (8 * i);
            picture.pixels[std::size_t(y) * width + x] =
                channel(value, redMask) << 16 | channel(value, greenMask) << 8 | channel(value, blueMask);
        }
    return picture;
}

// The root's child that holds the window (the frame the manager put round it,
// or the window itself), where it stands with its border.
std::optional<XWindow> topLevelPlace(xcb_connection_t* connection, const XWindow& window) {
    xcb_window_t top = static_cast<xcb_window_t>(std::stoul(window.id));
    for (;;) {
        const auto tree = boundedReply(connection, xcb_query_tree(connection, top), xcb_query_tree_reply);
        if (!tree) return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
        top = tree->parent;
    }
    const auto geometry = boundedReply(connection, xcb_get_geometry(connection, top), xcb_get_geometry_reply);
    if (!geometry) return std::nullopt;
    // The border is part of what the top-level shows.
    return XWindow{std::to_string(top), window.name, geometry->x, geometry->y,
                   geometry->width + 2 * geometry->border_width, geometry->height + 2 * geometry->border_width};
}

} // namespace

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name) {
    const auto reply =
        boundedReply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
                     xcb_intern_atom_reply);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<XWindow> named(const std::vector<XWindow>& windows, const std::string& name) {
    for (const XWindow& window : windows)
        if (window.name == name) return window;
    return std::nullopt;
}

std::string nmeaSentence(const std::string& body) {
    unsigned char sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

std::string degreesMinutes(double value, int width) {
    const int degrees = static_cast<int>(value);
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%06.3f", width, degrees, (value - degrees) * 60.0);
    return text;
}

std::string ggaSentence(double latitude, double longitude) {
    return nmeaSentence("GPGGA,120000.00," + degreesMinutes(latitude, 2) + ",N," + degreesMinutes(longitude, 3) +
                        ",E,1,08,0.9,10.0,M,40.0,M,,");
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// --- X display ------------------------------------------------------------------------

XDisplay::XDisplay(int width, int height, Desktop desktop) {
    if (desktop == Desktop::Sway) {
        try {
            startCompositor(width, height);
        } catch (...) {
            endAll();
            throw;
        }
        return;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // The write end stays open in the server, which writes its display number there.
    ::fcntl(ends[1], F_SETFD, 0);
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0",
                                          std::to_string(width) + "x" + std::to_string(height) + "x24",
                                          "-nolisten", "tcp", "-noreset"};
    m_pid = spawn(arguments, environmentWith({}), freshDir("xvfb") / "output.txt");
    ::close(ends[1]);
    std::string number;
    pollfd wait{ends[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && ::poll(&wait, 1, 20000) > 0) {
        char buffer[16];
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        throw std::runtime_error("Xvfb did not start");
    }
    m_name = ":" + number.substr(0, number.find('\n'));
    m_width = width;
    m_height = height;
    if (desktop == Desktop::Bare) return;
    try {
        startWindowManager(desktop);
    } catch (...) {
        // No destructor runs for a display that did not come up.
        endAll();
        throw;
    }
}

namespace {

struct WindowManagerStart {
    Desktop desktop;
    const char* testName;  // as a test's name holds it
    // How the manager writes its name on its check window (the beginning of
    // it: icewm adds its version); null when it names itself nowhere.
    const char* name;
    std::vector<std::string> command;  // "{config}" stands for the settings file
    bool sessionBus;   // the manager wants a session bus of its own
    int clientDepth;
    // A compositing manager keeps a minimised window mapped (it only does not
    // draw it): such a window is hidden by its state.
    bool hiddenStayMapped;
    // The settings the manager is started with, written into the file
    // "{config}" stands for; null: it reads its usual ones.
    std::string (*config)() = nullptr;
    // A query of the manager's own that answers once it has set itself up by
    // its settings (rules that float dialogs come after it names itself); empty:
    // naming itself is enough.
    std::vector<std::string> readyQuery = {};
};

// i3's own settings without the bar a first start offers to set up (its
// wizard writes that into the user's folder): windows tiled, dialogs floated.
std::string i3Config() { return "font pango:monospace 8\nfloating_modifier Mod1\n"; }

// twm as Debian sets it up, but placing the windows itself: by default it
// waits for the user to place each new window that states no place of its own,
// and the program's main window states none.
std::string twmConfig() {
    return readFile("/etc/X11/twm/system.twmrc") + "\nRandomPlacement\nUsePPosition \"on\"\n";
}

// herbstluftwm's own first settings (they float dialogs and focus new
// windows), then a mark the test reads to know they have all been applied.
std::string herbstluftwmConfig() {
    return "#!/bin/bash\n/etc/xdg/herbstluftwm/autostart\nherbstclient new_attr bool my_set_up true\n";
}

const std::vector<WindowManagerStart>& windowManagerStarts() {
    static const std::vector<WindowManagerStart> starts = {
        {Desktop::Openbox, "Openbox", "Openbox", {"openbox", "--replace", "--sm-disable"}, false, 2, false},
        {Desktop::Mutter, "Mutter", "Mutter", {"mutter", "--x11", "--replace", "--sm-disable"}, true, 2, true},
        {Desktop::Metacity, "Metacity", "Metacity", {"metacity", "--replace", "--sm-disable"}, true, 2, false},
        {Desktop::Xfwm, "Xfwm", "Xfwm4", {"xfwm4", "--replace", "--sm-client-disable"}, true, 2, false},
        {Desktop::KWin, "KWin", "KWin", {"kwin_x11", "--replace"}, true, 3, true},
        {Desktop::I3, "I3", "i3", {"i3", "-c", "{config}"}, false, 2, false, i3Config},
        {Desktop::Twm, "Twm", nullptr, {"twm", "-f", "{config}"}, false, 2, false, twmConfig},
        {Desktop::Fluxbox, "Fluxbox", "Fluxbox", {"fluxbox"}, false, 2, false},
        {Desktop::Jwm, "Jwm", "JWM", {"jwm"}, false, 2, false},
        {Desktop::Herbstluftwm, "Herbstluftwm", "herbstluftwm", {"herbstluftwm", "--autostart", "{config}"}, false,
         2, false, herbstluftwmConfig, {"herbstclient", "get_attr", "my_set_up"}},
        {Desktop::Spectrwm, "Spectrwm", "spectrwm", {"spectrwm"}, false, 2, false},
        {Desktop::Awesome, "Awesome", "awesome", {"awesome"}, true, 2, false},
        {Desktop::IceWM, "IceWM", "IceWM", {"icewm"}, false, 3, false},
        {Desktop::Declining, "Declining", "Declining", {DECLINING_WINDOW_MANAGER, "Cursor"}, false, 1, false},
        // Started by startCompositor: its command is for isInstalled.
        {Desktop::Sway, "Sway", "wlroots wm", {"sway"}, false, 1, false},
    };
    return starts;
}

const WindowManagerStart& windowManagerStart(Desktop desktop) {
    for (const WindowManagerStart& start : windowManagerStarts())
        if (start.desktop == desktop) return start;
    throw std::logic_error("no window manager for this desktop");
}

bool onPath(const std::string& program) {
    if (program.empty()) return false;
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0) return true;
    return false;
}

} // namespace

std::string desktopName(Desktop desktop) {
    if (desktop == Desktop::Bare) return "Bare";
    return windowManagerStart(desktop).testName;
}

bool isInstalled(Desktop desktop) {
    if (desktop == Desktop::Bare) return true;
    const WindowManagerStart& start = windowManagerStart(desktop);
    std::vector<std::string> programs = {start.command.front()};
    if (start.sessionBus) programs.push_back("dbus-run-session");
    if (desktop == Desktop::Sway) programs.insert(programs.end(), {"Xwayland", "grim", "swaymsg"});
    if (desktop == Desktop::Herbstluftwm) programs.push_back("herbstclient");
    if (desktop == Desktop::I3) programs.push_back("i3-msg");
    return std::all_of(programs.begin(), programs.end(), onPath);
}

void XDisplay::startWindowManager(Desktop desktop) {
    if (desktop == Desktop::Sway) throw std::logic_error("sway brings its own X server: start the display with it");
    if (isWayland()) throw std::logic_error("the compositor's X server has its manager for good");
    const WindowManagerStart& start = windowManagerStart(desktop);
    std::vector<std::string> command = start.command;
    if (start.config) {
        const fs::path file = freshDir("windowmanager-settings") / "settings";
        std::ofstream(file) << start.config();
        fs::permissions(file, fs::perms::owner_all);
        for (std::string& argument : command)
            if (argument == "{config}") argument = file.string();
    }
    if (start.sessionBus) command.insert(command.begin(), {"dbus-run-session", "--"});
    // The managers of the big desktops are GTK and Qt programs: they run on
    // this display, not on the test's offscreen platform, and keep their
    // settings in memory rather than in the user's store.
    const int replaced = m_windowManagerGroup;
    m_windowManagerGroup = spawn(command,
                                 environmentWith({{"DISPLAY", m_name},
                                                  {"QT_QPA_PLATFORM", ""},
                                                  {"GDK_BACKEND", "x11"},
                                                  {"GSETTINGS_BACKEND", "memory"},
                                                  // kwin's crash handler starts it anew when its display
                                                  // ends: on a display number reused by the next test.
                                                  {"KDE_DEBUG", "1"},
                                                  {"NO_AT_BRIDGE", "1"}}),
                                 freshDir("windowmanager") / "output.txt", true);
    m_clientDepth = start.clientDepth;
    m_hiddenStayMapped = start.hiddenStayMapped;
    m_desktop = desktop;
    // The manager has taken the screen once it names itself on its check window
    // (or, naming itself nowhere, takes up a window): windows mapped before
    // that would be placed by nobody.
    bool managed = start.name ? waitUntil([&] { return windowManagerName().rfind(start.name, 0) == 0; },
                                          std::chrono::seconds(60))
                              : managesAWindow(std::chrono::seconds(60));
    if (managed && !start.readyQuery.empty())
        managed = waitUntil(
            [&] {
                int code = 0;
                run(start.readyQuery, &code);
                return code == 0;
            },
            std::chrono::seconds(60));
    // The manager replaced has given the screen up by then: what is left of it ends.
    if (replaced > 0) endProcess(replaced, true, "the replaced window manager");
    if (!managed) throw std::runtime_error(std::string(start.testName) + " did not take the screen");
}

bool XDisplay::managesAWindow(std::chrono::milliseconds limit) const {
    const XConnection x(m_name);
    if (!x.ok()) return false;
    xcb_connection_t* connection = x.connection.get();
    const xcb_atom_t wmState = internAtom(connection, "WM_STATE");
    const xcb_window_t probe = xcb_generate_id(connection);
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, x.screen->root, 0, 0, 16, 16, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, x.screen->root_visual, XCB_CW_EVENT_MASK, &events);
    // Its place is its own (USPosition, PPosition): no manager asks where to put it.
    std::uint32_t normal[18] = {1 | 4};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        18, normal);
    static constexpr char Name[] = "window manager probe";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof Name - 1, Name);
    xcb_map_window(connection, probe);
    xcb_flush(connection);
    bool managed = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!managed && !xcb_connection_has_error(connection)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const int type = event->response_type & ~0x80;
            managed = managed || type == XCB_REPARENT_NOTIFY ||
                      (type == XCB_PROPERTY_NOTIFY &&
                       reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == wmState);
            std::free(event);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (managed || left.count() <= 0) break;
        pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left.count()));
    }
    xcb_destroy_window(connection, probe);
    roundTrip(connection);
    return managed;
}

namespace {

// The user a compositor runs as when the tests run as the super-user, which it
// refuses to run as.
bool asAnotherUser() { return ::geteuid() == 0; }

// Lets the user the test runs as onto an X server that lets only its own user
// on (XWayland): asked from a process of that user (the server's), as
// "xhost +si:localuser:NAME" does. False when the server did not take it.
bool letTheTestsUserOn(const std::string& display) {
    const passwd* user = ::getpwuid(::geteuid());
    if (!user) return false;
    const std::string address = std::string("localuser") + '\0' + user->pw_name;
    return runUnprivileged(
               [&] {
                   const XConnection x(display);
                   if (!x.ok()) return 1;
                   xcb_connection_t* connection = x.connection.get();
                   // Family 5: a server-interpreted address.
                   const xcb_void_cookie_t added = xcb_change_hosts_checked(
                       connection, XCB_HOST_MODE_INSERT, 5, static_cast<std::uint16_t>(address.size()),
                       reinterpret_cast<const std::uint8_t*>(address.data()));
                   xcb_generic_error_t* error = xcb_request_check(connection, added);
                   const bool ok = error == nullptr;
                   std::free(error);
                   return ok ? 0 : 1;
               },
               NobodyId) == 0;
}

} // namespace

void XDisplay::startCompositor(int width, int height) {
    // A compositor as the user's session runs it, with Debian's settings (its
    // bar, its keys), on no screen and no input device: the headless backend
    // with one output the size of the screen asked for, and XWayland started
    // with it rather than at the first X program.
    auto shared = std::make_shared<SharedFolder>();
    if (!shared->ok()) throw std::runtime_error("no folder to share with the compositor: " + shared->why());
    m_compositorFolder = shared;
    const fs::path folder = shared->path();
    m_runtimeDir = folder / "run";
    fs::create_directory(m_runtimeDir);
    const fs::path settings = folder / "config", session = folder / "session";
    {
        std::ofstream out(settings);
        out << "include /etc/sway/config\n"
            << "output HEADLESS-1 mode " << width << "x" << height << " position 0 0\n"
            << "xwayland force\n"
            // Where the compositor's displays are, told once they are there.
            << "exec sh -c 'printf \"%s\\n%s\\n\" \"$DISPLAY\" \"$WAYLAND_DISPLAY\" > " << session.string()
            << ".new && mv " << session.string() << ".new " << session.string() << "'\n";
    }
    fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read);
    std::vector<std::string> command = {"sway", "-c", settings.string()};
    if (asAnotherUser()) {
        if (::chown(m_runtimeDir.c_str(), NobodyId, NobodyId) != 0)
            throw std::runtime_error("cannot hand the compositor its runtime folder");
        command.insert(command.begin(), {"setpriv", "--reuid=" + std::to_string(NobodyId),
                                         "--regid=" + std::to_string(NobodyId), "--clear-groups", "--"});
    }
    fs::permissions(m_runtimeDir, fs::perms::owner_all);
    m_windowManagerGroup = spawn(command,
                                 environmentWith({{"XDG_RUNTIME_DIR", m_runtimeDir.string()},
                                                  {"HOME", folder.string()},
                                                  {"XDG_CONFIG_HOME", ""},
                                                  {"WLR_BACKENDS", "headless"},
                                                  {"WLR_LIBINPUT_NO_DEVICES", "1"},
                                                  {"DISPLAY", ""},
                                                  {"WAYLAND_DISPLAY", ""},
                                                  {"SWAYSOCK", ""}}),
                                 freshDir("compositor") / "output.txt", true);
    m_width = width;
    m_height = height;
    m_desktop = Desktop::Sway;
    m_clientDepth = windowManagerStart(Desktop::Sway).clientDepth;
    std::string told;
    if (!waitUntil(
            [&] {
                told = readFile(session);
                return std::count(told.begin(), told.end(), '\n') == 2;
            },
            std::chrono::seconds(60)))
        throw std::runtime_error("sway did not start its displays");
    std::istringstream lines(told);
    std::getline(lines, m_name);
    std::getline(lines, m_wayland);
    if (m_name.empty() || m_wayland.empty()) throw std::runtime_error("sway started without XWayland");
    for (const fs::directory_entry& entry : fs::directory_iterator(m_runtimeDir))
        if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) m_controlSocket = entry.path().string();
    if (asAnotherUser() && !letTheTestsUserOn(m_name))
        throw std::runtime_error("XWayland of sway does not let the tests' user on");
    if (!waitUntil([&] { return windowManagerName() == windowManagerStart(Desktop::Sway).name; },
                   std::chrono::seconds(60)))
        throw std::runtime_error("sway's window manager did not take XWayland");
}

std::optional<std::string> XDisplay::commandWindowManager(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command;
    if (m_desktop == Desktop::Sway)
        command = {"swaymsg", "-s", m_controlSocket};
    else if (m_desktop == Desktop::I3)
        command = {"i3-msg"};
    else if (m_desktop == Desktop::Herbstluftwm)
        command = {"herbstclient"};
    else
        return std::nullopt;
    command.insert(command.end(), arguments.begin(), arguments.end());
    int code = 0;
    std::string said = run(command, &code);
    if (code != 0) return std::nullopt;
    return said;
}

void XDisplay::killWindowManager() {
    if (isWayland()) throw std::logic_error("the compositor's window manager is its X server's");
    m_desktop = Desktop::Bare;
    if (m_windowManagerGroup <= 0) return;
    ::kill(-m_windowManagerGroup, SIGKILL);
    endProcess(m_windowManagerGroup, true, "the window manager");
    m_windowManagerGroup = -1;
    // Its windows are gone once no window names itself as a manager's check window.
    waitUntil([&] { return windowManagerName().empty(); }, std::chrono::seconds(60));
}

std::string XDisplay::windowManagerName() const {
    const std::string check = run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    const auto at = check.find("window id # ");
    if (at == std::string::npos) return {};
    const std::string id = check.substr(at + 12, check.find_first_of(" \n", at + 12) - at - 12);
    const std::string name = run({"xprop", "-id", id, "_NET_WM_NAME"});
    const auto first = name.find('"'), last = name.rfind('"');
    if (first == std::string::npos || last <= first) return {};
    return name.substr(first + 1, last - first - 1);
}

std::string XDisplay::activeWindow() const {
    const std::string line = run({"xprop", "-root", "_NET_ACTIVE_WINDOW"});
    const auto at = line.find("window id # ");
    if (at == std::string::npos) return {};
    const unsigned long id = std::stoul(line.substr(at + 12), nullptr, 16);
    return id == 0 ? std::string() : std::to_string(id);
}

std::string XDisplay::keyboardFocus() const {
    std::string id = run({"xdotool", "getwindowfocus"});
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

std::optional<XWindow> XDisplay::openOtherProgram(const std::string& text, int x, int y) {
    const std::string title = "other program " + std::to_string(m_otherPrograms.size() + 1);
    m_otherPrograms.push_back(spawn({"xmessage", "-title", title, "-geometry",
                                     "+" + std::to_string(x) + "+" + std::to_string(y), text},
                                    environmentWith({{"DISPLAY", m_name}}), freshDir("xmessage") / "output.txt"));
    return waitForWindow(title, std::chrono::seconds(60));
}

XDisplay::~XDisplay() { endAll(); }

void XDisplay::endAll() {
    for (const int pid : m_otherPrograms) endProcess(pid, false, "another program");
    m_topBar.reset();
    m_pictures.reset();
    if (m_windowManagerGroup > 0) endProcess(m_windowManagerGroup, true, "the window manager");
    if (m_pid > 0) endProcess(m_pid, false, "the X server");
}

std::string XDisplay::run(const std::vector<std::string>& arguments, int* exitCode) const {
    const fs::path output = freshDir("xtool") / "output.txt";
    std::map<std::string, std::string> environment = {{"DISPLAY", m_name}};
    if (isWayland()) {
        environment["WAYLAND_DISPLAY"] = m_wayland;
        environment["XDG_RUNTIME_DIR"] = m_runtimeDir.string();
        environment["SWAYSOCK"] = m_controlSocket;
    }
    const int pid = spawn(arguments, environmentWith(environment), output);
    // A tool that waits for something that never happens (a focus that is not
    // given) is killed, so no test waits without end. (The bound is kept here
    // rather than by a timeout program in front of each tool: the tests start
    // tools by the thousand, and a second program each doubled their cost.)
    int status = 0;
    if (!waitForEnd(pid, std::chrono::seconds(15), status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (exitCode) *exitCode = exitCodeOf(status);
    return readFile(output);
}

std::vector<XWindow> XDisplay::windows() const {
    // Read over a connection of the test's own: the tests ask for the windows
    // many times a second, and a tool started for each window each time cost
    // more than the program under test.
    std::vector<XWindow> result;
    const XConnection x(m_name);
    if (!x.ok()) return result;
    xcb_connection_t* connection = x.connection.get();
    const xcb_window_t root = x.screen->root;
    const xcb_atom_t netName = internAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t hidden = internAtom(connection, "_NET_WM_STATE_HIDDEN");
    // A window manager puts each top-level window into a frame of its own (which
    // has no class): the program's windows are then further down. As the X
    // tools search: a level's windows in stacking order, then the levels below
    // each of them.
    std::vector<xcb_window_t> found;
    const std::function<void(xcb_window_t, int)> search = [&](xcb_window_t parent, int depth) {
        const auto tree = boundedReply(connection, xcb_query_tree(connection, parent), xcb_query_tree_reply);
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count; ++i) {
            const auto attributes = boundedReply(connection, xcb_get_window_attributes(connection, children[i]),
                                                 xcb_get_window_attributes_reply);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            const std::string windowClass = propertyText(connection, children[i], XCB_ATOM_WM_CLASS);
            // The class is the second of the two names the property holds.
            const auto instanceEnd = windowClass.find('\0');
            if (instanceEnd == std::string::npos || instanceEnd + 1 >= windowClass.size() ||
                windowClass[instanceEnd + 1] == '\0')
                continue;
            found.push_back(children[i]);
        }
        if (depth + 1 <= m_clientDepth)
            for (int i = 0; i < count; ++i) search(children[i], depth + 1);
    };
    search(root, 1);
    for (const xcb_window_t id : found) {
        XWindow window;
        window.id = std::to_string(id);
        // A window that goes while it is asked about is no longer there: it is left out.
        const auto geometry = boundedReply(connection, xcb_get_geometry(connection, id), xcb_get_geometry_reply);
        if (!geometry) continue;
        const auto place = boundedReply(
            connection,
            xcb_translate_coordinates(connection, id, root, static_cast<std::int16_t>(-geometry->border_width),
                                      static_cast<std::int16_t>(-geometry->border_width)),
            xcb_translate_coordinates_reply);
        if (!place) continue;
        window.x = place->dst_x;
        window.y = place->dst_y;
        window.width = geometry->width;
        window.height = geometry->height;
        window.name = propertyText(connection, id, netName);
        if (window.name.empty()) window.name = propertyText(connection, id, XCB_ATOM_WM_NAME);
        // The manager's own helper windows (mutter's, xfwm4's) wait off the screen.
        if (window.right() <= 0 || window.bottom() <= 0) continue;
        if (m_hiddenStayMapped) {
            const std::string states = propertyText(connection, id, state);
            bool isHidden = false;
            for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= states.size(); at += sizeof(xcb_atom_t)) {
                xcb_atom_t atom = 0;
                std::memcpy(&atom, states.data() + at, sizeof atom);
                isHidden = isHidden || atom == hidden;
            }
            if (isHidden) continue;
        }
        result.push_back(window);
    }
    return result;
}

bool XDisplay::readGeometry(const std::string& id, XWindow& window) const {
    int code = 0;
    const std::string info = run({"xwininfo", "-id", id}, &code);
    if (code != 0) return false;
    std::istringstream geometry(info);
    for (std::string line; std::getline(geometry, line);) {
        const auto value = [&](const char* label, int& field) {
            const auto at = line.find(label);
            if (at != std::string::npos) field = std::atoi(line.c_str() + at + std::char_traits<char>::length(label));
        };
        value("Absolute upper-left X:", window.x);
        value("Absolute upper-left Y:", window.y);
        value("Width:", window.width);
        value("Height:", window.height);
    }
    return true;
}

std::optional<XWindow> XDisplay::findWindow(const std::string& name, bool prefix) const {
    for (const XWindow& window : windows())
        if (window.name == name || (prefix && window.name.rfind(name, 0) == 0)) return window;
    return std::nullopt;
}

std::optional<XWindow> XDisplay::waitForWindow(const std::string& name, std::chrono::milliseconds limit,
                                               bool prefix) const {
    std::optional<XWindow> found;
    waitUntil([&] { return (found = findWindow(name, prefix)).has_value(); }, limit);
    return found;
}

bool XDisplay::typeKeys(const XWindow& window, const std::vector<std::string>& keys) const {
    // One connection for both: the server takes the focus change before the
    // keys. (Waiting for the focus to show instead can wait for ever when the
    // toolkit hands it on to a window of its own.)
    int code = 0;
    std::vector<std::string> arguments = {"xdotool", "windowfocus", window.id, "key", "--delay", "50"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    run(arguments, &code);
    return code == 0;
}

bool XDisplay::pressKeys(const std::vector<std::string>& keys) const {
    int code = 0;
    std::vector<std::string> arguments = {"xdotool", "key", "--delay", "50"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    run(arguments, &code);
    return code == 0;
}

bool XDisplay::click(int x, int y, int button) const {
    int code = 0;
    run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", std::to_string(button)}, &code);
    return code == 0;
}

bool XDisplay::movePointer(int x, int y) const {
    int code = 0;
    run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}, &code);
    return code == 0;
}

bool XDisplay::drag(int fromX, int fromY, int toX, int toY) const {
    std::vector<std::string> arguments = {"xdotool", "mousemove", "--sync", std::to_string(fromX), std::to_string(fromY),
                                          "mousedown", "1"};
    constexpr int Steps = 4;
    for (int step = 1; step <= Steps; ++step)
        for (const std::string& word : {std::string("mousemove"), std::string("--sync"),
                                        std::to_string(fromX + (toX - fromX) * step / Steps),
                                        std::to_string(fromY + (toY - fromY) * step / Steps)})
            arguments.push_back(word);
    arguments.insert(arguments.end(), {"mouseup", "1"});
    int code = 0;
    run(arguments, &code);
    return code == 0;
}

bool XDisplay::dragWindow(const XWindow& window, int fromX, int fromY, int toX, int toY,
                          std::chrono::milliseconds limit) const {
    const auto pointerTo = [this](int x, int y) {
        int code = 0;
        run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}, &code);
        return code == 0;
    };
    const auto where = [&] {
        XWindow now = window;
        return readGeometry(window.id, now) ? std::optional<std::pair<int, int>>(std::pair(now.x, now.y)) : std::nullopt;
    };
    const std::optional<std::pair<int, int>> start = where();
    int code = 0;
    run({"xdotool", "mousemove", "--sync", std::to_string(fromX), std::to_string(fromY), "mousedown", "1"}, &code);
    if (!start || code != 0) return false;
    // Small steps towards the end until the window has followed one of them.
    constexpr int Steps = 40;
    const auto along = [&](int step) {
        return std::pair(fromX + (toX - fromX) * step / Steps, fromY + (toY - fromY) * step / Steps);
    };
    bool follows = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (int step = 1; step < Steps && !follows && std::chrono::steady_clock::now() < deadline; ++step) {
        const auto [x, y] = along(step);
        if (!pointerTo(x, y)) break;
        follows = waitUntil([&] { return where() != start; }, std::chrono::milliseconds(500));
    }
    bool ended = follows && pointerTo(toX, toY);
    // The window at rest where the pointer left it: two looks in a row alike.
    std::optional<std::pair<int, int>> last;
    ended = ended && waitUntil(
                         [&] {
                             const std::optional<std::pair<int, int>> now = where();
                             const bool still = now && now == last;
                             last = now;
                             return still;
                         },
                         limit);
    run({"xdotool", "mouseup", "1"}, &code);
    return ended && code == 0;
}

bool XDisplay::minimise(const XWindow& window, const XWindow& witness, int x, int y) const {
    // One connection: the manager gets the minimise before the move.
    int code = 0;
    run({"xdotool", "windowminimize", window.id, "windowmove", witness.id, std::to_string(x), std::to_string(y)},
        &code);
    if (code != 0) return false;
    return waitUntil(
        [&] {
            const std::optional<XWindow> moved = findWindow(witness.name);
            return !moved || (moved->x != witness.x || moved->y != witness.y);
        },
        std::chrono::seconds(30));
}

bool XDisplay::activate(const XWindow& window) const {
    int code = 0;
    run({"xdotool", "windowactivate", window.id}, &code);
    return code == 0;
}

bool XDisplay::place(const XWindow& window, int x, int y, int width, int height) const {
    int code = 0;
    run({"xdotool", "windowsize", window.id, std::to_string(width), std::to_string(height), "windowmove", window.id,
         std::to_string(x), std::to_string(y)},
        &code);
    return code == 0;
}

bool XDisplay::close(const XWindow& window, std::chrono::milliseconds limit) const {
    const auto shown = [&] {
        const std::vector<XWindow> all = windows();
        return std::any_of(all.begin(), all.end(), [&](const XWindow& w) { return w.id == window.id; });
    };
    return requestClose(window) && waitUntil([&] { return !shown(); }, limit);
}

bool XDisplay::requestClose(const XWindow& window) const {
    // Now, from a pager or task bar: what the user asked for.
    return askWindowManager(window, "_NET_CLOSE_WINDOW", {0u, 2u});
}

bool XDisplay::setMaximised(const XWindow& window, bool maximised) const {
    // Add or remove both states, from a pager or task bar.
    return askWindowManager(window, "_NET_WM_STATE",
                            {maximised ? 1u : 0u, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", 2u});
}

bool XDisplay::setKeptAbove(const XWindow& window, bool above) const {
    return askWindowManager(window, "_NET_WM_STATE", {above ? 1u : 0u, "_NET_WM_STATE_ABOVE", 0u, 2u});
}

bool XDisplay::setSkipPager(const XWindow& window, bool skip) const {
    return askWindowManager(window, "_NET_WM_STATE", {skip ? 1u : 0u, "_NET_WM_STATE_SKIP_PAGER", 0u, 2u});
}

bool XDisplay::askToActivate(const XWindow& window) const {
    // From a pager or task bar, now.
    return askWindowManager(window, "_NET_ACTIVE_WINDOW", {2u, 0u});
}

bool XDisplay::moveThroughTheManager(const XWindow& window, int x, int y) const {
    // North-west gravity, x and y given, from a pager; the client's place.
    return askWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                            {(2u << 12) | (1u << 8) | (1u << 9) | 1u, static_cast<std::uint32_t>(x),
                             static_cast<std::uint32_t>(y)});
}

bool XDisplay::placeThroughTheManager(const XWindow& window, int x, int y, int width, int height) const {
    // North-west gravity, all four given, from a pager.
    return askWindowManager(window, "_NET_MOVERESIZE_WINDOW",
                            {(2u << 12) | (0xFu << 8) | 1u, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                             static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
}

bool XDisplay::rootHas(const std::string& property) const {
    const XConnection x(m_name);
    if (!x.ok()) return false;
    return !propertyText(x.connection.get(), x.screen->root, internAtom(x.connection.get(), property)).empty();
}

std::vector<std::string> XDisplay::supported() const { return propertyValues(run({"xprop", "-root", "_NET_SUPPORTED"})); }

bool XDisplay::askWindowManager(const XWindow& window, const std::string& request,
                                const std::vector<std::variant<std::uint32_t, const char*>>& data) const {
    const XConnection x(m_name);
    if (!x.ok()) return false;
    xcb_connection_t* connection = x.connection.get();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(std::stoul(window.id));
    message.type = internAtom(connection, request);
    if (message.type == XCB_ATOM_NONE || data.size() > 5) return false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        message.data.data32[i] = std::holds_alternative<std::uint32_t>(data[i])
                                     ? std::get<std::uint32_t>(data[i])
                                     : internAtom(connection, std::get<const char*>(data[i]));
        if (message.data.data32[i] == XCB_ATOM_NONE && std::holds_alternative<const char*>(data[i])) return false;
    }
    xcb_send_event(connection, 0, x.screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // The connection ends right after: a busy server that sees it closed
    // before it has read the message drops the message unread. The server
    // answers a request in turn, so once this answer is in, the message has
    // gone to the window manager.
    return roundTrip(connection);
}

Screenshot XDisplay::screenshot() const {
    if (isWayland()) {
        // XWayland's root holds none of the windows: the compositor's own
        // picture, as a portable pixmap (a header "P6 WIDTH HEIGHT 255" and
        // three bytes a pixel).
        const fs::path file = freshDir("screenshot") / "screen.ppm";
        int code = 0;
        run({"grim", "-t", "ppm", file.string()}, &code);
        const std::string data = readFile(file);
        std::istringstream header(data);
        std::string magic;
        int width = 0, height = 0, maximum = 0;
        header >> magic >> width >> height >> maximum;
        const auto start = static_cast<std::size_t>(header.tellg()) + 1;
        if (code != 0 || magic != "P6" || maximum != 255 || width <= 0 || height <= 0 ||
            data.size() < start + std::size_t(width) * height * 3)
            throw std::runtime_error("cannot read the screen of sway on " + m_name);
        Screenshot picture;
        picture.width = width;
        picture.height = height;
        picture.pixels.resize(std::size_t(width) * height);
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(data.data() + start + i * 3);
            picture.pixels[i] = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        }
        std::error_code ignored;
        fs::remove_all(file.parent_path(), ignored);
        return picture;
    }
    // One GetImage of the root reads what the server shows. (xwd takes another
    // road as soon as windows differ in colormap, as a toolkit's windows do from
    // the window manager's frames: it then reads window by window, leaves the
    // clients inside the frames out, and packs the pixels three bytes each into
    // lines it sizes for four.)
    const XConnection x(m_name);
    if (!x.ok()) throw std::runtime_error("cannot connect to " + m_name);
    std::optional<Screenshot> picture =
        imageOf(x.connection.get(), x.screen, x.screen->root, 0, 0, x.screen->width_in_pixels, x.screen->height_in_pixels);
    if (!picture) throw std::runtime_error("cannot read the screen of " + m_name);
    return std::move(*picture);
}

bool XDisplay::keepWindowPictures() {
    if (isWayland()) return true;
    auto x = std::make_shared<XConnection>(m_name);
    if (!x->ok()) return false;
    xcb_connection_t* connection = x->connection.get();
    const auto version = boundedReply(connection, xcb_composite_query_version(connection, 0, 4),
                                      xcb_composite_query_version_reply);
    if (!version) return false;
    const xcb_void_cookie_t redirected =
        xcb_composite_redirect_subwindows_checked(connection, x->screen->root, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_generic_error_t* error = xcb_request_check(connection, redirected);
    std::free(error);
    if (error) return false;
    m_pictures = x;
    return true;
}

std::optional<XDisplay::TopLevelPicture> XDisplay::topLevelPicture(const XWindow& window) const {
    const XConnection x(m_name);
    if (!x.ok()) return std::nullopt;
    xcb_connection_t* connection = x.connection.get();
    if (!boundedReply(connection, xcb_composite_query_version(connection, 0, 4), xcb_composite_query_version_reply))
        return std::nullopt;
    const std::optional<XWindow> place = topLevelPlace(connection, window);
    if (!place) return std::nullopt;
    TopLevelPicture result;
    result.place = *place;
    const xcb_window_t top = static_cast<xcb_window_t>(std::stoul(place->id));
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    const xcb_void_cookie_t named = xcb_composite_name_window_pixmap_checked(connection, top, pixmap);
    xcb_generic_error_t* error = xcb_request_check(connection, named);
    std::free(error);
    if (error) return std::nullopt;
    std::optional<Screenshot> picture = imageOf(connection, x.screen, pixmap, 0, 0, result.place.width,
                                                result.place.height);
    xcb_free_pixmap(connection, pixmap);
    roundTrip(connection);
    if (!picture) return std::nullopt;
    result.picture = std::move(*picture);
    return result;
}

std::vector<std::uint32_t> XDisplay::cardinals(const XWindow& window, const std::string& property) const {
    const XConnection x(m_name);
    if (!x.ok()) return {};
    const std::string bytes = propertyText(x.connection.get(), static_cast<xcb_window_t>(std::stoul(window.id)),
                                           internAtom(x.connection.get(), property));
    std::vector<std::uint32_t> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

std::vector<std::string> XDisplay::atoms(const XWindow& window, const std::string& property) const {
    return propertyValues(run({"xprop", "-id", window.id, property}));
}

std::string XDisplay::transientFor(const XWindow& window) const {
    const std::string line = run({"xprop", "-id", window.id, "WM_TRANSIENT_FOR"});
    const auto at = line.find("window id # ");
    if (at == std::string::npos) return {};
    return std::to_string(std::stoul(line.substr(at + 12), nullptr, 16));
}

std::optional<FrameExtents> XDisplay::frameExtents(const XWindow& window) const {
    const std::vector<int> values = numbers(propertyValues(run({"xprop", "-id", window.id, "_NET_FRAME_EXTENTS"})));
    if (values.size() != 4) return std::nullopt;
    return FrameExtents{values[0], values[1], values[2], values[3]};
}

XWindow XDisplay::framed(const XWindow& window) const {
    // A window the manager gave no frame stays a child of the root; the extents
    // a manager writes can outlive a frame it took away (mutter leaves them),
    // and a frame window can reach past what shows of it (mutter's invisible
    // borders): the frame is the extents round a client that has a frame.
    const std::string tree = run({"xwininfo", "-id", window.id, "-tree"});
    const auto idAfter = [&](const char* label) {
        const auto at = tree.find(label);
        if (at == std::string::npos) return std::string();
        const auto start = at + std::char_traits<char>::length(label);
        return tree.substr(start, tree.find_first_of(" \n", start) - start);
    };
    const std::string root = idAfter("Root window id: "), parent = idAfter("Parent window id: ");
    XWindow outer = window;
    if (parent.empty() || parent == root) return outer;
    if (const std::optional<FrameExtents> frame = frameExtents(window)) {
        outer.x -= frame->left;
        outer.y -= frame->top;
        outer.width += frame->left + frame->right;
        outer.height += frame->top + frame->bottom;
        return outer;
    }
    // A manager that tells no window its extents (twm): its frame is what
    // shows. (One that does tells none of a window it gave no frame.)
    const std::vector<std::string> listed = supported();
    if (std::find(listed.begin(), listed.end(), "_NET_FRAME_EXTENTS") != listed.end()) return outer;
    const XConnection x(m_name);
    if (!x.ok()) return outer;
    if (std::optional<XWindow> top = topLevelPlace(x.connection.get(), window)) {
        top->name = window.name;
        return *top;
    }
    return outer;
}

std::optional<bool> XDisplay::stackedAbove(const XWindow& upper, const XWindow& lower) const {
    const XConnection x(m_name);
    if (!x.ok()) return std::nullopt;
    xcb_connection_t* connection = x.connection.get();
    const xcb_window_t root = x.screen->root;
    const auto tree = boundedReply(connection, xcb_query_tree(connection, root), xcb_query_tree_reply);
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const std::vector<xcb_window_t> order(children, children + xcb_query_tree_children_length(tree.get()));
    // Where the root's child that holds the window stands in that order.
    const auto placeOf = [&](const XWindow& window) -> std::optional<std::size_t> {
        xcb_window_t at = static_cast<xcb_window_t>(std::stoul(window.id));
        for (;;) {
            const auto up = boundedReply(connection, xcb_query_tree(connection, at), xcb_query_tree_reply);
            if (!up) return std::nullopt;
            if (up->parent == root) break;
            at = up->parent;
        }
        const auto found = std::find(order.begin(), order.end(), at);
        if (found == order.end()) return std::nullopt;
        return static_cast<std::size_t>(found - order.begin());
    };
    const std::optional<std::size_t> above = placeOf(upper), below = placeOf(lower);
    if (!above || !below) return std::nullopt;
    return *above > *below;
}

ScreenBox XDisplay::workArea() const {
    const std::vector<int> values = numbers(propertyValues(run({"xprop", "-root", "_NET_WORKAREA"})));
    if (values.size() < 4) return ScreenBox{0, 0, m_width, m_height};
    return ScreenBox{values[0], values[1], values[0] + values[2], values[1] + values[3]};
}

bool XDisplay::reserveTopBar(int height) {
    auto x = std::make_shared<XConnection>(m_name);
    if (!x->ok()) return false;
    xcb_connection_t* connection = x->connection.get();
    const xcb_window_t bar = xcb_generate_id(connection);
    const std::uint32_t background = 0x303030;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, bar, x->screen->root, 0, 0,
                      static_cast<std::uint16_t>(m_width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, x->screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    const xcb_atom_t type = internAtom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = internAtom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, bar, type, XCB_ATOM_ATOM, 32, 1, &dock);
    // Left, right, top, bottom, and where along each edge the strip lies.
    const std::uint32_t strut[12] = {0, 0, static_cast<std::uint32_t>(height), 0, 0, 0, 0, 0,
                                     0, static_cast<std::uint32_t>(m_width - 1), 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, bar, internAtom(connection, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, bar, internAtom(connection, "_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_map_window(connection, bar);
    if (xcb_flush(connection) <= 0) return false;
    m_topBar = x;
    return waitUntil([&] { return workArea().top == height; }, std::chrono::seconds(30));
}

// --- a window of the test's own -----------------------------------------------------------

struct KeyWitness::State {
    explicit State(const std::string& display) : x(display) {}
    XConnection x;
    xcb_window_t window = 0;
    std::atomic<int> keys{0};
    std::atomic<bool> stop{false};
    std::thread events;
};

KeyWitness::KeyWitness(const XDisplay& display, const std::string& title, int x, int y, int width, int height)
    : m_display(display), m_title(title), m_state(std::make_unique<State>(display.name())) {
    State& state = *m_state;
    if (!state.x.ok()) return;
    xcb_connection_t* connection = state.x.connection.get();
    state.window = xcb_generate_id(connection);
    const std::uint32_t values[] = {Colour, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, state.window, state.x.screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      state.x.screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, state.window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, state.window, internAtom(connection, "_NET_WM_NAME"),
                        internAtom(connection, "UTF8_STRING"), 8, static_cast<std::uint32_t>(title.size()),
                        title.data());
    static constexpr char Class[] = "keywitness\0KeyWitness";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, state.window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof Class, Class);
    // WM_HINTS: it takes the keyboard (input), shown normally.
    const std::uint32_t hints[9] = {1 | 2, 1, 1, 0, 0, 0, 0, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, state.window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    // WM_NORMAL_HINTS: the place is the program's own (USPosition, PPosition).
    std::uint32_t normal[18] = {1 | 4};
    normal[1] = static_cast<std::uint32_t>(x);
    normal[2] = static_cast<std::uint32_t>(y);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, state.window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, normal);
    xcb_map_window(connection, state.window);
    xcb_flush(connection);
    state.events = std::thread([&state] {
        xcb_connection_t* events = state.x.connection.get();
        while (!state.stop) {
            xcb_generic_event_t* event = xcb_wait_for_event(events);
            if (!event) return;  // the connection broke
            const std::uint8_t type = event->response_type & ~0x80;
            if (type == XCB_KEY_PRESS) ++state.keys;
            // Paints what is exposed, as a program does: a compositing manager
            // shows a window it has taken up once the window has drawn.
            if (type == XCB_EXPOSE) {
                const auto* exposed = reinterpret_cast<const xcb_expose_event_t*>(event);
                xcb_clear_area(events, 0, exposed->window, static_cast<std::int16_t>(exposed->x),
                               static_cast<std::int16_t>(exposed->y), exposed->width, exposed->height);
                xcb_flush(events);
            }
            std::free(event);
        }
    });
}

KeyWitness::~KeyWitness() {
    State& state = *m_state;
    if (!state.events.joinable()) return;
    state.stop = true;
    // An event of its own wakes the thread that waits for one.
    xcb_client_message_event_t wake{};
    wake.response_type = XCB_CLIENT_MESSAGE;
    wake.format = 32;
    wake.window = state.window;
    wake.type = XCB_ATOM_STRING;
    xcb_connection_t* connection = state.x.connection.get();
    xcb_send_event(connection, 0, state.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&wake));
    xcb_destroy_window(connection, state.window);
    xcb_flush(connection);
    state.events.join();
}

std::optional<XWindow> KeyWitness::waitUntilShown(std::chrono::milliseconds limit) const {
    return m_display.waitForWindow(m_title, limit);
}

int KeyWitness::keysPressed() const { return m_state->keys; }

// --- screenshots ------------------------------------------------------------------------

Screenshot Screenshot::crop(int x, int y, int cropWidth, int cropHeight) const {
    const int left = std::clamp(x, 0, width), top = std::clamp(y, 0, height);
    const int right = std::clamp(x + cropWidth, left, width), bottom = std::clamp(y + cropHeight, top, height);
    Screenshot part;
    part.width = right - left;
    part.height = bottom - top;
    part.pixels.reserve(std::size_t(part.width) * part.height);
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column) part.pixels.push_back(pixel(column, row));
    return part;
}

std::size_t Screenshot::colourCount() const {
    std::vector<std::uint32_t> colours = pixels;
    std::sort(colours.begin(), colours.end());
    return static_cast<std::size_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
}

std::size_t Screenshot::differingPixels(const Screenshot& other) const {
    if (other.width != width || other.height != height) return pixels.size();
    std::size_t count = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) count += pixels[i] != other.pixels[i];
    return count;
}

bool Screenshot::savePng(const fs::path& file) const {
    const auto bigEndian = [](std::string& out, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift & 0xFF));
    };
    const auto chunk = [&](std::string& out, const char* type, const std::string& body) {
        bigEndian(out, static_cast<std::uint32_t>(body.size()));
        const std::string typed = std::string(type, 4) + body;
        out += typed;
        bigEndian(out, static_cast<std::uint32_t>(
                           ::crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    };
    std::string raw;
    raw.reserve((std::size_t(width) * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixel(x, y);
            raw.push_back(static_cast<char>(p >> 16 & 0xFF));
            raw.push_back(static_cast<char>(p >> 8 & 0xFF));
            raw.push_back(static_cast<char>(p & 0xFF));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (::compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                   static_cast<uLong>(raw.size())) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::string header;
    bigEndian(header, static_cast<std::uint32_t>(width));
    bigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    std::ofstream out(file, std::ios::binary);
    out << png;
    return static_cast<bool>(out);
}

std::optional<fs::path> screenshotFolder() {
    const char* folder = std::getenv("ZELVO_SCREENSHOTS");
    if (!folder || !*folder) return std::nullopt;
    fs::create_directories(folder);
    return fs::path(folder);
}

void keepScreenshot(const Screenshot& picture, const std::string& name) {
    if (const auto folder = screenshotFolder()) picture.savePng(*folder / (name + ".png"));
}

// --- the plotter ---------------------------------------------------------------------

Plotter::Plotter(const XDisplay* display, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment, const std::string& program)
    : m_output(freshDir("plotter") / "output.txt") {
    std::map<std::string, std::string> changes = environment;
    if (display) {
        changes["DISPLAY"] = display->name();
        changes.emplace("QT_QPA_PLATFORM", "");
    } else {
        changes["DISPLAY"] = "";
        changes["QT_QPA_PLATFORM"] = "offscreen";
    }
    // The servers of these tests are on 127.0.0.1: the plotter reaches them
    // straight, whatever proxy the machine names, and the test process keeps
    // its own environment for the tests after it.
    for (const auto& [name, value] : proxyBypass()) changes.emplace(name, value);
    // Every chart window reads the tidal-stream data file; these tests are about
    // the start, not about the box that says the file is missing.
    std::filesystem::create_directories(programDir() / "PolHydro");
    std::ofstream(programDir() / "PolHydro" / "CS3_10HC.dat", std::ios::app);
    std::vector<std::string> args = {program.empty() ? std::string(ZELVOC_PATH) : program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    m_pid = spawn(args, environmentWith(changes), m_output);
}

Plotter::~Plotter() {
    if (!isRunning()) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
}

bool Plotter::isRunning() {
    if (m_exitCode) return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_exitCode = exitCodeOf(status);
        return false;
    }
    return true;
}

void Plotter::signal(int signal) const { ::kill(m_pid, signal); }

std::optional<int> Plotter::waitForExit(std::chrono::milliseconds limit) {
    waitUntil([this] { return !isRunning(); }, limit);
    return m_exitCode;
}

std::string Plotter::output() const { return readFile(m_output); }

int loopbackSocket(int& port) {
    port = 0;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(s);
        return -1;
    }
    port = ntohs(address.sin_port);
    return s;
}

int feedPlotter(const std::string& text, std::string* said) {
    const fs::path output = freshDir("feed") / "output.txt";
    const int pid = spawn({ZELVOC_PATH, "--feed", text}, environmentWith({}), output);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (said) *said = readFile(output);
    return exitCodeOf(status);
}

namespace {

// Hands the running plotter a text through its feed socket, as "ZelvoC --feed"
// does, and returns its answer: "A", or "R" and the reason; none when nobody
// listens or no answer comes within the limit.
std::optional<std::string> feedAnswer(const std::string& text, std::chrono::milliseconds limit) {
    const char* run = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = run ? run : "/tmp", name = std::string(MainProgramMutexName) + ".feed";
    sockaddr_un address{};
    std::string path = folder + "/" + name;
    // A path longer than an address holds is reached through its folder, as
    // the plotter reaches it.
    FileDescriptor folderFd;
    if (path.size() >= sizeof address.sun_path) {
        folderFd.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        path = "/proc/self/fd/" + std::to_string(folderFd.get()) + "/" + name;
    }
    const FileDescriptor s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.isOpen() || path.size() >= sizeof address.sun_path) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The text and its end, a zero byte.
    const std::string sent = text + '\0';
    if (::connect(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::send(s.get(), sent.data(), sent.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(sent.size()))
        return std::nullopt;
    std::string answer;
    const auto until = std::chrono::steady_clock::now() + limit;
    // The plotter answers and closes: the answer is whole at the end of the stream.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd wait{s.get(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
        char buffer[256];
        const ssize_t got = ::recv(s.get(), buffer, sizeof buffer, 0);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    if (answer.empty()) return std::nullopt;
    return answer;
}

} // namespace

std::optional<double> timeFeedAnswer(std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    const std::optional<std::string> answer = feedAnswer("", limit);
    if (!answer || answer->front() != 'A') return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::optional<int> Plotter::end(std::chrono::milliseconds limit) {
    // Until its start-up is over a termination signal ends the plotter at once,
    // as any program's: the desktop's request waits for the plotter to take a
    // text, which it does from the end of its start-up on. A line with nothing
    // in it moves nothing where a port takes it.
    const std::string stillStarting = "Rthe plotter is still starting";
    waitUntil(
        [&] {
            if (!isRunning()) return true;
            const std::optional<std::string> answer = feedAnswer("\r\n", limit);
            return answer && *answer != stillStarting;
        },
        limit);
    signal(SIGTERM);
    return waitForExit(limit);
}

} // namespace zelvo::test
