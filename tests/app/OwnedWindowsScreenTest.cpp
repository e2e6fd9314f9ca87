// The plotter's own windows over the chart on the desktops Linux users run
// (Xvfb with openbox, GNOME's mutter, metacity, XFCE's xfwm4 and KDE's kwin;
// and where they behave otherwise, the managers people run on their own and
// sway's XWayland),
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
#include "SerialLineInstruments.h"

#include "ComPort/ComPortSettings.h"
#include "CollisionRadar.h"
#include "ComPort/PtyPair.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Named: the program tests are built as one unit.
namespace ownedwindowstest {

using namespace zelvo::test::storekeys;

using namespace std::chrono_literals;
using zelvo::test::Desktop;
using zelvo::test::describe;
using zelvo::test::desktopName;
using zelvo::test::frameOf;
using zelvo::test::isFrame;
using zelvo::test::keepScreenshot;
using zelvo::test::menuBarHeight;
using zelvo::test::ScreenBox;
using zelvo::test::isInstalled;
using zelvo::test::KeyWitness;
using zelvo::test::nmeaSentence;
using zelvo::test::named;
using zelvo::test::openMenu;
using zelvo::test::Plotter;
using zelvo::test::menuBarPlace;
using zelvo::test::runMenuItem;
using zelvo::test::settledWindows;
using zelvo::test::Sight;
using zelvo::test::sightOf;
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
// The Targets menu's first item opens the target list.
constexpr int TargetListItem = 0;

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
};

bool overlaps(const XWindow& w, const Box& b) { return w.x < b.right && b.left < w.right() && w.y < b.bottom && b.top < w.bottom(); }
bool overlaps(const XWindow& a, const XWindow& b) { return overlaps(a, Box{b.x, b.y, b.right(), b.bottom()}); }

// Whether the screen shows the window over what it showed there before the
// window opened: more than half of its pixels differ. A compositing manager
// (kwin) shows a window it has just mapped only once the program has painted
// it; until then the screen shows the chart under it, which has colours
// enough to pass for a window.
bool drawnOver(const Screenshot& now, const Screenshot& before, const XWindow& window) {
    const Screenshot seen = now.crop(window);
    return !seen.pixels.empty() && 2 * seen.differingPixels(before.crop(window)) > seen.pixels.size();
}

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

// The own ship's GPS, gyro and radar on one serial line (a pseudo-terminal),
// alarms raised.
constexpr int RadarPortNo = 3;
void prepareRadarAndGps(const porttest::PtyPair& line) {
    zelvo::test::prepareCollisionChart(RadarPortNo, line, false);
}

using Instruments = zelvo::test::CollisionRadar;

// The own ship's instruments and radar on their line, no target come up yet,
// and the plotter reading them on a desktop of its own.
struct RadarWatch {
    porttest::PtyPair line;
    std::unique_ptr<Instruments> instruments;
    std::unique_ptr<XDisplay> display;
    std::unique_ptr<Plotter> plotter;
    // The program's windows once its start is over.
    std::vector<XWindow> windows;

    // Starts it all: the main window is there, and no alarm stands.
    void start(Desktop desktop);
};

// The alarm window on the screen, its frame drawn round a painted client.
bool alarmWindowShown(const XDisplay& display) {
    const std::optional<XWindow> alarm = display.findWindow("ALARM");
    if (!alarm) return false;
    const Screenshot shot = display.screenshot();
    const XWindow outer = display.framed(*alarm);
    return shot.crop(*alarm).colourCount() >= 3 && outer.y < alarm->y;
}

void RadarWatch::start(Desktop desktop) {
    ASSERT_TRUE(line.ok());
    ASSERT_NO_FATAL_FAILURE(prepareRadarAndGps(line));
    instruments = std::make_unique<Instruments>(line);
    display = std::make_unique<XDisplay>(1920, 1080, desktop);
    plotter = std::make_unique<Plotter>(display.get());
    windows = settledWindows(*display, {"Draw"});
    ASSERT_TRUE(frameOf(windows)) << describe(windows) << plotter->output();
    if (named(windows, "ALARM")) keepScreenshot(display->screenshot(), "OwnedWindows-alarm-before-targets");
    ASSERT_FALSE(named(windows, "ALARM")) << "an alarm stands before any target came up";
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
// strip then shows something else (the chart) where no other window of the
// program or the desktop lies over it (the alarm window may stand over part
// of the target list's title bar). The window is taken once it stands where
// the program put it: a window is placed anew once its frame is known, and a
// strip read at its place before would tell of nothing that closed.
void expectClosedThroughTheWindowManager(const XDisplay& display, const std::string& name) {
    SCOPED_TRACE(name);
    const std::optional<XWindow> shown = zelvo::test::settledWindow(display, name);
    ASSERT_TRUE(shown) << name << " does not stand where the program put it: "
                       << zelvo::test::describeAstray(display, display.windows());
    const XWindow window = *shown;
    const XWindow outer = display.framed(window);
    const Screenshot before = display.screenshot();
    ASSERT_TRUE(display.close(window, StartLimit)) << describe(window) << " does not close";
    // The strip's pixels that no other window's frame covers; the main window,
    // under everything, covers them all and is not counted.
    const std::vector<XWindow> others = display.windows();
    const std::optional<XWindow> main = frameOf(others);
    std::vector<XWindow> over;
    for (const XWindow& other : others)
        if (other.id != window.id && (!main || other.id != main->id)) over.push_back(display.framed(other));
    std::vector<std::pair<int, int>> open;
    for (int y = std::max(outer.y, 0); y < window.y && y < before.height; ++y)
        for (int x = std::max(window.x, 0); x < window.right() && x < before.width; ++x)
            if (std::none_of(over.begin(), over.end(), [&](const XWindow& w) {
                    return x >= w.x && x < w.right() && y >= w.y && y < w.bottom();
                }))
                open.emplace_back(x, y);
    ASSERT_FALSE(open.empty()) << "other windows cover the whole title bar of " << describe(window);
    Screenshot after;
    const bool gone = waitUntil(
        [&] {
            after = display.screenshot();
            const auto changed = std::count_if(open.begin(), open.end(), [&](const std::pair<int, int>& p) {
                return after.pixel(p.first, p.second) != before.pixel(p.first, p.second);
            });
            return static_cast<std::size_t>(changed) > open.size() / 2;
        },
        StartLimit);
    if (!gone) {
        keepScreenshot(before, "OwnedWindows-close-before-" + name);
        keepScreenshot(after, "OwnedWindows-close-after-" + name);
    }
    EXPECT_TRUE(gone) << "the title bar of " << describe(window) << " (frame " << describe(outer)
                      << ") stays on the screen among " << describe(display.windows());
}

// The main window's menu bar as high as the desktop's font makes it, seen
// where none of the windows (with their frames) lies over it.
std::optional<Box> menuBarOf(const XDisplay& display, const std::vector<XWindow>& windows) {
    const std::optional<XWindow> frame = frameOf(windows);
    if (!frame) return std::nullopt;
    std::vector<XWindow> outers;
    for (const XWindow& window : windows) outers.push_back(isFrame(window) ? window : display.framed(window));
    const std::optional<int> height = menuBarHeight(display.screenshot(), *frame, outers);
    if (!height) return std::nullopt;
    return Box{frame->x, frame->y, frame->right(), frame->y + *height};
}

// Every window the program placed, with its frame, lies inside the work area
// and off the main window's menu bar.
void expectInsideTheWorkAreaAndOffTheMenuBar(const XDisplay& display, const std::vector<XWindow>& windows) {
    const ScreenBox area = display.workArea();
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame);
    const std::optional<Box> menuBar = menuBarOf(display, windows);
    ASSERT_TRUE(menuBar) << "no menu bar seen on " << describe(*frame);
    for (const XWindow& window : windows) {
        const XWindow outer = display.framed(window);
        EXPECT_TRUE(area.contains(outer)) << describe(outer) << " reaches out of the work area " << area.left << ","
                                          << area.top << "-" << area.right << "," << area.bottom;
        if (!isFrame(window)) {
            EXPECT_FALSE(overlaps(outer, *menuBar)) << describe(outer) << " over the menu bar";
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
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame && named(windows, "ALARM") && named(windows, "ARPA / AIS"))
        << describe(windows) << plotter.output();
    // The chart fills the main window below its menu bar, centred on the own ship.
    const std::optional<Box> menuBar = menuBarOf(display, windows);
    ASSERT_TRUE(menuBar) << "no menu bar seen on " << describe(*frame);
    const Box chart{frame->x, menuBar->bottom, frame->right(), frame->bottom()};
    const int cx = (chart.left + chart.right) / 2, cy = (chart.top + chart.bottom) / 2;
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
    // What the windows leave free there shows the own ship (its lost-fix mark
    // is red) once the chart is painted: a compositing manager (mutter) shows a
    // window only once the program has drawn it anew after it was mapped or
    // sized, which on a loaded machine can come after the windows stand still.
    const auto shipPixels = [&](const Screenshot& shot) {
        std::size_t red = 0;
        for (int y = ownShip.top; y < ownShip.bottom; ++y)
            for (int x = ownShip.left; x < ownShip.right; ++x) red += shot.pixel(x, y) == 0xFF0000;
        return red;
    };
    Screenshot shot;
    EXPECT_TRUE(waitUntil(
        [&] {
            shot = display.screenshot();
            return shipPixels(shot) > 20;
        },
        StartLimit))
        << "the own ship is not seen at the chart's centre";
    keepScreenshot(shot, "OwnedWindows-" + desktopName(GetParam()) + "-opened");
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
    ASSERT_TRUE(display.keepWindowPictures());
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw", "Scale"});
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame && named(windows, "ARPA / AIS") && named(windows, "Draw") && named(windows, "Scale"))
        << describe(windows);
    // The chart as the main window holds it, not as the screen last showed it:
    // a compositor may not yet have painted over a window that went just now
    // (the splash).
    Screenshot before = display.screenshot();
    const std::optional<XDisplay::TopLevelPicture> chart = display.topLevelPicture(*frame);
    ASSERT_TRUE(chart);
    for (int y = std::max(chart->place.y, 0); y < std::min(chart->place.bottom(), before.height); ++y)
        for (int x = std::max(chart->place.x, 0); x < std::min(chart->place.right(), before.width); ++x)
            before.pixels[static_cast<std::size_t>(y) * before.width + x] =
                chart->picture.pixel(x - chart->place.x, y - chart->place.y);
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
        std::vector<XWindow> after = display.windows();
        const std::optional<XWindow> stillFrame = frameOf(after);
        ASSERT_TRUE(stillFrame) << "the main window went with " << name << ": " << describe(after);
        // The chart shows: its lower half, where no window of the program lies,
        // is what it was (the chart, not the bare desktop), once the chart has
        // painted what the minimised window left bare.
        const int y = stillFrame->y + stillFrame->height * 3 / 4;
        Screenshot shot;
        std::size_t differing = 0;
        waitUntil(
            [&] {
                after = display.windows();
                shot = display.screenshot();
                std::vector<XWindow> covering = owned;
                for (const XWindow& window : after)
                    if (!isFrame(window)) covering.push_back(display.framed(window));
                differing = differingOutside(shot, before, Box{stillFrame->x + 200, y, stillFrame->right() - 200, y + 20},
                                             covering);
                return differing < 200u;
            },
            StartLimit);
        keepScreenshot(shot, "OwnedWindows-" + desktopName(GetParam()) + "-minimised-" +
                                 (name == "Draw" ? "toolbox" : "list"));
        EXPECT_LT(differing, 200u);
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

// The windows that open by themselves as dialogs of the main window (the alarm
// window, the target list) have a frame with a title bar that the window
// manager offers to move and to close, and they close through it; the alarm
// window stays on the screen while another program is active.
TEST_P(OwnedWindowsScreenTest, TheAlarmAndTheTargetListHaveAFrameAndCloseThroughTheWindowManager) {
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
    EXPECT_TRUE(frameOf(display.windows())) << "the main window went with the target list";
    endPlotter(plotter);
}

// A question (the one M asks) and a set-up dialog (that of the system datum,
// D), dialogs of the main window, have a frame with a title bar that the window
// manager offers to move and to close, and they close through it.
TEST_P(OwnedWindowsScreenTest, AQuestionAndASetUpDialogHaveAFrameAndCloseThroughTheWindowManager) {
    prepareShipWithoutFix();
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", false));
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledWindows(display, {"ALARM", "Draw"});
    const std::optional<XWindow> main = frameOf(windows);
    ASSERT_TRUE(main) << describe(windows);
    for (const auto& [key, name] : {std::pair{"m", "Menu"}, std::pair{"d", "Select datum"}}) {
        SCOPED_TRACE(name);
        const Screenshot unasked = display.screenshot();
        ASSERT_TRUE(display.typeKeys(*main, {key}));
        std::optional<XWindow> dialog;
        Screenshot asked;
        ASSERT_TRUE(waitUntil(
            [&] {
                dialog = display.findWindow(name);
                if (!dialog) return false;
                asked = display.screenshot();
                const XWindow outer = display.framed(*dialog);
                const XWindow titleBar{dialog->id, name, dialog->x, outer.y, dialog->width, dialog->y - outer.y};
                return dialog->y > outer.y && drawnOver(asked, unasked, *dialog) &&
                       drawnOver(asked, unasked, titleBar) && asked.crop(titleBar).colourCount() >= 2;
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

// The navigator types in another program when a collision target comes up: the
// alarm window opens by itself above the chart, and the keys typed go on to the
// other program (they would acknowledge every alarm in the alarm window).
// Minimised through the window manager (where it lets that be done), the alarm
// window comes back on the screen at the next collision alarm, the keyboard
// again left where it was.
TEST_P(OwnedWindowsScreenTest, AnAlarmWindowThatOpensByItselfLeavesTheKeyboardAndANewAlarmBringsItBack) {
    RadarWatch watch;
    ASSERT_NO_FATAL_FAILURE(watch.start(GetParam()));
    Instruments& instruments = *watch.instruments;
    XDisplay& display = *watch.display;
    Plotter& plotter = *watch.plotter;

    KeyWitness typing(display, "another program", 1300, 200, 400, 300);
    const std::optional<XWindow> other = typing.waitUntilShown(StartLimit);
    ASSERT_TRUE(other) << describe(display.windows());
    ASSERT_TRUE(display.activate(*other));
    const auto keyboardAtTheOtherProgram = [&] {
        return display.activeWindow() == other->id && display.keyboardFocus() == other->id;
    };
    ASSERT_TRUE(waitUntil(keyboardAtTheOtherProgram, StartLimit))
        << "active " << display.activeWindow() << ", the keyboard at " << display.keyboardFocus();

    const auto alarmShown = [&] { return alarmWindowShown(display); };
    // The navigator types a line ending in Return; it reaches the other program.
    int typed = 0;
    const auto typeLine = [&](const std::string& step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(keyboardAtTheOtherProgram())
            << "active " << display.activeWindow() << ", the keyboard at " << display.keyboardFocus()
            << "; the other program " << other->id << ", the alarm window "
            << (display.findWindow("ALARM") ? display.findWindow("ALARM")->id : std::string("gone"));
        ASSERT_TRUE(display.pressKeys({"a", "b", "Return"}));
        typed += 3;
        EXPECT_TRUE(waitUntil([&] { return typing.keysPressed() >= typed; }, StartLimit))
            << typing.keysPressed() << " of " << typed << " keys reached the other program";
        // Nothing was acknowledged: the window stays.
        EXPECT_TRUE(display.findWindow("ALARM")) << describe(display.windows());
    };

    instruments.addTarget();
    ASSERT_TRUE(waitUntil(alarmShown, StartLimit)) << "no alarm window: " << describe(display.windows());
    keepScreenshot(display.screenshot(), "OwnedWindows-" + desktopName(GetParam()) + "-alarm-by-itself");
    typeLine("the first collision alarm");

    // Minimised as its minimise button, a key binding or a pager does it.
    const std::optional<XWindow> alarm = display.findWindow("ALARM");
    ASSERT_TRUE(alarm) << "the keys acknowledged the alarm: " << describe(display.windows());
    ASSERT_TRUE(display.minimise(*alarm, *other, other->x - 20, other->y + 20));
    const bool minimised = !display.findWindow("ALARM");
    instruments.addTarget();
    EXPECT_TRUE(waitUntil(alarmShown, StartLimit))
        << "the alarm window " << (minimised ? "minimised" : "") << " does not come back at a new alarm: "
        << describe(display.windows());
    keepScreenshot(display.screenshot(), "OwnedWindows-" + desktopName(GetParam()) + "-alarm-back");
    typeLine("the second collision alarm");

    endPlotter(plotter);
}

// The navigator works in the chart when a collision target comes up, and later
// closes the alarm window, which opens again by itself while its alarms stand:
// each time the keyboard stays with the chart.
TEST_P(OwnedWindowsScreenTest, AnAlarmWindowThatOpensByItselfLeavesTheKeyboardToTheChart) {
    RadarWatch watch;
    ASSERT_NO_FATAL_FAILURE(watch.start(GetParam()));
    Instruments& instruments = *watch.instruments;
    XDisplay& display = *watch.display;
    Plotter& plotter = *watch.plotter;
    const std::optional<XWindow> main = frameOf(watch.windows);
    ASSERT_TRUE(display.activate(*main));
    const auto keyboardAtTheChart = [&] {
        return display.activeWindow() == main->id && display.keyboardFocus() == main->id;
    };
    ASSERT_TRUE(waitUntil(keyboardAtTheChart, StartLimit))
        << "active " << display.activeWindow() << ", the keyboard at " << display.keyboardFocus();
    const auto expectKeyboardAtTheChart = [&](const std::string& step) {
        EXPECT_TRUE(keyboardAtTheChart()) << step << ": active " << display.activeWindow() << ", the keyboard at "
                                          << display.keyboardFocus() << "; the chart " << main->id
                                          << ", the alarm window "
                                          << (display.findWindow("ALARM") ? display.findWindow("ALARM")->id : "gone");
    };

    instruments.addTarget();
    ASSERT_TRUE(waitUntil([&] { return alarmWindowShown(display); }, StartLimit))
        << "no alarm window: " << describe(display.windows());
    expectKeyboardAtTheChart("opened by the collision alarm");
    const std::optional<XWindow> alarm = display.findWindow("ALARM");
    ASSERT_TRUE(alarm) << describe(display.windows());
    ASSERT_TRUE(display.close(*alarm, StartLimit));
    EXPECT_TRUE(waitUntil([&] { return alarmWindowShown(display); }, StartLimit))
        << "the alarm window does not open again: " << describe(display.windows());
    expectKeyboardAtTheChart("opened again");
    endPlotter(plotter);
}

namespace {

// Where the navigator types while the alarm window stands.
enum class Typing { InTheChart, InAnotherProgram };

// The pixels of the picture that show the other program's window.
std::size_t witnessPixels(const Screenshot& picture) {
    return static_cast<std::size_t>(std::count(picture.pixels.begin(), picture.pixels.end(), KeyWitness::Colour));
}

// Waits until the window manager has done what it was asked before now: it
// moves the witness (a window of the test's own) a pixel only after that.
bool waitForTheWindowManager(const XDisplay& display, const XWindow& witness) {
    const std::optional<XWindow> before = display.findWindow(witness.name);
    if (!before || !display.place(*before, before->x + 1, before->y, before->width, before->height)) return false;
    return waitUntil(
        [&] {
            const std::optional<XWindow> now = display.findWindow(witness.name);
            return now && (now->x != before->x || now->y != before->y);
        },
        StartLimit);
}

// The alarm window stands unacknowledged while the navigator types, in the
// chart or in another program whose window lies under part of it, when a second
// and a third collision target come up: each new alarm shows in the alarm
// window, above the other windows, without the keyboard. The keys typed, a line ending
// in Return, go where they went; none reaches the alarm window, where Return
// would acknowledge every alarm.
void expectLaterAlarmsToLeaveTheKeyboard(Desktop desktop, Typing typing) {
    RadarWatch watch;
    ASSERT_NO_FATAL_FAILURE(watch.start(desktop));
    Instruments& instruments = *watch.instruments;
    XDisplay& display = *watch.display;
    Plotter& plotter = *watch.plotter;
    const std::optional<XWindow> main = frameOf(watch.windows);
    ASSERT_TRUE(main);

    instruments.addTarget();
    ASSERT_TRUE(waitUntil([&] { return alarmWindowShown(display); }, StartLimit))
        << "no alarm window: " << describe(display.windows());
    const std::optional<XWindow> alarm = display.findWindow("ALARM");
    ASSERT_TRUE(alarm) << describe(display.windows());
    // Another program comes up over the lower right quarter of the alarm window.
    KeyWitness other(display, "another program", alarm->x + alarm->width / 2, alarm->y + alarm->height / 2, 400, 300);
    const std::optional<XWindow> witness = other.waitUntilShown(StartLimit);
    ASSERT_TRUE(witness) << describe(display.windows());
    const XWindow& typedIn = typing == Typing::InTheChart ? *main : *witness;
    ASSERT_TRUE(display.activate(typedIn));
    const auto keyboardWhereTyped = [&] {
        return display.activeWindow() == typedIn.id && display.keyboardFocus() == typedIn.id;
    };
    const auto whereTheKeyboardIs = [&] {
        const std::optional<XWindow> shown = display.findWindow("ALARM");
        return "active " + display.activeWindow() + ", the keyboard at " + display.keyboardFocus() + "; typed in " +
               typedIn.name + " " + typedIn.id + ", the alarm window " + (shown ? shown->id : std::string("gone"));
    };
    ASSERT_TRUE(waitUntil(keyboardWhereTyped, StartLimit)) << whereTheKeyboardIs();
    if (typing == Typing::InAnotherProgram) {
        // Activated, the other program still lies under the alarm window,
        // which is kept above from its first showing.
        const std::optional<XWindow> active = display.findWindow("another program");
        ASSERT_TRUE(active);
        ASSERT_TRUE(overlaps(*alarm, display.framed(*active)))
            << "the other program does not lie where the alarm window stands: " << describe(display.windows());
        ASSERT_TRUE(waitForTheWindowManager(display, *witness));
        const std::optional<XWindow> shown = display.findWindow("ALARM");
        ASSERT_TRUE(shown) << describe(display.windows());
        EXPECT_EQ(witnessPixels(display.screenshot().crop(*shown)), 0u)
            << "the other program lies over the alarm window: " << describe(display.windows());
    }

    int typed = 0;
    for (const std::string alarmNo : {"second", "third"}) {
        SCOPED_TRACE("the " + alarmNo + " collision alarm");
        const std::optional<XWindow> standing = display.findWindow("ALARM");
        ASSERT_TRUE(standing) << "the alarm window went: " << describe(display.windows());
        const Screenshot before = display.screenshot().crop(*standing);
        instruments.addTarget();
        // The window shows the new alarm, whole, above the other program.
        Screenshot after;
        const bool shown = waitUntil(
            [&] {
                const std::optional<XWindow> now = display.findWindow("ALARM");
                if (!now) return false;
                after = display.screenshot().crop(*now);
                return after.differingPixels(before) > 0 && witnessPixels(after) == 0;
            },
            StartLimit);
        keepScreenshot(display.screenshot(), "OwnedWindows-" + desktopName(desktop) + "-" + alarmNo + "-alarm-" +
                                                 (typing == Typing::InTheChart ? "chart" : "other"));
        EXPECT_TRUE(shown) << "the alarm window does not show the new alarm above the other program ("
                           << witnessPixels(after) << " of its pixels show that): " << describe(display.windows());
        ASSERT_TRUE(waitForTheWindowManager(display, *witness));
        EXPECT_TRUE(keyboardWhereTyped()) << whereTheKeyboardIs();

        // The navigator goes on typing a line.
        ASSERT_TRUE(display.pressKeys({"a", "b", "Return"}));
        typed += 3;
        if (typing == Typing::InAnotherProgram) {
            EXPECT_TRUE(waitUntil([&] { return other.keysPressed() >= typed; }, StartLimit))
                << other.keysPressed() << " of " << typed << " keys reached the other program";
        }
        // The program has taken in what it was sent before its answer.
        EXPECT_TRUE(zelvo::test::timeFeedAnswer(StartLimit)) << plotter.output();
        EXPECT_TRUE(display.findWindow("ALARM")) << "the keys acknowledged the alarms: " << describe(display.windows());
        EXPECT_TRUE(keyboardWhereTyped()) << whereTheKeyboardIs();
    }
    endPlotter(plotter);
}

} // namespace

TEST_P(OwnedWindowsScreenTest, LaterAlarmsLeaveTheKeyboardInTheChart) {
    expectLaterAlarmsToLeaveTheKeyboard(GetParam(), Typing::InTheChart);
}

TEST_P(OwnedWindowsScreenTest, LaterAlarmsLeaveTheKeyboardInAnotherProgram) {
    expectLaterAlarmsToLeaveTheKeyboard(GetParam(), Typing::InAnotherProgram);
}

// The navigator acknowledged the alarms and works in another program whose
// window covers the chart when a new collision target comes up: the new alarm
// window opens above that program at once, not under it, and the keys typed
// go on to that program (Return would acknowledge the new alarm).
TEST_P(OwnedWindowsScreenTest, TheFirstAlarmAfterAnAcknowledgeOpensAboveAnotherProgramWithoutTheKeyboard) {
    RadarWatch watch;
    ASSERT_NO_FATAL_FAILURE(watch.start(GetParam()));
    Instruments& instruments = *watch.instruments;
    XDisplay& display = *watch.display;
    Plotter& plotter = *watch.plotter;
    const std::optional<XWindow> main = frameOf(watch.windows);
    ASSERT_TRUE(main);

    instruments.addTarget();
    ASSERT_TRUE(waitUntil([&] { return alarmWindowShown(display); }, StartLimit))
        << "no alarm window: " << describe(display.windows());
    const std::optional<XWindow> first = display.findWindow("ALARM");
    ASSERT_TRUE(first) << describe(display.windows());
    ASSERT_TRUE(display.typeKeys(*first, {"Return"}));
    ASSERT_TRUE(waitUntil([&] { return !display.findWindow("ALARM"); }, StartLimit))
        << "Return did not acknowledge the alarm: " << describe(display.windows());

    // Another program over much of the chart, where the alarm window stood,
    // with the keyboard. (Smaller than four fifths of the screen: mutter
    // maximises a bigger window, and it could not be nudged.)
    constexpr int Width = 1400, Height = 800, Margin = 20;
    const ScreenBox area = display.workArea();
    KeyWitness other(display, "another program",
                     std::clamp(first->x + first->width / 2 - Width / 2, area.left + Margin,
                                area.right - Width - Margin),
                     std::clamp(first->y + first->height / 2 - Height / 2, area.top + Margin,
                                area.bottom - Height - Margin),
                     Width, Height);
    const std::optional<XWindow> witness = other.waitUntilShown(StartLimit);
    ASSERT_TRUE(witness) << describe(display.windows());
    ASSERT_TRUE(display.activate(*witness));
    const auto keyboardAtTheOtherProgram = [&] {
        return display.activeWindow() == witness->id && display.keyboardFocus() == witness->id;
    };
    ASSERT_TRUE(waitUntil(keyboardAtTheOtherProgram, StartLimit))
        << "active " << display.activeWindow() << ", the keyboard at " << display.keyboardFocus();

    instruments.addTarget();
    std::optional<XWindow> alarm;
    Screenshot seen;
    const bool above = waitUntil(
        [&] {
            alarm = display.findWindow("ALARM");
            if (!alarm) return false;
            seen = display.screenshot().crop(*alarm);
            return seen.colourCount() >= 3 && witnessPixels(seen) == 0;
        },
        StartLimit);
    keepScreenshot(display.screenshot(), "OwnedWindows-" + desktopName(GetParam()) + "-alarm-after-acknowledge");
    ASSERT_TRUE(alarm) << "no alarm window: " << describe(display.windows());
    EXPECT_TRUE(above) << witnessPixels(seen) << " of the alarm window's " << seen.pixels.size()
                       << " pixels show the other program: " << describe(display.windows()) << " state "
                       << joined(display.atoms(*alarm, "_NET_WM_STATE"));
    // Where it opened, the other program's window lies.
    const std::optional<XWindow> covering = display.findWindow("another program");
    ASSERT_TRUE(covering);
    EXPECT_TRUE(overlaps(*alarm, display.framed(*covering))) << describe(*alarm) << " beside " << describe(*covering);

    ASSERT_TRUE(waitForTheWindowManager(display, *witness));
    EXPECT_TRUE(keyboardAtTheOtherProgram())
        << "active " << display.activeWindow() << ", the keyboard at " << display.keyboardFocus()
        << "; the other program " << witness->id << ", the alarm window " << alarm->id;
    ASSERT_TRUE(display.pressKeys({"a", "b", "Return"}));
    EXPECT_TRUE(waitUntil([&] { return other.keysPressed() >= 3; }, StartLimit))
        << other.keysPressed() << " of 3 keys reached the other program";
    EXPECT_TRUE(zelvo::test::timeFeedAnswer(StartLimit)) << plotter.output();
    EXPECT_TRUE(display.findWindow("ALARM")) << "the keys acknowledged the alarm: " << describe(display.windows());
    endPlotter(plotter);
}

namespace {

// Asks the window manager to move the window's top-left corner to the point
// (the manager may put the frame or the client there) and waits until it
// stands there and the program has taken the move for the navigator's (it
// holds no other place of it): the window then; none when that does not come.
std::optional<XWindow> movedTo(const XDisplay& display, const XWindow& window, int x, int y) {
    // More than any frame's edge.
    constexpr int Near = 64;
    if (!display.place(window, x, y, window.width, window.height)) return std::nullopt;
    std::optional<XWindow> now;
    const bool there = waitUntil(
        [&] {
            now = display.findWindow(window.name);
            return now && std::abs(now->x - x) <= Near && std::abs(now->y - y) <= Near &&
                   zelvo::test::atTheProgramsPlaces(display, {*now});
        },
        StartLimit);
    return there ? now : std::nullopt;
}

// The window as the screen shows it once it is painted over what the screen
// showed there before it opened, and stands still: the same picture twice in a row.
std::optional<Screenshot> steadyPicture(const XDisplay& display, const XWindow& window, const Screenshot& before) {
    std::optional<Screenshot> now, last;
    const bool steady = waitUntil(
        [&] {
            last = now;
            const Screenshot shot = display.screenshot();
            now = shot.crop(window);
            return last && drawnOver(shot, before, window) && now->differingPixels(*last) == 0;
        },
        StartLimit);
    return steady ? now : std::nullopt;
}

} // namespace

// A question (the one M asks) and a modal dialog (that of the system datum, D)
// that open while the alarm window is kept above the other windows show above
// it: under it they could be neither read nor answered. Each is moved first
// beside the alarm window and then over its middle, as the navigator may drag
// it; over the alarm window it shows as it did beside it.
TEST_P(OwnedWindowsScreenTest, AQuestionOrADialogOpenedWhileTheAlarmIsKeptAboveShowsAboveIt) {
    RadarWatch watch;
    ASSERT_NO_FATAL_FAILURE(watch.start(GetParam()));
    Instruments& instruments = *watch.instruments;
    XDisplay& display = *watch.display;
    Plotter& plotter = *watch.plotter;
    const std::optional<XWindow> main = frameOf(watch.windows);
    ASSERT_TRUE(main);

    // A second alarm while the first stands keeps the alarm window above, on
    // every manager and however it opened.
    instruments.addTarget();
    ASSERT_TRUE(waitUntil([&] { return alarmWindowShown(display); }, StartLimit))
        << "no alarm window: " << describe(display.windows());
    const std::optional<XWindow> standing = display.findWindow("ALARM");
    ASSERT_TRUE(standing);
    const Screenshot firstAlarm = display.screenshot().crop(*standing);
    instruments.addTarget();
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<XWindow> now = display.findWindow("ALARM");
            return now && display.screenshot().crop(*now).differingPixels(firstAlarm) > 0;
        },
        StartLimit))
        << "the alarm window does not show the second alarm: " << describe(display.windows());

    for (const auto& [key, name] : {std::pair{"m", "Menu"}, std::pair{"d", "Select datum"}}) {
        SCOPED_TRACE(name);
        const std::optional<XWindow> alarm = display.findWindow("ALARM");
        ASSERT_TRUE(alarm) << describe(display.windows());
        const Screenshot unasked = display.screenshot();
        ASSERT_TRUE(display.typeKeys(*main, {key}));
        const std::optional<XWindow> opened = display.waitForWindow(name, StartLimit);
        ASSERT_TRUE(opened) << describe(display.windows());

        // Beside the alarm window, on the side with more room.
        const ScreenBox area = display.workArea();
        const XWindow alarmFrame = display.framed(*alarm);
        const XWindow openedFrame = display.framed(*opened);
        const int besideX = alarmFrame.x - area.left > area.right - alarmFrame.right()
                                ? alarmFrame.x - openedFrame.width - 20
                                : alarmFrame.right() + 20;
        const int besideY = std::clamp(alarmFrame.y, area.top, area.bottom - openedFrame.height);
        const std::optional<XWindow> beside = movedTo(display, *opened, besideX, besideY);
        ASSERT_TRUE(beside) << describe(*opened) << " did not move to " << besideX << "," << besideY;
        ASSERT_FALSE(overlaps(display.framed(*beside), alarmFrame))
            << describe(*beside) << " over the alarm window " << describe(alarmFrame);
        const std::optional<Screenshot> alone = steadyPicture(display, *beside, unasked);
        ASSERT_TRUE(alone) << describe(*beside) << " is not painted";

        // Over the alarm window's middle, as far as the work area lets it.
        const XWindow besideFrame = display.framed(*beside);
        const std::optional<XWindow> over = movedTo(
            display, *beside,
            std::clamp(alarm->x + (alarm->width - beside->width) / 2, area.left, area.right - besideFrame.width),
            std::clamp(alarm->y + (alarm->height - beside->height) / 2, area.top, area.bottom - besideFrame.height));
        ASSERT_TRUE(over) << describe(*beside) << " did not move over the alarm window " << describe(*alarm);
        const int sharedWidth = std::min(over->right(), alarm->right()) - std::max(over->x, alarm->x);
        const int sharedHeight = std::min(over->bottom(), alarm->bottom()) - std::max(over->y, alarm->y);
        ASSERT_TRUE(sharedWidth > 0 && sharedHeight > 0 &&
                    4 * sharedWidth * sharedHeight >=
                        std::min(over->width * over->height, alarm->width * alarm->height))
            << describe(*over) << " hardly over the alarm window " << describe(*alarm);
        Screenshot shot;
        std::size_t differing = 0;
        const bool shown = waitUntil(
            [&] {
                shot = display.screenshot();
                differing = shot.crop(*over).differingPixels(*alone);
                return differing * 100 <= alone->pixels.size();
            },
            StartLimit);
        keepScreenshot(shot, "OwnedWindows-" + desktopName(GetParam()) + "-" + key + "-over-the-alarm");
        const std::optional<XWindow> now = display.findWindow(name);
        EXPECT_TRUE(shown) << differing << " of the " << alone->pixels.size() << " pixels of " << describe(*over)
                           << " differ from what it showed beside the alarm window " << describe(*alarm) << "; it stands "
                           << (now ? describe(*now) : std::string("nowhere")) << ", stacked "
                           << (now && display.stackedAbove(*now, *alarm).value_or(false) ? "over" : "not over")
                           << " the alarm window"
                           << "; its state " << joined(display.atoms(*over, "_NET_WM_STATE")) << ", the alarm's "
                           << joined(display.atoms(*alarm, "_NET_WM_STATE"));
        ASSERT_TRUE(display.close(*over, StartLimit)) << describe(*over) << " does not close";
    }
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
    ASSERT_TRUE(openMenu(display, *main, menuBarPlace("Targets")));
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
    // The windows go with the chart once the chart has taken its new place.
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

// The draw toolbox dragged by its title bar goes where the navigator lets go of it.
TEST_P(OwnedWindowsScreenTest, TheToolboxDraggedByItsTitleBarMoves) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledWindows(display, {"ALARM", "Draw"});
    const std::optional<XWindow> toolbox = named(windows, "Draw");
    ASSERT_TRUE(toolbox && frameOf(windows)) << describe(windows);
    const XWindow outer = display.framed(*toolbox);
    ASSERT_GE(toolbox->y - outer.y, 10) << "no title bar above " << describe(*toolbox);
    // The middle of the title bar, between the window's menu button at its
    // left and the buttons at its right.
    const int x = toolbox->x + toolbox->width / 2, y = (outer.y + toolbox->y) / 2;
    constexpr int Left = 600, Down = 300;
    EXPECT_TRUE(display.dragWindow(*toolbox, x, y, x - Left, y + Down, StartLimit)) << "the toolbox did not follow";
    std::optional<XWindow> moved;
    EXPECT_TRUE(waitUntil(
        [&] {
            moved = display.findWindow("Draw");
            return moved && std::abs(moved->x - (toolbox->x - Left)) <= 20 &&
                   std::abs(moved->y - (toolbox->y + Down)) <= 20;
        },
        StartLimit))
        << "dragged from " << describe(*toolbox) << " by " << -Left << "," << Down << ": "
        << (moved ? describe(*moved) : std::string("gone"));
    keepScreenshot(display.screenshot(), "OwnedWindows-" + desktopName(GetParam()) + "-toolbox-dragged");
    endPlotter(plotter);
}

// The main window leaves maximised and the windows go with the chart; the
// navigator then moves a panel and the alarm window, through the window
// manager as a keyboard move or a pager does, back onto the places the program
// had given them: each stays where it was left, and stays there when the main
// window is maximised again.
TEST_P(OwnedWindowsScreenTest, AWindowTheNavigatorMovedOntoAnEarlierPlaceStaysThere) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    const std::vector<std::string> moving = {"Cursor", "ALARM"};
    const std::vector<std::string> wanted = {"Cursor", "ALARM", "Draw"};
    const std::vector<XWindow> started = settledWindows(display, wanted);
    const std::optional<XWindow> frame = frameOf(started);
    ASSERT_TRUE(frame) << describe(started) << plotter.output();
    for (const std::string& name : wanted) ASSERT_TRUE(named(started, name)) << name << ": " << describe(started);
    const auto maximise = [&](bool maximised) {
        ASSERT_TRUE(zelvo::test::maximiseMainWindow(display, maximised, StartLimit))
            << "the main window did not go " << (maximised ? "into" : "out of") << " maximised";
    };
    ASSERT_NO_FATAL_FAILURE(maximise(false));
    const std::vector<XWindow> restored = settledWindows(display, wanted);
    for (const std::string& name : moving) {
        SCOPED_TRACE(name);
        const XWindow was = *named(started, name);
        const std::optional<XWindow> now = named(restored, name);
        ASSERT_TRUE(now) << describe(restored);
        ASSERT_TRUE(now->x != was.x || now->y != was.y) << "did not go with the chart: " << describe(*now);
        // A manager may take the place asked for as the frame's: asked once
        // more, as much farther off as the window landed.
        ASSERT_TRUE(display.moveThroughTheManager(*now, was.x, was.y));
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<XWindow> shown = display.findWindow(name);
                return shown && (shown->x != now->x || shown->y != now->y);
            },
            StartLimit))
            << "the manager did not move " << describe(*now);
        const std::optional<XWindow> landed = zelvo::test::settledWindow(display, name);
        ASSERT_TRUE(landed);
        if (landed->x != was.x || landed->y != was.y) {
            ASSERT_TRUE(display.moveThroughTheManager(*landed, 2 * was.x - landed->x, 2 * was.y - landed->y));
        }
        std::optional<XWindow> shown;
        ASSERT_TRUE(waitUntil(
            [&] {
                shown = display.findWindow(name);
                return shown && shown->x == was.x && shown->y == was.y;
            },
            StartLimit))
            << "the manager did not move " << describe(*now) << " to " << was.x << "," << was.y << ": "
            << (shown ? describe(*shown) : std::string("gone"));
    }
    const auto expectWhereLeft = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const std::vector<XWindow> windows = settledWindows(display, wanted);
        keepScreenshot(display.screenshot(), "OwnedWindows-" + desktopName(GetParam()) + "-moved-back-" + step);
        for (const std::string& name : moving) {
            SCOPED_TRACE(name);
            const XWindow was = *named(started, name);
            const std::optional<XWindow> now = named(windows, name);
            ASSERT_TRUE(now) << describe(windows);
            EXPECT_TRUE(now->x == was.x && now->y == was.y)
                << describe(*now) << " where the navigator left it at " << was.x << "," << was.y;
        }
    };
    ASSERT_NO_FATAL_FAILURE(expectWhereLeft("left"));
    ASSERT_NO_FATAL_FAILURE(maximise(true));
    ASSERT_NO_FATAL_FAILURE(expectWhereLeft("maximised-again"));
    endPlotter(plotter);
}

// Openbox comes up after the program has opened its windows (a desktop whose
// window manager starts late, or is restarted): the target list minimised
// through it still leaves the chart on the screen, as when openbox was there
// first (openbox would iconify the main window along with it).
TEST(OwnedWindowsLateManagerScreenTest, MinimisingTheTargetListUnderAnOpenboxThatCameLaterLeavesTheChart) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, Desktop::Bare);
    Plotter plotter(&display);
    std::vector<XWindow> windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw"});
    ASSERT_TRUE(frameOf(windows) && named(windows, "ARPA / AIS")) << describe(windows) << plotter.output();
    display.startWindowManager(Desktop::Openbox);
    // Openbox frames the windows it finds.
    std::optional<XWindow> list;
    ASSERT_TRUE(waitUntil(
        [&] {
            list = display.findWindow("ARPA / AIS");
            return list && display.frameExtents(*list) && display.framed(*list).y < list->y;
        },
        StartLimit))
        << describe(display.windows());
    windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw"});
    list = named(windows, "ARPA / AIS");
    const std::optional<XWindow> witness = named(windows, "Draw");
    ASSERT_TRUE(list && witness && frameOf(windows)) << describe(windows);
    ASSERT_TRUE(display.minimise(*list, *witness, witness->x - 10, witness->y + 10));
    const std::vector<XWindow> after = display.windows();
    keepScreenshot(display.screenshot(), "OwnedWindows-late-openbox-list-minimised");
    EXPECT_TRUE(frameOf(after)) << "the main window went with the target list: " << describe(after);
    endPlotter(plotter);
}

// Another window manager replaces openbox while the program runs, and openbox
// that one again: the target list and the toolbox, owned windows on the
// screen, then have what the manager that runs gives such windows. Under the
// other manager: the type of their kind, not openbox's toolbar, so a frame
// with a title bar, the move and close functions, and a minimised list that
// comes back when it is activated as a task bar does; under openbox again,
// toolbars, so that minimising the list leaves the chart on the screen.
class OwnedWindowsReplacedManagerScreenTest : public testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        if (!isInstalled(GetParam())) GTEST_SKIP() << desktopName(GetParam()) << " is not installed";
    }
};

TEST_P(OwnedWindowsReplacedManagerScreenTest, TheOwnedWindowsFollowTheManagerThatRuns) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, Desktop::Openbox);
    Plotter plotter(&display);
    // The functions each window's kind asks for: the list has a close box, the
    // toolbox none.
    const std::map<std::string, std::vector<std::string>> owned = {
        {"ARPA / AIS", {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"}}, {"Draw", {"_NET_WM_ACTION_MOVE"}}};
    std::vector<XWindow> windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw"});
    ASSERT_TRUE(frameOf(windows) && named(windows, "ARPA / AIS")) << describe(windows) << plotter.output();
    const auto isToolbar = [&](const XWindow& window) {
        return contains(display.atoms(window, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_TOOLBAR");
    };
    // The windows of that type, framed by the manager that runs.
    const auto ownedWindowsAre = [&](bool toolbars) {
        return waitUntil(
            [&] {
                windows = display.windows();
                return std::all_of(owned.begin(), owned.end(), [&](const auto& kind) {
                    const std::optional<XWindow> window = named(windows, kind.first);
                    return window && isToolbar(*window) == toolbars && display.frameExtents(*window) &&
                           display.framed(*window).y < window->y;
                });
            },
            StartLimit);
    };
    ASSERT_TRUE(ownedWindowsAre(true)) << "no toolbars under openbox: " << describe(windows);

    display.startWindowManager(GetParam());
    ASSERT_TRUE(ownedWindowsAre(false)) << "toolbars under " << desktopName(GetParam()) << ": " << describe(windows);
    windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw"});
    keepScreenshot(display.screenshot(), "OwnedWindows-openbox-replaced-by-" + desktopName(GetParam()));
    for (const auto& [name, functions] : owned) {
        SCOPED_TRACE(name);
        const std::optional<XWindow> window = named(windows, name);
        ASSERT_TRUE(window) << describe(windows);
        const std::vector<std::string> actions = display.atoms(*window, "_NET_WM_ALLOWED_ACTIONS");
        for (const std::string& function : functions) EXPECT_TRUE(contains(actions, function)) << joined(actions);
        EXPECT_GE(window->y - display.framed(*window).y, 10) << "no title bar above " << describe(*window);
    }
    // Where the manager minimises the list, it comes back when activated as a
    // task bar does.
    const std::optional<XWindow> list = named(windows, "ARPA / AIS");
    const std::optional<XWindow> witness = named(windows, "Draw");
    ASSERT_TRUE(list && witness);
    ASSERT_TRUE(display.minimise(*list, *witness, witness->x - 10, witness->y + 10));
    if (!display.findWindow("ARPA / AIS")) {
        ASSERT_TRUE(display.activate(*list));
        EXPECT_TRUE(display.waitForWindow("ARPA / AIS", StartLimit))
            << "the minimised list does not come back: " << describe(display.windows());
    }

    display.startWindowManager(Desktop::Openbox);
    ASSERT_TRUE(ownedWindowsAre(true)) << "no toolbars under openbox again: " << describe(windows);
    windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw"});
    keepScreenshot(display.screenshot(), "OwnedWindows-" + desktopName(GetParam()) + "-replaced-by-openbox");
    const std::optional<XWindow> listAgain = named(windows, "ARPA / AIS");
    const std::optional<XWindow> witnessAgain = named(windows, "Draw");
    ASSERT_TRUE(listAgain && witnessAgain && frameOf(windows)) << describe(windows);
    ASSERT_TRUE(display.minimise(*listAgain, *witnessAgain, witnessAgain->x + 10, witnessAgain->y + 10));
    EXPECT_TRUE(frameOf(display.windows())) << "the main window went with the target list: "
                                            << describe(display.windows());
    endPlotter(plotter);
}

namespace {

// A window kept in its place stands within this many pixels of it.
constexpr int Few = 4;

// The share of the box's pixels that are not black. The chart without chart
// data is black water with a red grid; the menu bar, the panels and the grid
// are drawn over it.
double drawnShare(const Screenshot& shot, const XWindow& box) {
    const Screenshot part = shot.crop(box);
    if (part.pixels.empty()) return 0.0;
    return static_cast<double>(std::count_if(part.pixels.begin(), part.pixels.end(),
                                             [](std::uint32_t pixel) { return pixel != 0; })) /
           static_cast<double>(part.pixels.size());
}

// Where a window's frame stands against the main window's edges: its
// distances from the left, right, top and bottom edges. The program keeps
// those to the nearer edges when the main window's frame changes; a window
// whose own frame changes keeps one edge of each pair where it was (that of
// a window in the middle of the chart can be either).
struct AgainstEdges {
    int left = 0, right = 0, top = 0, bottom = 0;
};

AgainstEdges againstEdges(const XWindow& outer, const XWindow& main) {
    return {outer.x - main.x, main.right() - outer.right(), outer.y - main.y, main.bottom() - outer.bottom()};
}

bool keptItsPlace(const AgainstEdges& now, const AgainstEdges& before, int few) {
    const auto near = [few](int a, int b) { return std::abs(a - b) <= few; };
    return (near(now.left, before.left) || near(now.right, before.right)) &&
           (near(now.top, before.top) || near(now.bottom, before.bottom));
}

std::string describe(const AgainstEdges& place) {
    return "left " + std::to_string(place.left) + ", right " + std::to_string(place.right) + ", top " +
           std::to_string(place.top) + ", bottom " + std::to_string(place.bottom);
}

// Window managers replacing one another while the program runs, each once the
// last has settled, as a desktop's manager restarted after a crash, an update
// or a change of session does.
struct ManagerSequence {
    const char* name;
    std::vector<Desktop> managers;  // after the openbox the program starts under
};

void PrintTo(const ManagerSequence& sequence, std::ostream* out) { *out << sequence.name; }

} // namespace

class OwnedWindowsManagerSequenceScreenTest : public testing::TestWithParam<ManagerSequence> {
protected:
    void SetUp() override {
        for (const Desktop desktop : GetParam().managers)
            if (!isInstalled(desktop)) GTEST_SKIP() << desktopName(desktop) << " is not installed";
    }
};

// After each manager has taken over, the program's owned windows are on the
// screen, framed as that manager's rule asks (toolbars under openbox), inside
// the work area and where they stood before, and the chart is drawn. (What the
// program spends through the changes: bench/platform/ManagerChangeLoad.)
TEST_P(OwnedWindowsManagerSequenceScreenTest, EachManagerInTurnKeepsTheChartAndTheOwnedWindows) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, Desktop::Openbox);
    Plotter plotter(&display);
    // The framed windows the program owns, and the panels, frameless.
    const std::vector<std::string> framedOwned = {"ALARM", "ARPA / AIS", "Draw"};
    std::vector<std::string> wanted = framedOwned;
    std::vector<XWindow> windows = settledWindows(display, wanted);
    ASSERT_TRUE(frameOf(windows)) << describe(windows) << plotter.output();
    std::vector<std::string> panels;
    for (const XWindow& window : windows)
        if (!isFrame(window) && std::find(wanted.begin(), wanted.end(), window.name) == wanted.end() &&
            !window.name.empty())
            panels.push_back(window.name);
    wanted.insert(wanted.end(), panels.begin(), panels.end());
    // Where each window stood, with its frame, under the manager before.
    std::map<std::string, AgainstEdges> before;
    for (const XWindow& window : windows)
        if (!isFrame(window)) before[window.name] = againstEdges(display.framed(window), *frameOf(windows));

    std::string history = "Openbox";
    int step = 0;
    for (const Desktop manager : GetParam().managers) {
        history += " -> " + desktopName(manager);
        SCOPED_TRACE(history);
        display.startWindowManager(manager);
        const bool toolbars = manager == Desktop::Openbox;
        // The manager has taken the windows up: the framed ones of the type
        // its rule gives them, in a frame of its own.
        std::string missing;
        const bool followed = waitUntil(
            [&] {
                windows = display.windows();
                missing.clear();
                for (const std::string& name : wanted) {
                    const std::optional<XWindow> window = named(windows, name);
                    const bool isFramed = std::find(framedOwned.begin(), framedOwned.end(), name) != framedOwned.end();
                    if (!window) {
                        missing += name + " (not shown) ";
                    } else if (isFramed && contains(display.atoms(*window, "_NET_WM_WINDOW_TYPE"),
                                                    "_NET_WM_WINDOW_TYPE_TOOLBAR") != toolbars) {
                        missing += name + " (type) ";
                    } else if (isFramed && !(display.frameExtents(*window) && display.framed(*window).y < window->y)) {
                        missing += name + " (frame) ";
                    }
                }
                return frameOf(windows) && missing.empty();
            },
            StartLimit);
        windows = settledWindows(display, wanted);
        const std::optional<XWindow> frame = frameOf(windows);
        ASSERT_TRUE(frame);
        // The chart drawn, as the screen shows it once the manager (a
        // compositor) has painted it.
        Screenshot shot;
        EXPECT_TRUE(waitUntil(
            [&] {
                shot = display.screenshot();
                return drawnShare(shot, *frame) > 0.02;
            },
            StartLimit))
            << "the main window is black: the chart is not drawn";
        keepScreenshot(shot, "OwnedWindows-sequence-" + std::string(GetParam().name) + "-" + std::to_string(++step) +
                                 "-" + desktopName(manager));
        EXPECT_TRUE(followed) << missing << "among " << describe(display.windows());

        const ScreenBox area = display.workArea();
        for (const std::string& name : wanted) {
            SCOPED_TRACE(name);
            const std::optional<XWindow> window = named(windows, name);
            ASSERT_TRUE(window) << describe(windows);
            const XWindow outer = display.framed(*window);
            EXPECT_TRUE(area.contains(outer)) << describe(outer) << " reaches out of the work area " << area.left
                                              << "," << area.top << "-" << area.right << "," << area.bottom;
            const AgainstEdges place = againstEdges(outer, *frame), old = before[name];
            EXPECT_TRUE(keptItsPlace(place, old, Few))
                << describe(outer) << " stands " << describe(place) << " from the main window's edges, before "
                << describe(old);
            before[name] = place;
        }
    }
    endPlotter(plotter);
}

// The alarm window stands unacknowledged while the navigator works in another
// program whose window covers the chart, and window managers replace one
// another: under each, once it has taken the alarm window up, the alarm window
// is kept above the other windows (its _NET_WM_STATE says so) and above the
// other program though that program is activated anew, the keyboard left there;
// and so after a later alarm.
TEST_P(OwnedWindowsManagerSequenceScreenTest, TheAlarmStaysAboveAnotherProgramUnderEachManager) {
    RadarWatch watch;
    ASSERT_NO_FATAL_FAILURE(watch.start(Desktop::Openbox));
    XDisplay& display = *watch.display;
    watch.instruments->addTarget();
    ASSERT_TRUE(waitUntil([&] { return alarmWindowShown(display); }, StartLimit))
        << "no alarm window: " << describe(display.windows());
    const std::optional<XWindow> first = display.findWindow("ALARM");
    ASSERT_TRUE(first);
    // Another program over much of the chart, the alarm window's place in its
    // middle. (Smaller than four fifths of the screen: mutter maximises a bigger window.)
    constexpr int Width = 1400, Height = 800, Margin = 20;
    const ScreenBox area = display.workArea();
    KeyWitness other(display, "another program",
                     std::clamp(first->x + first->width / 2 - Width / 2, area.left + Margin, area.right - Width - Margin),
                     std::clamp(first->y + first->height / 2 - Height / 2, area.top + Margin,
                                area.bottom - Height - Margin),
                     Width, Height);
    ASSERT_TRUE(other.waitUntilShown(StartLimit)) << describe(display.windows());

    // The alarm window above the other program, activated, which keeps the keyboard.
    const auto expectAlarmAbove = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const std::optional<XWindow> witness = display.findWindow("another program");
        ASSERT_TRUE(witness) << describe(display.windows());
        ASSERT_TRUE(waitUntil([&] { return display.askToActivate(*witness) && display.activeWindow() == witness->id; },
                              StartLimit))
            << "the other program is not activated";
        ASSERT_TRUE(waitForTheWindowManager(display, *witness));
        std::optional<XWindow> alarm;
        std::vector<std::string> state;
        std::size_t covered = 0, shown = 0;
        const bool above = waitUntil(
            [&] {
                alarm = display.findWindow("ALARM");
                if (!alarm) return false;
                state = display.atoms(*alarm, "_NET_WM_STATE");
                const Screenshot shot = display.screenshot();
                const Screenshot seen = shot.crop(*alarm);
                covered = witnessPixels(seen);
                // The other program is on the screen, above the main window.
                shown = witnessPixels(shot.crop(*witness));
                return contains(state, "_NET_WM_STATE_ABOVE") && seen.colourCount() >= 3 && covered == 0 &&
                       shown > static_cast<std::size_t>(witness->width * witness->height / 4);
            },
            StartLimit);
        keepScreenshot(display.screenshot(), "OwnedWindows-alarm-above-" + std::string(GetParam().name) + "-" + step);
        ASSERT_TRUE(alarm) << "no alarm window: " << describe(display.windows());
        // What the X server stacks over the other program, where it is not in sight.
        std::string overTheOther;
        if (!above)
            for (const XWindow& window : display.windows())
                if (window.id != witness->id && overlaps(display.framed(window), display.framed(*witness)) &&
                    display.stackedAbove(window, *witness).value_or(false))
                    overTheOther += describe(window) + " ";
        EXPECT_TRUE(above) << "state " << joined(state) << "; " << covered << " pixels of " << describe(*alarm)
                           << " show the other program, " << shown << " of " << describe(*witness)
                           << "; stacked over it: " << overTheOther;
        EXPECT_EQ(display.activeWindow(), witness->id) << "the alarm window took the keyboard";
    };
    ASSERT_NO_FATAL_FAILURE(expectAlarmAbove("Openbox"));

    std::string history = "Openbox";
    for (const Desktop manager : GetParam().managers) {
        history += "-" + desktopName(manager);
        display.startWindowManager(manager);
        // The manager has taken the alarm window up with the type its rule
        // gives it (the program maps it anew for that), and the other program.
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<XWindow> alarm = display.findWindow("ALARM");
                const std::optional<XWindow> witness = display.findWindow("another program");
                return alarm && witness && display.frameExtents(*alarm) && display.framed(*alarm).y < alarm->y &&
                       display.frameExtents(*witness) &&
                       contains(display.atoms(*alarm, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_TOOLBAR") ==
                           (manager == Desktop::Openbox);
            },
            StartLimit))
            << history << ": " << describe(display.windows());
        ASSERT_NO_FATAL_FAILURE(expectAlarmAbove(history));
    }
    // A later alarm while it stands.
    const std::optional<XWindow> standing = display.findWindow("ALARM");
    ASSERT_TRUE(standing);
    const Screenshot before = display.screenshot().crop(*standing);
    watch.instruments->addTarget();
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<XWindow> now = display.findWindow("ALARM");
            return now && display.screenshot().crop(*now).differingPixels(before) > 0;
        },
        StartLimit))
        << "the alarm window does not show the later alarm";
    ASSERT_NO_FATAL_FAILURE(expectAlarmAbove(history + "-later-alarm"));
    endPlotter(*watch.plotter);
}

namespace {

bool tiles(Desktop desktop) { return desktop == Desktop::I3 || desktop == Desktop::Sway; }

// The window's id as herbstclient and i3's criteria write it.
std::string hexId(const XWindow& window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", std::stoul(window.id));
    return text;
}

// "WIDTHxHEIGHT+X+Y".
std::string geometry(int x, int y, int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
}

// The window once it stands elsewhere than it stood and the program has its
// windows where it wants them; none when it did not move within the limit.
std::optional<XWindow> movedFrom(const XDisplay& display, const XWindow& window) {
    // The main window's title holds the time: it is the first main window.
    const auto find = [&](const std::vector<XWindow>& windows) {
        return isFrame(window) ? frameOf(windows) : named(windows, window.name);
    };
    if (!waitUntil(
            [&] {
                const std::optional<XWindow> now = find(display.windows());
                return now && (now->x != window.x || now->y != window.y || now->width != window.width ||
                               now->height != window.height);
            },
            StartLimit))
        return std::nullopt;
    const auto ready = [&](const std::vector<XWindow>& windows) { return find(windows).has_value(); };
    const std::optional<std::vector<XWindow>> settled = zelvo::test::settledWindows(display, ready, StartLimit);
    if (!settled) return std::nullopt;
    return find(*settled);
}

// Moves the window by so much as the navigator does with what the manager
// offers: its own command under a tiling manager, else a pager's request,
// else (a manager that has none) the window's own move.
bool moveBy(const XDisplay& display, const XWindow& window, int dx, int dy) {
    if (tiles(display.desktop())) {
        const std::string command = "[id=" + window.id + "] move " + (dx < 0 ? "left " : "right ") +
                                    std::to_string(std::abs(dx)) + " px, move " + (dy < 0 ? "up " : "down ") +
                                    std::to_string(std::abs(dy)) + " px";
        return display.commandWindowManager({command}).has_value();
    }
    if (display.desktop() == Desktop::Herbstluftwm)
        return display
            .commandWindowManager({"set_attr", "clients." + hexId(window) + ".floating_geometry",
                                   geometry(window.x + dx, window.y + dy, window.width, window.height)})
            .has_value();
    if (contains(display.supported(), "_NET_MOVERESIZE_WINDOW"))
        return display.moveThroughTheManager(window, window.x + dx, window.y + dy);
    return display.place(window, window.x + dx, window.y + dy, window.width, window.height);
}

// --- the desktops of the navigator's day, each as its manager has him do things

using WithTheMainWindow = std::function<bool(const XDisplay&, const XWindow& main)>;
using PlaceTheMainWindow = std::function<bool(const XDisplay&, const XWindow& main, int x, int y, int width, int height)>;
using ChartPoint = std::pair<int, int>;
using TurnToTheChart = std::function<bool(const XDisplay&, const XWindow& main, const ChartPoint& point)>;

// Out of maximised as a task bar or a double-click on the title bar does it
// (a manager that offers no maximised state leaves the window as it is).
bool unmaximise(const XDisplay& display, const XWindow&) {
    return !contains(display.supported(), "_NET_WM_STATE_MAXIMIZED_HORZ") ||
           zelvo::test::maximiseMainWindow(display, false, StartLimit);
}
// Floated by the tiling manager's own command.
bool floatByCommand(const XDisplay& display, const XWindow& main) {
    return display.commandWindowManager({"[id=" + main.id + "] floating enable"}).has_value();
}
bool floatHerbstluftwm(const XDisplay& display, const XWindow& main) {
    return display.commandWindowManager({"set_attr", "clients." + hexId(main) + ".floating", "true"}).has_value();
}
// Its own binding (the modifier, Alt, and t), the chart having the keys.
bool floatSpectrwm(const XDisplay& display, const XWindow&) { return display.pressKeys({"alt+t"}); }

// Through the manager: a pager's request where it offers one, else the window's own.
bool placeThroughTheManager(const XDisplay& display, const XWindow& main, int x, int y, int width, int height) {
    const std::optional<XWindow> now = frameOf(display.windows());
    if (!now) return false;
    return contains(display.supported(), "_NET_MOVERESIZE_WINDOW")
               ? display.placeThroughTheManager(*now, x, y, width, height)
               : display.place(main, x, y, width, height);
}
bool placeThroughX(const XDisplay& display, const XWindow& main, int x, int y, int width, int height) {
    return display.place(main, x, y, width, height);
}
bool placeByCommand(const XDisplay& display, const XWindow& main, int x, int y, int width, int height) {
    return display
        .commandWindowManager({"[id=" + main.id + "] resize set " + std::to_string(width) + " " +
                               std::to_string(height) + ", move position " + std::to_string(x) + " " +
                               std::to_string(y)})
        .has_value();
}
bool placeHerbstluftwm(const XDisplay& display, const XWindow& main, int x, int y, int width, int height) {
    return display
        .commandWindowManager({"set_attr", "clients." + hexId(main) + ".floating_geometry",
                               geometry(x, y, width, height)})
        .has_value();
}

bool clickTheChart(const XDisplay& display, const XWindow&, const ChartPoint& point) {
    // (The pointer must move to click: xdotool waits for the move.)
    return display.movePointer(point.first + 8, point.second + 8) && display.click(point.first, point.second);
}
// The compositor sees no clicks made on its X server: it is told.
bool focusByCommand(const XDisplay& display, const XWindow& main, const ChartPoint&) {
    return display.commandWindowManager({"[id=" + main.id + "] focus"}).has_value();
}

// A desktop of the navigator's day: how he takes the main window out of
// maximised there (floats it under a tiling manager), places it and turns to
// the chart, and which outcomes its manager lets the program reach.
struct DesktopDay {
    Desktop desktop;
    WithTheMainWindow leaveMaximised = unmaximise;
    PlaceTheMainWindow placeTheMainWindow = placeThroughTheManager;
    TurnToTheChart turnToTheChart = clickTheChart;
    // The manager keeps the program's owned windows over the chart, or lets
    // the program keep them there; where not, a floated chart covers them and a
    // new alarm must bring the alarm window out from under it.
    bool keepsOwnedOffTheChart = true;
    // A window the manager maps may come without the keys.
    bool keysStayOut = true;
    // Where a floated chart covers the owned windows: the program can bring
    // the alarm window out from under it at a new alarm.
    bool alarmOutFromUnderTheChart = false;
    // Why the program does not yet hold the day there as it does under the
    // others: its case is disabled (run with --gtest_also_run_disabled_tests
    // to see how far it gets).
    const char* notYet = nullptr;
};

std::ostream& operator<<(std::ostream& out, const DesktopDay& day) { return out << desktopName(day.desktop); }

const std::vector<DesktopDay>& desktopDays() {
    static const std::vector<DesktopDay> days = {
        {Desktop::Openbox},
        // It gives the keys to the window under the pointer, the alarm window too.
        {Desktop::Twm, unmaximise, placeThroughTheManager, clickTheChart, true, false},
        // It stacks the main window over the windows it owns as it leaves
        // maximised and at each click on the chart: the program raises them.
        {Desktop::Jwm},
        {Desktop::Fluxbox, unmaximise, placeThroughTheManager, clickTheChart, true, true, false,
         "it puts a window it takes up where it likes, at times after it has written the window's WM_STATE (the "
         "program takes that for the navigator's move, and the toolbox stays behind when the main window moves), "
         "and sizes the main window anew as it moves it"},
        {Desktop::I3, floatByCommand, placeByCommand, clickTheChart, false, true, false,
         "it keeps no dialog above its main window and refuses every restack a program asks for"},
        {Desktop::Herbstluftwm, floatHerbstluftwm, placeHerbstluftwm, clickTheChart, false, true, true,
         "it keeps no dialog above its main window and turns down every restack a program asks for (and any "
         "activation while it prevents focus stealing)"},
        {Desktop::Spectrwm, floatSpectrwm, placeThroughX, clickTheChart, false, true, true,
         "it keeps its floated main window over the program's dialogs whatever is asked, and grants no move"},
        {Desktop::Sway, floatByCommand, placeByCommand, focusByCommand, false, false, true,
         "its X server places nothing, and it offers neither keep-above nor a restack"},
    };
    return days;
}

std::vector<DesktopDay> daysWhere(const std::function<bool(const DesktopDay&)>& holds) {
    std::vector<DesktopDay> chosen;
    for (const DesktopDay& day : desktopDays())
        if (holds(day)) chosen.push_back(day);
    return chosen;
}

// The places of the program's shown windows but the main window, by name
// (not the manager's own, nor a message it shows).
std::map<std::string, XWindow> ownedWindows(const std::vector<XWindow>& windows) {
    static const std::vector<std::string> program = {"ARPA / AIS", "Draw",  "Cursor",       "Scale",      "Primary GPS",
                                                     "Gyro",       "ALARM", "Echo sounder", "Track timer"};
    std::map<std::string, XWindow> owned;
    for (const XWindow& window : windows)
        if (std::find(program.begin(), program.end(), window.name) != program.end()) owned.emplace(window.name, window);
    return owned;
}

// The program's windows among the shown: its main window and its owned ones
// (not the frames a tiling manager names, nor another program's).
std::vector<XWindow> programWindows(const std::vector<XWindow>& windows) {
    std::vector<XWindow> program;
    if (const std::optional<XWindow> main = frameOf(windows)) program.push_back(*main);
    for (const auto& [name, window] : ownedWindows(windows)) program.push_back(window);
    return program;
}

// Where the own ship lies: at the middle of the chart, which fills the main
// window below its menu bar (as high as it was seen: windows that did not
// follow the main window may lie over it later).
Box ownShipOf(const XWindow& frame, int menuBar) {
    const int cx = (frame.x + frame.right()) / 2, cy = (frame.y + menuBar + frame.bottom()) / 2;
    return Box{cx - OwnShipReach, cy - OwnShipReach, cx + OwnShipReach, cy + OwnShipReach};
}

// A point of the chart that no window lies over, away from the own ship.
std::optional<ChartPoint> freePointOfTheChart(const XDisplay& display, const std::vector<XWindow>& windows,
                                              int menuBarHeight, const Box& ship) {
    const std::optional<XWindow> frame = frameOf(windows);
    if (!frame) return std::nullopt;
    const int chartTop = frame->y + menuBarHeight;
    std::vector<XWindow> outers;
    for (const XWindow& window : windows)
        if (!isFrame(window)) outers.push_back(display.framed(window));
    for (int y = frame->bottom() - 40; y > chartTop + 40; y -= 37)
        for (int x = frame->x + 40; x < frame->right() - 40; x += 41) {
            const XWindow point{"", "", x - 10, y - 10, 20, 20};
            if (overlaps(point, ship)) continue;
            if (std::none_of(outers.begin(), outers.end(), [&](const XWindow& w) { return overlaps(point, w); }))
                return std::pair(x, y);
        }
    return std::nullopt;
}

// The owned windows that lie under the chart, as the screen shows them
// against their own pictures.
std::string underTheChart(const XDisplay& display, const std::vector<XWindow>& windows) {
    std::string under;
    for (const auto& [owned, window] : ownedWindows(windows)) {
        const std::optional<Sight> sight = sightOf(display, window);
        // A few edge pixels may be cut off by the window's own frame.
        if (sight && sight->telling > 100 && sight->underTheMainWindow > 0.1)
            under += describe(window) + " " + describe(*sight) + "; ";
    }
    return under;
}

// Waits until the X server stacks each owned window above the main window:
// the manager raised the chart, and the program the windows it keeps over it.
bool ownedStackedOverTheChart(const XDisplay& display) {
    return waitUntil(
        [&] {
            const std::vector<XWindow> windows = display.windows();
            const std::optional<XWindow> main = frameOf(windows);
            if (!main) return false;
            for (const auto& [name, window] : ownedWindows(windows))
                if (display.stackedAbove(window, *main) != true) return false;
            return true;
        },
        StartLimit);
}

} // namespace

// Each case runs under a window manager that behaves unlike the others in
// something a case tells (and under openbox, the control); a manager that is
// not installed is skipped.
class OwnedWindowsOtherManagersScreenTest : public testing::TestWithParam<DesktopDay> {
protected:
    void SetUp() override {
        if (!isInstalled(GetParam().desktop)) GTEST_SKIP() << desktopName(GetParam().desktop) << " is not installed";
    }
};

// The navigator's day under the manager: the plotter starts with its target
// list, panels and toolbox, and a radar target on a collision course raises
// the alarm; the navigator turns to the chart, takes the main window out of
// maximised (floats it under a tiling manager) and places it, moves it, moves
// a panel by hand and moves the main window again, making it smaller, and
// turns to the chart twice at the same point; a second target raises a new
// alarm, and he types Return. Judged from the screen: the owned windows follow
// the main window by exactly its move (the toolbox keeps its distance to the
// chart's corner as the chart grows smaller), the panel keeps the place the
// navigator gave it, nothing lies over the own ship, nothing under the chart
// where the manager lets the program keep it off, and the alarm window is in
// sight without the keys.
TEST_P(OwnedWindowsOtherManagersScreenTest, TheNavigatorsMovesAndANewAlarmUnderTheManager) {
    const DesktopDay& day = GetParam();
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    ASSERT_NO_FATAL_FAILURE(prepareRadarAndGps(line));
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", true));
    Instruments instruments(line);
    XDisplay display(1920, 1080, day.desktop);
    ASSERT_TRUE(display.keepWindowPictures());
    Plotter plotter(&display);
    const std::string name = desktopName(day.desktop);
    const std::vector<std::string> wanted = {"ARPA / AIS", "Draw", "Cursor", "Scale", "Primary GPS"};
    std::vector<XWindow> windows = settledWindows(display, wanted);
    ASSERT_TRUE(frameOf(windows)) << describe(windows) << plotter.output();
    instruments.addTarget();
    std::vector<std::string> withAlarm = wanted;
    withAlarm.push_back("ALARM");
    windows = settledWindows(display, withAlarm);
    keepScreenshot(display.screenshot(), "OtherManagers-" + name + "-started");
    for (const std::string& window : withAlarm) ASSERT_TRUE(named(windows, window)) << window << ": " << describe(windows);
    const std::optional<Box> menuBar = menuBarOf(display, programWindows(windows));
    ASSERT_TRUE(menuBar) << "no menu bar seen on " << describe(*frameOf(windows));
    const int menuBarHeight = menuBar->bottom - menuBar->top;
    // What each column of the table holds for this manager: each outcome
    // asserted where the manager lets the program reach it.
    std::map<std::string, std::string> table;
    const auto judge = [&](const char* column, bool let, const std::string& failure, const std::string& step) {
        if (let) {
            EXPECT_TRUE(failure.empty()) << step << ": " << failure;
        }
        if (!table.count(column) || table[column] == "yes") table[column] = failure.empty() ? "yes" : "no (" + step + ")";
    };
    const auto overTheShip = [&](const std::vector<XWindow>& now) {
        const Box ship = ownShipOf(*frameOf(now), menuBarHeight);
        std::string over;
        for (const auto& [owned, window] : ownedWindows(now))
            if (overlaps(display.framed(window), ship)) over += describe(display.framed(window)) + " ";
        return over.empty() ? over
                            : "over the own ship at " + std::to_string(ship.left + OwnShipReach) + "," +
                                  std::to_string(ship.top + OwnShipReach) + ": " + over;
    };
    // Judged once the X server stacks the owned windows over the chart, where
    // the manager lets the program keep them there.
    const auto nothingUnderTheChart = [&](const std::string& step) {
        if (day.keepsOwnedOffTheChart) ownedStackedOverTheChart(display);
        windows = settledWindows(display, withAlarm);
        const std::string under = underTheChart(display, windows);
        judge("nothing under the chart", day.keepsOwnedOffTheChart, under.empty() ? under : "under the chart: " + under,
              step);
    };
    judge("nothing over the ship", true, overTheShip(windows), "started");
    nothingUnderTheChart("started");

    // A free point of the chart, and the navigator turns to it; the chart takes the keys.
    const auto turnToTheChart = [&](const std::string& turn) {
        windows = settledWindows(display, withAlarm);
        const std::optional<XWindow> main = frameOf(windows);
        ASSERT_TRUE(main) << describe(windows);
        const std::optional<ChartPoint> point = freePointOfTheChart(display, programWindows(windows), menuBarHeight,
                                                                    ownShipOf(*main, menuBarHeight));
        ASSERT_TRUE(point) << "no free point of the chart: " << describe(windows);
        ASSERT_TRUE(day.turnToTheChart(display, *main, *point)) << turn;
        // A manager that names the active window names the chart. (One that
        // names none, twm, gives the keys to the window under the pointer.)
        if (contains(display.supported(), "_NET_ACTIVE_WINDOW")) {
            ASSERT_TRUE(waitUntil([&] { return display.activeWindow() == main->id; }, StartLimit))
                << turn << ": the chart does not take the keyboard: active " << display.activeWindow();
        }
    };

    // Out of maximised (floated), then placed and moved.
    ASSERT_NO_FATAL_FAILURE(turnToTheChart("a turn to the chart"));
    const XWindow maximised = *frameOf(windows);
    ASSERT_TRUE(day.leaveMaximised(display, maximised)) << describe(display.windows());
    ASSERT_TRUE(day.placeTheMainWindow(display, maximised, 150, 100, 1296, 778)) << describe(display.windows());
    const std::optional<XWindow> left = movedFrom(display, maximised);
    ASSERT_TRUE(left) << "the main window did not leave maximised: " << describe(display.windows()) << "; astray "
                      << zelvo::test::describeAstray(display, display.windows());
    nothingUnderTheChart("out of maximised");
    keepScreenshot(display.screenshot(), "OtherManagers-" + name + "-out-of-maximised");
    const std::map<std::string, XWindow> before = ownedWindows(windows);
    const XWindow main = *frameOf(windows);
    ASSERT_TRUE(moveBy(display, main, 60, 40));
    const std::optional<XWindow> moved = movedFrom(display, main);
    ASSERT_TRUE(moved) << "the main window did not move from " << describe(main);
    const int dx = moved->x - main.x, dy = moved->y - main.y;
    const auto followed = [&](const std::map<std::string, XWindow>& from, int byX, int byY) {
        std::string astray;
        const std::map<std::string, XWindow> now = ownedWindows(settledWindows(display, withAlarm));
        for (const auto& [owned, was] : from) {
            const auto found = now.find(owned);
            if (found == now.end()) continue;
            if (found->second.x - was.x != byX || found->second.y - was.y != byY)
                astray += describe(was) + " -> " + describe(found->second) + "; ";
        }
        return astray;
    };
    const std::string astray = followed(before, dx, dy);
    judge("follows", true,
          astray.empty() ? astray
                         : "the main window moved by " + std::to_string(dx) + "," + std::to_string(dy) +
                               "; not so: " + astray,
          "moved");
    keepScreenshot(display.screenshot(), "OtherManagers-" + name + "-main-moved");

    // The Cursor panel moved by hand, then the main window once more, made
    // smaller as it goes.
    windows = settledWindows(display, withAlarm);
    const std::optional<XWindow> cursor = named(windows, "Cursor");
    ASSERT_TRUE(cursor);
    const int handX = cursor->x < moved->x + moved->width / 2 ? 300 : -300;
    ASSERT_TRUE(moveBy(display, *cursor, handX, 150));
    // A panel that never stands where the navigator moved it was not moved by
    // the manager, or was taken back at once.
    const std::optional<XWindow> byHand = movedFrom(display, *cursor);
    std::string notKept = byHand ? "" : describe(*cursor) + " does not stay where the navigator moved it";
    if (byHand) {
        windows = settledWindows(display, withAlarm);
        const XWindow handPlaced = *named(windows, "Cursor");
        const XWindow mainBefore = *frameOf(windows);
        const std::optional<XWindow> toolbox = named(windows, "Draw");
        ASSERT_TRUE(toolbox);
        ASSERT_TRUE(day.placeTheMainWindow(display, mainBefore, mainBefore.x - 40, mainBefore.y - 30,
                                           mainBefore.width - 100, mainBefore.height - 80));
        const std::optional<XWindow> movedAgain = movedFrom(display, mainBefore);
        ASSERT_TRUE(movedAgain) << "the main window did not move from " << describe(mainBefore);
        const std::vector<XWindow> after = settledWindows(display, withAlarm);
        const std::optional<XWindow> toolboxAfter = named(after, "Draw"), cursorAfter = named(after, "Cursor");
        const std::optional<XWindow> mainAfter = frameOf(after);
        ASSERT_TRUE(toolboxAfter && cursorAfter && mainAfter) << describe(after);
        // The toolbox laid out in the chart's top right corner keeps its distance to it.
        judge("follows", true,
              toolboxAfter->right() - mainAfter->right() == toolbox->right() - mainBefore.right() &&
                      toolboxAfter->y - mainAfter->y == toolbox->y - mainBefore.y
                  ? std::string()
                  : "the toolbox " + describe(*toolbox) + " -> " + describe(*toolboxAfter) +
                        " left the chart's corner, main " + describe(mainBefore) + " -> " + describe(*mainAfter),
              "made smaller");
        if (cursorAfter->x != handPlaced.x || cursorAfter->y != handPlaced.y)
            notKept = describe(*cursorAfter) + ", where the navigator left it: " + describe(handPlaced) +
                      "; the main window moved " + describe(mainBefore) + " -> " + describe(*mainAfter);
    }
    judge("navigator's move kept", true, notKept, "moved by hand");

    // Each turn to the chart raises the main window anew; the second one at
    // the same point: the windows stand where they stood.
    for (const std::string turn : {"a turn to the chart", "a second turn to the chart"}) {
        ASSERT_NO_FATAL_FAILURE(turnToTheChart(turn));
        nothingUnderTheChart("after " + turn);
        keepScreenshot(display.screenshot(), "OtherManagers-" + name + "-chart-turned-to");
    }
    judge("nothing over the ship", true, overTheShip(windows), "after the moves");

    // A new alarm: the alarm window in sight, and Return typed then
    // acknowledges nothing.
    const std::optional<XWindow> alarm = named(windows, "ALARM");
    ASSERT_TRUE(alarm);
    const std::optional<XDisplay::TopLevelPicture> alarmBefore = display.topLevelPicture(*alarm);
    instruments.addTarget();
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<XWindow> now = display.findWindow("ALARM");
            if (!now) return false;
            const std::optional<XDisplay::TopLevelPicture> picture = display.topLevelPicture(*now);
            return picture && (!alarmBefore || picture->picture.differingPixels(alarmBefore->picture) > 0);
        },
        StartLimit))
        << "the alarm window does not show the new alarm";
    std::optional<Sight> sight;
    const bool inSight = waitUntil(
        [&] {
            const std::optional<XWindow> now = display.findWindow("ALARM");
            sight = now ? sightOf(display, *now) : std::nullopt;
            return sight && sight->shown >= 0.9;
        },
        StartLimit);
    keepScreenshot(display.screenshot(), "OtherManagers-" + name + "-new-alarm");
    judge("ALARM in sight after a new alarm", true,
          inSight ? std::string() : "the alarm window after a new alarm: " + (sight ? describe(*sight) : "no picture"),
          "new alarm");
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.1f %%", sight ? sight->shown * 100 : 0.0);
    table["ALARM in sight after a new alarm"] = shown;
    if (inSight) {
        const std::optional<XWindow> shownAlarm = display.findWindow("ALARM");
        ASSERT_TRUE(shownAlarm);
        const bool hasTheKeys = display.keyboardFocus() == shownAlarm->id;
        ASSERT_TRUE(display.pressKeys({"Return"}));
        EXPECT_TRUE(zelvo::test::timeFeedAnswer(StartLimit)) << plotter.output();
        judge("keys stay out", day.keysStayOut,
              hasTheKeys || !display.findWindow("ALARM") ? "the alarm window took the keys: Return acknowledged it"
                                                         : "",
              "new alarm");
    }

    std::string row = "| " + name;
    for (const char* column : {"follows", "navigator's move kept", "nothing under the chart", "nothing over the ship",
                               "ALARM in sight after a new alarm", "keys stay out"})
        row += " | " + table[column];
    std::printf("desktop table: %s |\n", row.c_str());
    endPlotter(plotter);
}

// The same desktops, where the manager lets a floated chart cover the
// program's owned windows: the navigator floats the main window over the alarm
// window and turns to the chart, which the manager then stacks over the alarm
// window; a second collision target comes up: the alarm window comes into
// sight, and where the desktop lets it, the keys the navigator types (Return)
// do not reach it.
class OtherManagersAlarmScreenTest : public OwnedWindowsOtherManagersScreenTest {};

TEST_P(OtherManagersAlarmScreenTest, ANewAlarmBringsTheAlarmWindowOutFromUnderTheChart) {
    const DesktopDay& day = GetParam();
    const std::string name = desktopName(day.desktop);
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    ASSERT_NO_FATAL_FAILURE(prepareRadarAndGps(line));
    Instruments instruments(line);
    XDisplay display(1920, 1080, day.desktop);
    ASSERT_TRUE(display.keepWindowPictures());
    Plotter plotter(&display);
    // (These managers grant the program few of its moves: the windows need
    // not reach its places, and the test waits on the ones it needs shown.)
    std::optional<XWindow> main;
    ASSERT_TRUE(waitUntil([&] { return (main = frameOf(display.windows())).has_value(); }, StartLimit))
        << describe(display.windows()) << plotter.output();
    const auto alarmInSight = [&]() -> double {
        const std::optional<XWindow> alarm = display.findWindow("ALARM");
        const std::optional<Sight> sight = alarm ? sightOf(display, *alarm) : std::nullopt;
        return sight ? sight->shown : 0.0;
    };

    instruments.addTarget();
    ASSERT_TRUE(waitUntil([&] { return alarmInSight() >= 0.9; }, StartLimit))
        << "no alarm window in sight: " << describe(display.windows());
    // The main window and the alarm window shown.
    const auto bothShown = [&] {
        std::vector<XWindow> now;
        waitUntil(
            [&] {
                now = display.windows();
                return frameOf(now) && named(now, "ALARM");
            },
            StartLimit);
        return now;
    };
    const auto turnToTheChart = [&] {
        const std::vector<XWindow> now = bothShown();
        const std::optional<XWindow> chart = frameOf(now);
        ASSERT_TRUE(chart) << describe(now);
        // Away from the chart's middle, where the own ship lies.
        const std::optional<ChartPoint> point = freePointOfTheChart(
            display, programWindows(now), 0, Box{chart->x + chart->width / 2 - OwnShipReach,
                                                 chart->y + chart->height / 2 - OwnShipReach,
                                                 chart->x + chart->width / 2 + OwnShipReach,
                                                 chart->y + chart->height / 2 + OwnShipReach});
        ASSERT_TRUE(point) << "no free point of the chart: " << describe(now);
        // Turned to again while another window has the keys: herbstluftwm
        // hands the keys to a window it maps a while after it shows.
        const auto chartHasTheKeys = [&] {
            if (display.activeWindow() == chart->id) return true;
            day.turnToTheChart(display, *chart, *point);
            return false;
        };
        ASSERT_TRUE(waitUntil(chartHasTheKeys, StartLimit))
            << "the chart does not take the keyboard: active " << display.activeWindow();
    };
    ASSERT_NO_FATAL_FAILURE(turnToTheChart());
    ASSERT_TRUE(day.leaveMaximised(display, *main)) << name;
    // Moved and sized over the alarm window, within the screen.
    const std::optional<XWindow> alarm = named(bothShown(), "ALARM");
    ASSERT_TRUE(alarm) << describe(display.windows());
    const std::optional<XWindow> floated = frameOf(display.windows());
    ASSERT_TRUE(floated) << describe(display.windows());
    const int width = 1300, height = 800;
    const int x = std::clamp(alarm->x + alarm->width / 2 - width / 2, 40, 1920 - width - 40);
    const int y = std::clamp(alarm->y + alarm->height / 2 - height / 2, 40, 1080 - height - 40);
    ASSERT_TRUE(day.placeTheMainWindow(display, *main, x, y, width, height)) << name;
    // The manager's answer: the main window placed anew (as near the place
    // asked as the manager grants).
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<XWindow> now = frameOf(display.windows());
            return now && (now->x != floated->x || now->y != floated->y || now->width != floated->width ||
                           now->height != floated->height);
        },
        StartLimit))
        << "the main window was not placed anew: " << describe(display.windows());
    ASSERT_NO_FATAL_FAILURE(turnToTheChart());
    const double afterTheChart = alarmInSight();
    keepScreenshot(display.screenshot(), "AlarmInSight-" + name + "-after-the-chart");

    instruments.addTarget();
    double afterTheAlarm = 0.0;
    const bool shown = waitUntil(
        [&] {
            afterTheAlarm = alarmInSight();
            return afterTheAlarm >= 0.9;
        },
        StartLimit);
    keepScreenshot(display.screenshot(), "AlarmInSight-" + name + "-after-the-new-alarm");
    std::printf("%s: %.1f %% of the alarm window in sight with the chart turned to, %.1f %% after the new alarm\n",
                name.c_str(), 100.0 * afterTheChart, 100.0 * afterTheAlarm);
    EXPECT_TRUE(shown) << 100.0 * afterTheAlarm << " % of the alarm window in sight after the new alarm ("
                       << 100.0 * afterTheChart << " % before it): " << describe(display.windows());

    if (day.keysStayOut) {
        // Return typed now acknowledges nothing.
        const std::optional<XWindow> shownAlarm = display.findWindow("ALARM");
        ASSERT_TRUE(shownAlarm) << describe(display.windows());
        EXPECT_NE(display.keyboardFocus(), shownAlarm->id) << "the alarm window took the keyboard";
        ASSERT_TRUE(display.pressKeys({"Return"}));
        EXPECT_TRUE(zelvo::test::timeFeedAnswer(StartLimit)) << plotter.output();
        EXPECT_TRUE(display.findWindow("ALARM")) << "Return acknowledged the alarms: " << describe(display.windows());
    }
    endPlotter(plotter);
}

// Started in a Wayland session (as its desktop starts programs: the session's
// type and compositor named), the program puts its windows on the session's
// X server, where they can be placed and kept in sight, and says so; on the
// native Wayland platform Qt would take by itself there, they could not.
TEST(WaylandSessionScreenTest, TheWindowsRunOnTheSessionsXServer) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    XDisplay display(1280, 1024, Desktop::Openbox);
    Plotter plotter(&display, {},
                    {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-of-another-session"}});
    const std::vector<XWindow> windows = settledWindows(display, std::vector<std::string>{});
    EXPECT_TRUE(frameOf(windows)) << describe(windows) << plotter.output();
    EXPECT_NE(plotter.output().find("XWayland"), std::string::npos) << plotter.output();
    endPlotter(plotter);
}

// The manager turns down the move the program asks for the Cursor panel as the
// main window moves, answering, as ICCCM has it, with the panel's place
// unchanged; the navigator moves the panel himself right after. At the next
// move of the main window the panel stays where he left it (or keeps its place
// against the chart): his move is his, not the manager's late answer to the
// program's ask.
TEST(OwnedWindowsDecliningManagerScreenTest, APanelMovedRightAfterTheManagerDeclinedAMoveKeepsTheNavigatorsPlace) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, Desktop::Declining);
    Plotter plotter(&display);
    const std::vector<std::string> wanted = {"ALARM", "ARPA / AIS", "Draw", "Cursor"};
    std::vector<XWindow> windows = settledWindows(display, wanted);
    ASSERT_TRUE(frameOf(windows) && named(windows, "Cursor")) << describe(windows) << plotter.output();
    const XWindow main = *frameOf(windows);
    ASSERT_TRUE(display.moveThroughTheManager(main, main.x + 60, main.y + 40));
    ASSERT_TRUE(waitUntil([&] { return display.rootHas("_DECLINED_ASK"); }, StartLimit))
        << "the program asked no move of the Cursor panel: " << describe(display.windows());
    const std::optional<XWindow> cursor = display.findWindow("Cursor");
    ASSERT_TRUE(cursor);
    ASSERT_TRUE(display.moveThroughTheManager(*cursor, cursor->x + 300, cursor->y + 150));
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<XWindow> now = display.findWindow("Cursor");
            return now && now->x == cursor->x + 300 && now->y == cursor->y + 150;
        },
        StartLimit))
        << "the manager did not move " << describe(*cursor);
    windows = settledWindows(display, wanted);
    const std::optional<XWindow> left = named(windows, "Cursor");
    const std::optional<XWindow> mainBefore = frameOf(windows);
    ASSERT_TRUE(left && mainBefore) << describe(windows);
    ASSERT_TRUE(display.moveThroughTheManager(*mainBefore, mainBefore->x - 40, mainBefore->y - 30));
    const std::optional<XWindow> mainAfter = movedFrom(display, *mainBefore);
    ASSERT_TRUE(mainAfter) << "the main window did not move from " << describe(*mainBefore);
    const int dx = mainAfter->x - mainBefore->x, dy = mainAfter->y - mainBefore->y;
    std::optional<XWindow> now;
    // Once the windows stand where the program put them: where the navigator
    // left it, or as far from the chart.
    windows = settledWindows(display, wanted);
    now = named(windows, "Cursor");
    ASSERT_TRUE(now) << describe(windows);
    keepScreenshot(display.screenshot(), "OwnedWindows-declining-manager");
    EXPECT_TRUE((now->x == left->x && now->y == left->y) || (now->x == left->x + dx && now->y == left->y + dy))
        << describe(*now) << ": the navigator left it at " << describe(*left) << ", the main window moved by " << dx
        << "," << dy;
    endPlotter(plotter);
}

const auto dayName = [](const testing::TestParamInfo<DesktopDay>& info) { return desktopName(info.param.desktop); };
INSTANTIATE_TEST_SUITE_P(Desktops, OwnedWindowsOtherManagersScreenTest,
                         testing::ValuesIn(daysWhere([](const DesktopDay& day) { return !day.notYet; })), dayName);
// Where the program does not yet keep its windows as it does under the ones
// above (each row says why).
INSTANTIATE_TEST_SUITE_P(DISABLED_Desktops, OwnedWindowsOtherManagersScreenTest,
                         testing::ValuesIn(daysWhere([](const DesktopDay& day) { return day.notYet != nullptr; })),
                         dayName);
INSTANTIATE_TEST_SUITE_P(Desktops, OtherManagersAlarmScreenTest,
                         testing::ValuesIn(daysWhere([](const DesktopDay& day) { return day.alarmOutFromUnderTheChart; })),
                         dayName);

INSTANTIATE_TEST_SUITE_P(
    Sequences, OwnedWindowsManagerSequenceScreenTest,
    testing::Values(ManagerSequence{"MetacityTwice", {Desktop::Metacity, Desktop::Openbox, Desktop::Metacity}},
                    ManagerSequence{"ThroughKWin", {Desktop::KWin, Desktop::Openbox, Desktop::Metacity}},
                    ManagerSequence{"AllFive", {Desktop::Mutter, Desktop::Xfwm, Desktop::Openbox, Desktop::KWin,
                                                Desktop::Metacity, Desktop::Openbox}}),
    [](const testing::TestParamInfo<ManagerSequence>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Desktops, OwnedWindowsReplacedManagerScreenTest,
                         testing::Values(Desktop::Mutter, Desktop::Metacity, Desktop::Xfwm, Desktop::KWin),
                         [](const testing::TestParamInfo<Desktop>& info) { return desktopName(info.param); });

INSTANTIATE_TEST_SUITE_P(Desktops, OwnedWindowsScreenTest,
                         testing::Values(Desktop::Openbox, Desktop::Mutter, Desktop::Metacity, Desktop::Xfwm,
                                         Desktop::KWin),
                         [](const testing::TestParamInfo<Desktop>& info) { return desktopName(info.param); });

} // namespace ownedwindowstest
