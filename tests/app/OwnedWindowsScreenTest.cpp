// The plotter's own windows over the chart on an ordinary desktop (Xvfb with
// openbox), judged from what the X server shows: where the windows that open
// by themselves open, and what the minimise function of a window does.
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
using zelvo::test::keepScreenshot;
using zelvo::test::named;
using zelvo::test::Plotter;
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
// are there and all stand still (the same places twice in a row).
std::vector<XWindow> settledWindows(const XDisplay& display, const std::vector<std::string>& wanted) {
    std::vector<XWindow> windows, previous;
    waitUntil(
        [&] {
            windows = display.windows();
            // The start is over when its splash window has gone.
            if (!frameOf(windows) || named(windows, "ZelvoC")) return false;
            for (const std::string& name : wanted)
                if (!named(windows, name)) return false;
            const bool same = windows.size() == previous.size() &&
                              std::equal(windows.begin(), windows.end(), previous.begin(), [](auto& a, auto& b) {
                                  return a.id == b.id && a.x == b.x && a.y == b.y && a.width == b.width &&
                                         a.height == b.height;
                              });
            previous = windows;
            return same;
        },
        StartLimit);
    return windows;
}

void endPlotter(Plotter& plotter) {
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();
}

} // namespace

// The alarm window and the target list open by themselves while the own ship
// lies in the middle of the chart: each opens inside the chart, off the own
// ship, and off each other and the panels.
TEST(OwnedWindowsScreenTest, WindowsThatOpenByThemselvesLeaveTheOwnShipAndEachOtherFree) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw"});
    const Screenshot shot = display.screenshot();
    keepScreenshot(shot, "OwnedWindows-opened");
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
TEST(OwnedWindowsScreenTest, AStoredPlaceStillHolds) {
    prepareShipWithoutFix();
    const std::map<std::string, int> stored = {{"left", 900}, {"top", 500}, {"right", 1300}, {"bottom", 800}};
    for (const auto& [name, value] : stored) ASSERT_TRUE(writeRegistryInt(TargetListKey, name, value));
    XDisplay display(1920, 1080, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw"});
    keepScreenshot(display.screenshot(), "OwnedWindows-stored");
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
// list, the draw toolbox): the chart stays on the screen with every window. The
// main window's own minimise hides everything, and everything comes back with it.
TEST(OwnedWindowsScreenTest, MinimisingAnOwnedWindowLeavesTheChartOnTheScreen) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledWindows(display, {"ALARM", "ARPA / AIS", "Draw", "Scale"});
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame && named(windows, "ARPA / AIS") && named(windows, "Draw") && named(windows, "Scale"))
        << describe(windows);
    const Screenshot before = display.screenshot();
    XWindow witness = *named(windows, "Scale");
    for (const std::string name : {"ARPA / AIS", "Draw"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(display.minimise(*named(windows, name), witness, witness.x - 10, witness.y - 10));
        const std::vector<XWindow> after = display.windows();
        const Screenshot shot = display.screenshot();
        keepScreenshot(shot, std::string("OwnedWindows-minimised-") + (name == "Draw" ? "toolbox" : "list"));
        const std::optional<XWindow> stillFrame = frameOf(after);
        ASSERT_TRUE(stillFrame) << "the main window went with " << name << ": " << describe(after);
        // The chart shows: its lower half, where no window of the program lies,
        // is what it was (the chart, not the bare desktop).
        const int y = stillFrame->y + stillFrame->height * 3 / 4;
        EXPECT_LT(shot.crop(stillFrame->x + 200, y, stillFrame->width - 400, 20)
                      .differingPixels(before.crop(frame->x + 200, y, frame->width - 400, 20)),
                  200u);
        for (const char* other : {"ALARM", "Draw", "ARPA / AIS"})
            EXPECT_TRUE(named(after, other)) << other << " is gone: " << describe(after);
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
            return frameOf(back) && named(back, "ARPA / AIS") && named(back, "Draw") && named(back, "ALARM") &&
                   named(back, "Primary GPS");
        },
        StartLimit))
        << describe(back);
    keepScreenshot(display.screenshot(), "OwnedWindows-restored");
    endPlotter(plotter);
}

} // namespace ownedwindowstest
