#pragma once
// The plotter as the navigator runs it: the real ZelvoC program on a private X
// server of its own, seen from outside through what X shows of its windows and
// what it writes (settings, log, chart picture). Every wait is a poll for a
// condition with a deadline.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct xcb_connection_t;

namespace zelvo::test {

// Polls the condition every 50 ms until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// The atom of the name on the connection (XCB_ATOM_NONE when it cannot be had).
std::uint32_t internAtom(xcb_connection_t* connection, std::string_view name);

// One top-level window as X shows it.
struct XWindow {
    std::string id;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
};

// The first of the windows with exactly this name.
std::optional<XWindow> named(const std::vector<XWindow>& windows, const std::string& name);

// An NMEA sentence of the body: "$", the body, "*", its checksum and CR LF.
std::string nmeaSentence(const std::string& body);
// A latitude or longitude as a sentence writes it: degrees, `width` digits
// wide, and minutes.
std::string degreesMinutes(double value, int width);
// A GGA fix at degrees north and east.
std::string ggaSentence(double latitude, double longitude);

// What the X server shows, read back from the root window: 0xRRGGBB per pixel.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // The part of the picture a window covers (cut at the picture's edges).
    Screenshot crop(int x, int y, int cropWidth, int cropHeight) const;
    Screenshot crop(const XWindow& window) const { return crop(window.x, window.y, window.width, window.height); }
    // The number of different colours: a black or blank window has one.
    std::size_t colourCount() const;
    // Pixels that differ from the other picture of the same size.
    std::size_t differingPixels(const Screenshot& other) const;
    // Written as PNG, so that a person can look at what the test saw.
    bool savePng(const std::filesystem::path& file) const;
};

// Where a test keeps its screenshots for a person to look at: $ZELVO_SCREENSHOTS
// when set (created), else nothing is kept.
std::optional<std::filesystem::path> screenshotFolder();
// Saves the picture there as <name>.png when a folder is set.
void keepScreenshot(const Screenshot& picture, const std::string& name);

// Whether the display runs a window manager, as an ordinary desktop does, and
// which: WindowManager is openbox, the one most tests run under; then those of
// the common Linux desktops (GNOME's mutter, metacity, XFCE's xfwm4, KDE's
// kwin); then the managers that people run on their own, each of which does
// something the others do not: i3 frames windows without telling the frame,
// twm and fluxbox own no manager selection (twm names itself nowhere), jwm and
// herbstluftwm keep no dialog above its main window, spectrwm grants no move a
// program asks for, awesome and icewm; and sway, a Wayland compositor whose
// X server (XWayland, in place of Xvfb) the program then runs on. Each from its
// Debian package. Declining is the tests' own manager that turns down the
// first move the "Cursor" panel asks for after a pager moved another window.
enum class Desktop {
    Bare,
    WindowManager,
    Openbox = WindowManager,
    Mutter,
    Metacity,
    Xfwm,
    KWin,
    I3,
    Twm,
    Fluxbox,
    Jwm,
    Herbstluftwm,
    Spectrwm,
    Awesome,
    IceWM,
    Sway,
    Declining
};

// The desktop's name for a test's name ("Openbox", "Mutter", ...).
std::string desktopName(Desktop desktop);
// Whether the desktop's window manager is installed on this machine (the bare
// desktop always is).
bool isInstalled(Desktop desktop);

// The frame a window manager puts round a window: its _NET_FRAME_EXTENTS.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// A screen rectangle; right and bottom excluded.
struct ScreenBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool contains(const XWindow& window) const {
        return window.x >= left && window.y >= top && window.right() <= right && window.bottom() <= bottom;
    }
};

// A private X server (Xvfb) for one test, ended with the object; with a window
// manager on it when asked.
class XDisplay {
public:
    // Desktop::Sway: the display is the compositor's XWayland, not an Xvfb.
    XDisplay(int width = 1280, int height = 1024, Desktop desktop = Desktop::Bare);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    const std::string& name() const { return m_name; }
    // Whether the X server is a Wayland compositor's (XWayland): what it shows
    // is then read from the compositor, and the manager is the compositor's.
    bool isWayland() const { return !m_wayland.empty(); }

    // The top-level windows shown (named or not): mapped, and not minimised.
    std::vector<XWindow> windows() const;
    // The first mapped window whose name is exactly this (or begins with it).
    std::optional<XWindow> findWindow(const std::string& name, bool prefix = false) const;
    // Waits for such a window.
    std::optional<XWindow> waitForWindow(const std::string& name, std::chrono::milliseconds limit,
                                         bool prefix = false) const;
    // Gives the window the keyboard focus and types the keys (xdotool key names).
    bool typeKeys(const XWindow& window, const std::vector<std::string>& keys) const;
    // Types the keys to whatever holds the keyboard now (an open menu, say).
    bool pressKeys(const std::vector<std::string>& keys) const;
    // Moves the pointer to a place on the screen and clicks a button there (1 left, 3 right).
    bool click(int x, int y, int button = 1) const;
    // Moves the pointer without a click.
    bool movePointer(int x, int y) const;
    // Presses the left button at one place, moves the pointer to the other in
    // a few steps and lets go there, as the navigator drags.
    bool drag(int fromX, int fromY, int toX, int toY) const;
    // Drags the window by the point of its frame as the navigator does: holds
    // the button and moves the pointer on until the window follows (a loaded
    // window manager takes the move up late, from where the pointer is then),
    // then to the end, and lets go once the window stands still. False when
    // the window never follows within the limit.
    bool dragWindow(const XWindow& window, int fromX, int fromY, int toX, int toY,
                    std::chrono::milliseconds limit) const;
    // Asks the window manager to minimise the window as its minimise button does
    // (WM_CHANGE_STATE to IconicState), then to move the witness (another
    // window) to the point, and waits until the witness stands there: the
    // manager has handled the minimise by then, whatever it made of it.
    bool minimise(const XWindow& window, const XWindow& witness, int x, int y) const;
    // Asks the window manager to activate the window, as a task bar does: an
    // iconified window is restored.
    bool activate(const XWindow& window) const;
    // Asks the window manager to close the window as its close button does
    // (_NET_CLOSE_WINDOW), whichever window holds the keyboard, and waits
    // until the window is gone.
    bool close(const XWindow& window, std::chrono::milliseconds limit) const;
    // Asks the window manager once to close the window, as its close button
    // does, and does not wait: the program may ask first.
    bool requestClose(const XWindow& window) const;
    // Asks the window manager to maximise the window, or to give it back its
    // normal size and place, as a double-click on its title bar does
    // (_NET_WM_STATE, both maximised states at once).
    bool setMaximised(const XWindow& window, bool maximised) const;
    // Asks the window manager to keep the window above the others, or no
    // longer (_NET_WM_STATE_ABOVE), as a window menu's "always on top" does.
    bool setKeptAbove(const XWindow& window, bool above) const;
    // Asks the window manager to leave the window off a pager, or no longer
    // (_NET_WM_STATE_SKIP_PAGER); a state every manager of the desktops sets
    // at once and the program reads nothing of: a manager that has done it has
    // handled every request sent it before.
    bool setSkipPager(const XWindow& window, bool skip) const;
    // Asks the window manager to move and size the window, as the navigator
    // does with the pointer.
    bool place(const XWindow& window, int x, int y, int width, int height) const;
    // The whole screen as the X server holds it; under a Wayland compositor as
    // the compositor shows it (its own screenshot, which holds what XWayland's
    // root does not: the windows).
    Screenshot screenshot() const;
    // Keeps, from now on, a picture of each top-level window of its own beside
    // what the screen shows (the composite extension's automatic redirection,
    // held until the display ends), so that a window's own picture can be had
    // whatever lies over it. A compositor's X server keeps them anyway.
    bool keepWindowPictures();
    // The top-level window that holds the window (the frame the manager put
    // round it, or the window itself) with its place on the screen, and its own
    // picture as it would show with nothing over it; none when it cannot be had.
    struct TopLevelPicture {
        XWindow place;
        Screenshot picture;
    };
    std::optional<TopLevelPicture> topLevelPicture(const XWindow& window) const;
    // Hands a command to the window manager through its own control program,
    // as the navigator's key bindings do: i3-msg under i3, swaymsg under sway,
    // herbstclient under herbstluftwm (the arguments after the program's
    // name). What it wrote; none when it failed or the manager has none.
    std::optional<std::string> commandWindowManager(const std::vector<std::string>& arguments) const;

    // The 32-bit values a property of the client window holds; empty when it has none.
    std::vector<std::uint32_t> cardinals(const XWindow& window, const std::string& property) const;
    // The names of the atoms a property of the client window holds
    // (_NET_WM_WINDOW_TYPE, _NET_WM_ALLOWED_ACTIONS, _NET_WM_STATE), such as
    // "_NET_WM_ACTION_CLOSE"; empty when it has none.
    std::vector<std::string> atoms(const XWindow& window, const std::string& property) const;
    // The window the client is transient for (WM_TRANSIENT_FOR), decimal; empty: none.
    std::string transientFor(const XWindow& window) const;
    // The frame the window manager says it put round the window; none when it says nothing.
    std::optional<FrameExtents> frameExtents(const XWindow& window) const;
    // The window with the frame the manager put round it (the client itself
    // when it has none).
    XWindow framed(const XWindow& window) const;
    // Whether the X server stacks the top-level that holds the upper window
    // (its frame, or itself) above the one that holds the lower (the root's
    // children, bottom to top); none when either is gone.
    std::optional<bool> stackedAbove(const XWindow& upper, const XWindow& lower) const;
    // The part of the screen the window manager leaves to windows (_NET_WORKAREA
    // of the first desktop; the whole screen without a manager).
    ScreenBox workArea() const;
    // A task bar along the top of the screen, of that height: a window of the
    // dock type that reserves the strip (_NET_WM_STRUT_PARTIAL), as a desktop's
    // top bar does. Stays until the display ends. Waits until the work area
    // leaves the strip out.
    bool reserveTopBar(int height);
    // The window manager's own name, as it writes it on its check window.
    std::string windowManagerName() const;
    // The desktop whose manager runs now (Bare: none started, or killed).
    Desktop desktop() const { return m_desktop; }
    // The window the manager says is active (the root's _NET_ACTIVE_WINDOW),
    // decimal; empty: none.
    std::string activeWindow() const;
    // The window that holds the keyboard focus, decimal.
    std::string keyboardFocus() const;
    // Starts another program's window on the display (xmessage showing the
    // text, its top-left corner at the point), ended with the display; its
    // window once it shows.
    std::optional<XWindow> openOtherProgram(const std::string& text, int x, int y);

    // Starts the desktop's window manager on a display that has none yet, as a
    // desktop whose manager comes up after the program (or a restarted one)
    // does, or in place of the one that runs (as a manager's --replace does);
    // returns once the manager has taken the screen.
    void startWindowManager(Desktop desktop);
    // Kills the window manager as a crash does (SIGKILL) and waits until it
    // has gone.
    void killWindowManager();
    // Asks the window manager to activate the window as a task bar does, the
    // request sent whatever the manager says it supports (a manager that
    // replaced openbox may say nothing: openbox, leaving, takes its list along).
    bool askToActivate(const XWindow& window) const;
    // Asks the window manager to move the window's client to the point, as a
    // pager or a keyboard move does (_NET_MOVERESIZE_WINDOW).
    bool moveThroughTheManager(const XWindow& window, int x, int y) const;
    // The same with a size for the client as well.
    bool placeThroughTheManager(const XWindow& window, int x, int y, int width, int height) const;
    // Whether the root window has the property (a manager's own mark).
    bool rootHas(const std::string& property) const;
    // What the window manager says it supports (the root's _NET_SUPPORTED):
    // atoms' names.
    std::vector<std::string> supported() const;

private:
    // Starts the compositor with its XWayland and waits until its window
    // manager for X has taken the display.
    void startCompositor(int width, int height);
    // Whether a window manager takes up a window the test maps (reparents it or
    // gives it WM_STATE) within the limit: the proof that a manager which
    // names itself nowhere has taken the screen.
    bool managesAWindow(std::chrono::milliseconds limit) const;
    // Sends the window manager a request about the window (a client message
    // to the root); the data are numbers or atoms' names.
    bool askWindowManager(const XWindow& window, const std::string& request,
                          const std::vector<std::variant<std::uint32_t, const char*>>& data) const;
    // Ends what the display started and the server.
    void endAll();
    // The window's place and size on the screen; false when it is gone.
    bool readGeometry(const std::string& id, XWindow& window) const;
    // Runs a program of the X tools on this display; its standard output.
    std::string run(const std::vector<std::string>& arguments, int* exitCode = nullptr) const;

    int m_pid = -1;
    // The manager runs in a process group of its own, with its session bus.
    int m_windowManagerGroup = -1;
    // How deep below the root the program's windows lie: a manager's frame
    // holds a client one level down (kwin two: a wrapper comes between).
    int m_clientDepth = 1;
    bool m_hiddenStayMapped = false;
    int m_width = 0, m_height = 0;
    Desktop m_desktop = Desktop::Bare;
    // A compositor's: the folder its user shares with the test (its runtime
    // folder and settings inside), its Wayland socket's name, its control
    // socket.
    std::shared_ptr<void> m_compositorFolder;
    std::filesystem::path m_runtimeDir;
    std::string m_wayland;
    std::string m_controlSocket;
    // The test's own connection holding the top bar's window.
    std::shared_ptr<void> m_topBar;
    // The test's own connection holding the windows' pictures kept.
    std::shared_ptr<void> m_pictures;
    std::vector<int> m_otherPrograms;
    std::string m_name;
};

// A window of the test's own on the display, as another program's would be
// (the navigator types in it): framed by the window manager, it takes the
// keyboard when activated and counts the keys typed to it. Gone with the object.
class KeyWitness {
public:
    // What its window shows: this colour all over.
    static constexpr std::uint32_t Colour = 0xE0E0C0;

    KeyWitness(const XDisplay& display, const std::string& title, int x, int y, int width, int height);
    ~KeyWitness();
    KeyWitness(const KeyWitness&) = delete;
    KeyWitness& operator=(const KeyWitness&) = delete;

    // Its window once it shows; none when it did not come within the limit.
    std::optional<XWindow> waitUntilShown(std::chrono::milliseconds limit) const;
    // The key presses it got so far.
    int keysPressed() const;

private:
    struct State;
    const XDisplay& m_display;
    std::string m_title;
    std::unique_ptr<State> m_state;
};

// A ZelvoC process with the test's settings store, program folder and runtime
// folder, its standard output and error in a file.
class Plotter {
public:
    // display: null runs it on the offscreen platform. program: another copy of
    // ZelvoC to run (empty: the one built).
    Plotter(const XDisplay* display, const std::vector<std::string>& arguments = {},
            const std::map<std::string, std::string>& environment = {}, const std::string& program = {});
    ~Plotter();
    Plotter(const Plotter&) = delete;
    Plotter& operator=(const Plotter&) = delete;

    int pid() const { return m_pid; }
    bool isRunning();
    void signal(int signal) const;
    // The exit code (a signal's end counts as 128 + the signal), or none when it
    // still runs after the limit.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    // Ends it as the desktop does at logout, with a termination signal, once
    // its start-up is over; the exit code as waitForExit gives it.
    std::optional<int> end(std::chrono::milliseconds limit);
    std::string output() const;

private:
    int m_pid = -1;
    std::optional<int> m_exitCode;
    std::filesystem::path m_output;
};

// A TCP socket bound to a free port of 127.0.0.1, not listening yet; -1 when
// none could be had. port: the port it has.
int loopbackSocket(int& port);

// Runs "ZelvoC --feed TEXT" and returns its exit code; said: what it wrote.
int feedPlotter(const std::string& text, std::string* said = nullptr);

// Hands the running plotter an empty text through its feed socket, as
// "ZelvoC --feed" does (the GUI thread takes it and answers), and times the
// answer: the seconds it took, or none when nobody listens or no answer comes
// within the limit.
std::optional<double> timeFeedAnswer(std::chrono::milliseconds limit);

} // namespace zelvo::test
