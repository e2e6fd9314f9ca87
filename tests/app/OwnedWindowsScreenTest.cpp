// The plotter's own windows over the chart on the desktops Linux users run
// (Xvfb with openbox, GNOME's mutter, metacity, XFCE's xfwm4 and KDE's kwin),
// judged from what the X server shows and the window properties: where the
// windows that open by themselves open, that dialogs, questions, the alarm
// window and the target list have a frame that closes them and take the
// keyboard, what the minimise function of a window does, and that the windows
// the program places lie inside the work area, off the menu bar, and go with
// the chart when it moves. A desktop whose window manager is not installed is
// skipped; openbox and mutter always are (scripts/deps.sh).
#include "MenuDriving.h"
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"

#include "ComPort/ComPortSettings.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Named: the program tests are built as one unit.
namespace ownedwindowstest {

using namespace zelvo::test::storekeys;

using namespace std::chrono_literals;
using zelvo::test::Desktop;
using zelvo::test::desktopName;
using zelvo::test::keepScreenshot;
using zelvo::test::MenuBarHeight;
using zelvo::test::ScreenBox;
using zelvo::test::isInstalled;
using zelvo::test::named;
using zelvo::test::openMenu;
using zelvo::test::Plotter;
using zelvo::test::runMenuItem;
using zelvo::test::Screenshot;
using zelvo::test::waitUntil;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;
constexpr char TargetListKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA View";
constexpr double Latitude = 55.5, Longitude = 11.25;
// The own ship's symbol and the mark of its lost fix lie within this many pixels
// of its position.
constexpr int OwnShipReach = 40;
// The menu bar is well within the frame's top 40 pixels.
constexpr int MenuBar = 40;
// The menu bar's titles, from the left: Targets is the tenth; its first item
// opens the target list.
constexpr int TargetsMenu = 9;
constexpr int TargetListItem = 0;

bool isFrame(const XWindow& window) { return window.name.rfind("Zelvo+", 0) == 0; }

std::optional<XWindow> frameOf(const std::vector<XWindow>& windows) {
    for (const XWindow& window : windows)
        if (isFrame(window)) return window;
    return std::nullopt;
}

std::string describe(const XWindow& w) {
    return "\"" + w.name + "\" " + std::to_string(w.width) + "x" + std::to_string(w.height) + "+" +
           std::to_string(w.x) + "+" + std::to_string(w.y);
}

std::string describe(const std::vector<XWindow>& windows) {
    std::string all;
    for (const XWindow& window : windows) all += describe(window) + " ";
    return all;
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
};

bool overlaps(const XWindow& w, const Box& b) { return w.x < b.right && b.left < w.right() && w.y < b.bottom && b.top < w.bottom(); }
bool overlaps(const XWindow& a, const XWindow& b) { return overlaps(a, Box{b.x, b.y, b.right(), b.bottom()}); }

// The pixels of the box that differ between the two pictures, outside the
// windows (with their frames).
std::size_t differingOutside(const Screenshot& a, const Screenshot& b, const Box& box,
                             const std::vector<XWindow>& windows) {
    std::size_t differing = 0;
    for (int y = std::max(box.top, 0); y < std::min({box.bottom, a.height, b.height}); ++y)
        for (int x = std::max(box.left, 0); x < std::min({box.right, a.width, b.width}); ++x) {
            const bool covered = std::any_of(windows.begin(), windows.end(), [&](const XWindow& w) {
                return x >= w.x && x < w.right() && y >= w.y && y < w.bottom();
            });
            if (!covered && a.pixel(x, y) != b.pixel(x, y)) ++differing;
        }
    return differing;
}

// The chart centred on the stored own ship; the GPS on the simulated port,
// which nobody feeds: it raises its alarm, and the alarm window opens. The
// target list opens at the start.
void prepareShipWithoutFix() {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(writeRegistryInt(MapViewKey, "MapViewType", 1));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lat", Latitude));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lon", Longitude));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map scale", 20000.0));
    ComPortSettings settings;
    settings.setPortNo(ComPortSettings::SimulatedPortNo);
    ASSERT_TRUE(settings.writeToRegistry(comPortRegistryKey(ComPortSettings::SimulatedPortNo)));
    ASSERT_TRUE(writeRegistryString(ComPortsRegistryKey, "Open Comm Ports",
                                    std::to_string(ComPortSettings::SimulatedPortNo)));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "com port no", ComPortSettings::SimulatedPortNo));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "pos type", 2));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lat", Latitude));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lon", Longitude));
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", true));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "Ignore Alarms", false));
    // A blinking own ship is not drawn half of the time: the screenshot must see it.
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "own ship blink status", false));
}

// The program's windows once the start is over, the frame and the named ones
// are there and all stand still (as they are at the limit when they never do).
std::vector<XWindow> settledWindows(const XDisplay& display, const std::vector<std::string>& wanted) {
    const auto ready = [&](const std::vector<XWindow>& windows) {
        // The start is over when its splash window has gone.
        return frameOf(windows) && !named(windows, "ZelvoC") &&
               std::all_of(wanted.begin(), wanted.end(), [&](const std::string& name) { return named(windows, name); });
    };
    if (auto settled = zelvo::test::settledWindows(display, ready, StartLimit)) return std::move(*settled);
    return display.windows();
}

void endPlotter(Plotter& plotter) {
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();
}

bool contains(const std::vector<std::string>& atoms, const std::string& atom) {
    return std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

std::string joined(const std::vector<std::string>& atoms) {
    std::string all;
    for (const std::string& atom : atoms) all += atom + " ";
    return all;
}

// A window that opens as a dialog of the main window: transient for it, with a
// frame the window manager drew (a title bar above the client, which is not the
// chart) and offers to move and to close.
void expectFramedDialogOfTheMainWindow(const XDisplay& display, const XWindow& window, const XWindow& main,
                                       const Screenshot& shot) {
    SCOPED_TRACE(window.name);
    EXPECT_EQ(display.transientFor(window), main.id);
    const std::vector<std::string> actions = display.atoms(window, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(contains(actions, "_NET_WM_ACTION_CLOSE")) << joined(actions);
    EXPECT_TRUE(contains(actions, "_NET_WM_ACTION_MOVE")) << joined(actions);
    const XWindow outer = display.framed(window);
    ASSERT_GE(window.y - outer.y, 10) << "no title bar above " << describe(window);
    // The title bar shows the title: more than one colour.
    EXPECT_GE(shot.crop(window.x, outer.y, window.width, window.y - outer.y).colourCount(), 2u);
}

// Closes the window as its close box does and checks that the title bar's
// strip then shows something else (the chart). The window is taken where it
// stands now: a window is placed anew once its frame is known, which on a
// loaded desktop can come after it first stood still.
void expectClosedThroughTheWindowManager(const XDisplay& display, const std::string& name) {
    SCOPED_TRACE(name);
    const std::optional<XWindow> shown = display.findWindow(name);
    ASSERT_TRUE(shown) << name << " is not on the screen";
    const XWindow window = *shown;
    const XWindow outer = display.framed(window);
    const Screenshot before = display.screenshot();
    ASSERT_TRUE(display.close(window, StartLimit)) << describe(window) << " does not close";
    const auto strip = [&](const Screenshot& shot) {
        return shot.crop(window.x, outer.y, window.width, window.y - outer.y);
    };
    Screenshot after;
    const bool gone = waitUntil(
        [&] {
            after = display.screenshot();
            return strip(after).differingPixels(strip(before)) > strip(before).pixels.size() / 2;
        },
        StartLimit);
    if (!gone) {
        keepScreenshot(before, "OwnedWindows-close-before-" + name);
        keepScreenshot(after, "OwnedWindows-close-after-" + name);
    }
    EXPECT_TRUE(gone) << "the title bar of " << describe(window) << " (frame " << describe(outer)
                      << ") stays on the screen among " << describe(display.windows());
}

// Every window the program placed, with its frame, lies inside the work area
// and off the main window's menu bar.
void expectInsideTheWorkAreaAndOffTheMenuBar(const XDisplay& display, const std::vector<XWindow>& windows) {
    const ScreenBox area = display.workArea();
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame);
    const Box menuBar{frame->x, frame->y, frame->right(), frame->y + MenuBarHeight};
    for (const XWindow& window : windows) {
        const XWindow outer = display.framed(window);
        EXPECT_TRUE(area.contains(outer)) << describe(outer) << " reaches out of the work area " << area.left << ","
                                          << area.top << "-" << area.right << "," << area.bottom;
        if (!isFrame(window)) {
            EXPECT_FALSE(overlaps(outer, menuBar)) << describe(outer) << " over the menu bar";
        }
    }
}

} // namespace

// Each case runs under each desktop's window manager.
class OwnedWindowsScreenTest : public testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        if (!isInstalled(GetParam())) GTEST_SKIP() << desktopName(GetParam()) << " is not installed";
    }
};

// The alarm window and the target list open by themselves while the own ship
// lies in the middle of the chart: each opens inside the chart, off the own
// ship, and off each other and the panels.
TEST_P(OwnedWindowsScreenTest, WindowsThatOpenByThemselvesLeaveTheOwnShipAndEachOtherFree) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw"});
    const Screenshot shot = display.screenshot();
    keepScreenshot(shot, "OwnedWindows-" + desktopName(GetParam()) + "-opened");
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame && named(windows, "ALARM") && named(windows, "ARPA / AIS"))
        << describe(windows) << plotter.output();
    const Box chart{frame->x, frame->y + MenuBar, frame->right(), frame->bottom()};
    // The chart is centred on the own ship.
    const int cx = (frame->x + frame->right()) / 2, cy = (frame->y + frame->bottom()) / 2;
    const Box ownShip{cx - OwnShipReach, cy - OwnShipReach, cx + OwnShipReach, cy + OwnShipReach};
    for (const char* name : {"ALARM", "ARPA / AIS"}) {
        SCOPED_TRACE(name);
        const XWindow window = *named(windows, name);
        EXPECT_FALSE(overlaps(window, ownShip)) << describe(window) << " over the own ship at " << cx << "," << cy;
        EXPECT_TRUE(window.x >= chart.left && window.y >= chart.top && window.right() <= chart.right &&
                    window.bottom() <= chart.bottom)
            << describe(window) << " not inside the chart";
        for (const XWindow& other : windows) {
            if (other.id == window.id || isFrame(other)) continue;
            EXPECT_FALSE(overlaps(window, other)) << describe(window) << " over " << describe(other);
        }
    }
    // What the windows leave free there shows the own ship (its lost-fix mark is red).
    std::size_t shipPixels = 0;
    for (int y = ownShip.top; y < ownShip.bottom; ++y)
        for (int x = ownShip.left; x < ownShip.right; ++x) shipPixels += shot.pixel(x, y) == 0xFF0000;
    EXPECT_GT(shipPixels, 20u) << "the own ship is not seen at the chart's centre";
    endPlotter(plotter);
}

// A place the navigator left the target list at holds, even over the own ship.
TEST_P(OwnedWindowsScreenTest, AStoredPlaceStillHolds) {
    prepareShipWithoutFix();
    const std::map<std::string, int> stored = {{"left", 900}, {"top", 500}, {"right", 1300}, {"bottom", 800}};
    for (const auto& [name, value] : stored) ASSERT_TRUE(writeRegistryInt(TargetListKey, name, value));
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw"});
    keepScreenshot(display.screenshot(), "OwnedWindows-" + desktopName(GetParam()) + "-stored");
    const std::optional<XWindow> list = named(windows, "ARPA / AIS");
    ASSERT_TRUE(list) << describe(windows);
    // The stored rectangle is the outer one: the client lies within it.
    EXPECT_GE(list->x, 900);
    EXPECT_GE(list->y, 500);
    EXPECT_LE(list->right(), 1300);
    EXPECT_LE(list->bottom(), 800);
    EXPECT_GT(list->width, 400 - 20);
    endPlotter(plotter);
}

// The minimise function pressed on a window the main window owns (the target
// list, the draw toolbox): the chart stays on the screen with every other
// window. (The window itself goes where the manager minimises it alone; openbox,
// which would take the main window along, offers no minimise.) The main
// window's own minimise hides everything, and everything that was on the
// screen comes back with it.
TEST_P(OwnedWindowsScreenTest, MinimisingAnOwnedWindowLeavesTheChartOnTheScreen) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw", "Scale"});
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame && named(windows, "ARPA / AIS") && named(windows, "Draw") && named(windows, "Scale"))
        << describe(windows);
    const Screenshot before = display.screenshot();
    // Where the program's windows stand, with their frames: the chart is what
    // shows elsewhere.
    std::vector<XWindow> owned;
    for (const XWindow& window : windows)
        if (!isFrame(window)) owned.push_back(display.framed(window));
    XWindow witness = *named(windows, "Scale");
    std::vector<std::string> minimised;
    // What stays on the screen comes back with the main window.
    std::vector<std::string> shown = {"ALARM", "Draw", "ARPA / AIS", "Primary GPS"};
    for (const std::string name : {"ARPA / AIS", "Draw"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(display.minimise(*named(windows, name), witness, witness.x - 10, witness.y - 10));
        minimised.push_back(name);
        const std::vector<XWindow> after = display.windows();
        const Screenshot shot = display.screenshot();
        keepScreenshot(shot, "OwnedWindows-" + desktopName(GetParam()) + "-minimised-" +
                                 (name == "Draw" ? "toolbox" : "list"));
        const std::optional<XWindow> stillFrame = frameOf(after);
        ASSERT_TRUE(stillFrame) << "the main window went with " << name << ": " << describe(after);
        // The chart shows: its lower half, where no window of the program lies,
        // is what it was (the chart, not the bare desktop).
        std::vector<XWindow> covering = owned;
        for (const XWindow& window : after)
            if (!isFrame(window)) covering.push_back(display.framed(window));
        const int y = stillFrame->y + stillFrame->height * 3 / 4;
        EXPECT_LT(differingOutside(shot, before, Box{stillFrame->x + 200, y, stillFrame->right() - 200, y + 20}, covering),
                  200u);
        for (const char* other : {"ALARM", "Draw", "ARPA / AIS"}) {
            if (std::find(minimised.begin(), minimised.end(), other) == minimised.end()) {
                EXPECT_TRUE(named(after, other)) << other << " is gone: " << describe(after);
            }
        }
        if (!named(after, name)) shown.erase(std::find(shown.begin(), shown.end(), name));
        if (const std::optional<XWindow> moved = named(after, "Scale")) witness = *moved;
    }

    // The main window's own minimise, then its activation as a task bar does it.
    const std::optional<XWindow> main = frameOf(display.windows());
    ASSERT_TRUE(main);
    ASSERT_TRUE(display.minimise(*main, witness, witness.x + 10, witness.y + 10));
    EXPECT_TRUE(waitUntil([&] { return !frameOf(display.windows()); }, StartLimit)) << "the main window stays";
    ASSERT_TRUE(display.activate(*main));
    std::vector<XWindow> back;
    EXPECT_TRUE(waitUntil(
        [&] {
            back = display.windows();
            return frameOf(back) && std::all_of(shown.begin(), shown.end(), [&](const std::string& name) {
                       return named(back, name).has_value();
                   });
        },
        StartLimit))
        << describe(back);
    keepScreenshot(display.screenshot(), "OwnedWindows-" + desktopName(GetParam()) + "-restored");
    endPlotter(plotter);
}

// The windows that are dialogs of the main window (the alarm window, the target
// list, a question, a set-up dialog) have a frame with a title bar that the
// window manager offers to move and to close, and they close through it; the
// alarm window stays on the screen while another program is active.
TEST_P(OwnedWindowsScreenTest, DialogsQuestionsTheAlarmAndTheTargetListHaveAFrameAndCloseThroughTheWindowManager) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    std::vector<XWindow> windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw"});
    const std::optional<XWindow> main = frameOf(windows);
    ASSERT_TRUE(main && named(windows, "ALARM") && named(windows, "ARPA / AIS")) << describe(windows);

    // Another program comes up and takes the keyboard, away from the alarm.
    const std::optional<XWindow> other = display.openOtherProgram("another program", 700, 500);
    ASSERT_TRUE(other) << describe(display.windows());
    ASSERT_TRUE(display.activate(*other));
    std::vector<XWindow> shown;
    Screenshot shot;
    EXPECT_TRUE(waitUntil(
        [&] {
            shown = display.windows();
            shot = display.screenshot();
            const std::optional<XWindow> alarm = named(shown, "ALARM");
            return alarm && shot.crop(*alarm).colourCount() >= 3;
        },
        StartLimit))
        << "the alarm window is not on the screen while another program is active: " << describe(shown);
    keepScreenshot(shot, "OwnedWindows-" + desktopName(GetParam()) + "-other-program");

    // The windows as the screenshot shows them.
    for (const char* name : {"ALARM", "ARPA / AIS"}) {
        const std::optional<XWindow> window = named(shown, name);
        ASSERT_TRUE(window) << name << " is not among " << describe(shown);
        expectFramedDialogOfTheMainWindow(display, *window, *main, shot);
    }
    // (The alarm window comes back at once while its alarms stand unacknowledged.)
    expectClosedThroughTheWindowManager(display, "ARPA / AIS");

    // The question that M asks, and the set-up dialog of the system datum (D).
    for (const auto& [key, name] : {std::pair{"m", "Menu"}, std::pair{"d", "Select datum"}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(display.typeKeys(*main, {key}));
        std::optional<XWindow> dialog;
        Screenshot asked;
        ASSERT_TRUE(waitUntil(
            [&] {
                dialog = display.findWindow(name);
                if (!dialog) return false;
                asked = display.screenshot();
                const XWindow outer = display.framed(*dialog);
                return asked.crop(*dialog).colourCount() >= 3 && dialog->y > outer.y &&
                       asked.crop(dialog->x, outer.y, dialog->width, dialog->y - outer.y).colourCount() >= 2;
            },
            StartLimit))
            << describe(display.windows());
        keepScreenshot(asked, "OwnedWindows-" + desktopName(GetParam()) + "-" + key);
        expectFramedDialogOfTheMainWindow(display, *dialog, *main, asked);
        expectClosedThroughTheWindowManager(display, name);
    }
    EXPECT_TRUE(frameOf(display.windows())) << "the main window went with its dialogs";
    endPlotter(plotter);
}

// The target list, which does not hold the program up, opened from the menu
// takes the keyboard (the manager makes it the active window): the navigator's
// keys go to it, not to the chart under it.
TEST_P(OwnedWindowsScreenTest, TheTargetListOpenedFromTheMenuTakesTheKeyboard) {
    if (GetParam() == Desktop::Openbox)
        GTEST_SKIP() << "openbox gives the program's owned windows, its toolbars, no keyboard when they open";
    prepareShipWithoutFix();
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", false));
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledWindows(display, {"ALARM", "Draw"});
    const std::optional<XWindow> main = frameOf(windows);
    ASSERT_TRUE(main) << describe(windows) << plotter.output();
    ASSERT_FALSE(named(windows, "ARPA / AIS"));
    ASSERT_TRUE(openMenu(display, *main, TargetsMenu));
    ASSERT_TRUE(runMenuItem(display, TargetListItem));
    const std::optional<XWindow> list = display.waitForWindow("ARPA / AIS", StartLimit);
    ASSERT_TRUE(list) << describe(display.windows());
    std::string active, focus;
    EXPECT_TRUE(waitUntil(
        [&] {
            active = display.activeWindow();
            focus = display.keyboardFocus();
            return active == list->id && focus == list->id;
        },
        StartLimit))
        << "the list " << list->id << "; active " << active << ", the keyboard at " << focus << " (the main window "
        << main->id << ")";
    keepScreenshot(display.screenshot(), "OwnedWindows-" + desktopName(GetParam()) + "-list-opened");
    endPlotter(plotter);
}

// The first start lays the panels and the toolbox out against the chart's
// edges; a desktop bar that comes up afterwards moves the main window down (as
// a window manager that frames the main window only after the layout does):
// every window the program placed lies inside the work area, off the menu bar,
// and stands where it stood on the chart.
TEST_P(OwnedWindowsScreenTest, WindowsTheProgramPlacedLieInsideTheWorkAreaAndGoWithTheChart) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    const std::vector<std::string> laidOut = {"Primary GPS", "Cursor", "Gyro", "Scale", "Draw"};
    std::vector<std::string> wanted = laidOut;
    wanted.insert(wanted.end(), {"ALARM", "ARPA / AIS"});
    const std::vector<XWindow> before = settledWindows(display, wanted);
    keepScreenshot(display.screenshot(), "OwnedWindows-" + desktopName(GetParam()) + "-laid-out");
    const std::optional<XWindow> frame = frameOf(before);
    ASSERT_TRUE(frame) << describe(before);
    for (const std::string& name : wanted) ASSERT_TRUE(named(before, name)) << name << ": " << describe(before);
    expectInsideTheWorkAreaAndOffTheMenuBar(display, before);
    // The toolbox stands in the chart's top right corner with its frame.
    const XWindow toolbox = display.framed(*named(before, "Draw"));
    EXPECT_EQ(toolbox.right(), frame->right()) << describe(toolbox);

    constexpr int Bar = 40;
    ASSERT_TRUE(display.reserveTopBar(Bar));
    std::vector<XWindow> after;
    ASSERT_TRUE(waitUntil(
        [&] {
            after = settledWindows(display, wanted);
            const std::optional<XWindow> moved = frameOf(after);
            return moved && moved->y >= frame->y + Bar;
        },
        StartLimit))
        << "the main window did not move down: " << describe(after);
    const XWindow movedFrame = *frameOf(after);
    // The windows may still be on their way: the same places twice in a row.
    const auto offsetsFromTheMainWindow = [&](const std::vector<XWindow>& windows, const XWindow& main) {
        std::map<std::string, std::pair<int, int>> offsets;
        for (const std::string& name : laidOut)
            if (const std::optional<XWindow> window = named(windows, name)) {
                const XWindow outer = display.framed(*window);
                // Against the chart's top edge; the scale against its bottom.
                offsets[name] = {outer.x - main.x,
                                 name == "Scale" ? main.bottom() - outer.bottom() : outer.y - main.y};
            }
        return offsets;
    };
    const auto placesBefore = offsetsFromTheMainWindow(before, *frame);
    EXPECT_TRUE(waitUntil(
        [&] {
            after = settledWindows(display, wanted);
            const std::optional<XWindow> main = frameOf(after);
            return main && offsetsFromTheMainWindow(after, *main) == placesBefore;
        },
        StartLimit))
        << "the laid-out windows did not go with the chart: " << describe(after) << " main window before "
        << describe(*frame) << ", after " << describe(movedFrame);
    const Screenshot shot = display.screenshot();
    keepScreenshot(shot, "OwnedWindows-" + desktopName(GetParam()) + "-after-top-bar");
    expectInsideTheWorkAreaAndOffTheMenuBar(display, after);
    endPlotter(plotter);
}

INSTANTIATE_TEST_SUITE_P(Desktops, OwnedWindowsScreenTest,
                         testing::Values(Desktop::Openbox, Desktop::Mutter, Desktop::Metacity, Desktop::Xfwm,
                                         Desktop::KWin),
                         [](const testing::TestParamInfo<Desktop>& info) { return desktopName(info.param); });

} // namespace ownedwindowstest
