// The alarm window in sight on desktops whose window manager neither keeps it
// above the chart nor lets the program restack it: herbstluftwm offers no
// keep-above, spectrwm offers it and stacks a floated main window over it all
// the same, sway's X side offers neither. After the navigator floats the main
// window and turns to the chart, the chart lies over the alarm window, and a
// new collision alarm must bring it back into sight, without handing it the
// keys where the desktop allows (Return would acknowledge every alarm).
// Judged from what the screen shows of the alarm window against its own
// picture; a manager that is not installed is skipped.
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"
#include "ScreenWindows.h"
#include "SerialLineInstruments.h"

#include "CollisionRadar.h"
#include "ComPort/PtyPair.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// Named: the program tests are built as one unit.
namespace alarminsighttest {

using namespace std::chrono_literals;
using namespace zelvo::test::storekeys;
using zelvo::test::Desktop;
using zelvo::test::describe;
using zelvo::test::desktopName;
using zelvo::test::isInstalled;
using zelvo::test::frameOf;
using zelvo::test::keepScreenshot;
using zelvo::test::nmeaSentence;
using zelvo::test::Plotter;
using zelvo::test::Screenshot;
using zelvo::test::settledWindows;
using zelvo::test::waitUntil;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr int PortNo = 3;

// A desktop whose manager lets a floated main window cover its dialogs:
// how the navigator floats the main window there once it has the keyboard,
// and turns to the chart (a click, or the compositor's own focus command:
// sway takes no pointer from the X side).
struct FloatingDesktop {
    Desktop desktop;
    std::function<bool(const XDisplay&, const XWindow& main)> floatTheMainWindow;
    // Moves and sizes the floated main window as the navigator does.
    std::function<bool(const XDisplay&, const XWindow& main, int x, int y, int width, int height)> placeTheMainWindow;
    std::function<bool(const XDisplay&, const XWindow& main)> turnToTheChart;
    // Whether the desktop lets a window it maps come without the keys.
    bool keysStayOut;
};

std::ostream& operator<<(std::ostream& out, const FloatingDesktop& desktop) {
    return out << desktopName(desktop.desktop);
}

// A point of the chart no other window of the program's lies over.
std::optional<std::pair<int, int>> openChartPoint(const XDisplay& display) {
    const std::vector<XWindow> windows = display.windows();
    const std::optional<XWindow> main = frameOf(windows);
    if (!main) return std::nullopt;
    std::vector<XWindow> over;
    // (A manager's own unnamed windows, its tiling frames, lie under the chart.)
    for (const XWindow& window : windows)
        if (window.id != main->id && !window.name.empty()) over.push_back(display.framed(window));
    // A grid over the lower part of the chart, away from the menu bar.
    for (int row = 9; row >= 3; --row)
        for (int column = 1; column < 10; ++column) {
            const int x = main->x + main->width * column / 10, y = main->y + main->height * row / 10;
            const bool covered = std::any_of(over.begin(), over.end(), [&](const XWindow& w) {
                return x >= w.x - 4 && x < w.right() + 4 && y >= w.y - 4 && y < w.bottom() + 4;
            });
            if (!covered) return std::pair{x, y};
        }
    return std::nullopt;
}

bool clickTheChart(const XDisplay& display, const XWindow&) {
    const std::optional<std::pair<int, int>> point = openChartPoint(display);
    return point && display.click(point->first, point->second);
}

bool swayCommand(const XDisplay& display, const XWindow& main, const std::string& command) {
    return display.commandWindowManager({"[id=" + main.id + "]", command}).has_value();
}

bool placeThroughX(const XDisplay& display, const XWindow& main, int x, int y, int width, int height) {
    return display.place(main, x, y, width, height);
}

const std::vector<FloatingDesktop>& floatingDesktops() {
    static const std::vector<FloatingDesktop> desktops = {
        {Desktop::Herbstluftwm,
         [](const XDisplay& display, const XWindow&) {
             return display.commandWindowManager({"set_attr", "clients.focus.floating", "true"}).has_value();
         },
         placeThroughX, clickTheChart, true},
        // Its own binding: the modifier (Alt) and t.
        {Desktop::Spectrwm, [](const XDisplay& display, const XWindow&) { return display.pressKeys({"alt+t"}); },
         placeThroughX, clickTheChart, true},
        {Desktop::Sway,
         [](const XDisplay& display, const XWindow& main) { return swayCommand(display, main, "floating enable"); },
         [](const XDisplay& display, const XWindow& main, int x, int y, int width, int height) {
             return swayCommand(display, main,
                                "move position " + std::to_string(x) + " " + std::to_string(y) + ", resize set " +
                                    std::to_string(width) + " " + std::to_string(height));
         },
         [](const XDisplay& display, const XWindow& main) { return swayCommand(display, main, "focus"); }, false},
    };
    return desktops;
}

using Instruments = zelvo::test::CollisionRadar;

void prepareRadarAndGps(const porttest::PtyPair& line) {
    zelvo::test::prepareCollisionChart(PortNo, line, false);
}

// The share (0 to 1) of the alarm window, with its frame, that the screen
// shows as the window's own picture has it.
double shareInSight(const XDisplay& display) {
    const std::optional<XWindow> alarm = display.findWindow("ALARM");
    if (!alarm) return 0.0;
    const std::optional<XDisplay::TopLevelPicture> own = display.topLevelPicture(*alarm);
    if (!own || own->picture.pixels.empty()) return 0.0;
    const Screenshot shown = display.screenshot().crop(own->place);
    if (shown.width != own->picture.width || shown.height != own->picture.height) return 0.0;
    return 1.0 - static_cast<double>(shown.differingPixels(own->picture)) / static_cast<double>(shown.pixels.size());
}

} // namespace

class AlarmInSightScreenTest : public testing::TestWithParam<FloatingDesktop> {
protected:
    void SetUp() override {
        if (!isInstalled(GetParam().desktop)) GTEST_SKIP() << desktopName(GetParam().desktop) << " is not installed";
    }
};

// The navigator floats the main window and turns to the chart, which the
// manager then stacks over the alarm window; a second collision target comes
// up: the alarm window comes into sight, and where the desktop lets it, the
// keys the navigator types (Return) do not reach it.
TEST_P(AlarmInSightScreenTest, ANewAlarmBringsTheAlarmWindowOutFromUnderTheChart) {
    const FloatingDesktop& desktop = GetParam();
    const std::string name = desktopName(desktop.desktop);
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    ASSERT_NO_FATAL_FAILURE(prepareRadarAndGps(line));
    Instruments instruments(line);
    XDisplay display(1920, 1080, desktop.desktop);
    ASSERT_TRUE(display.keepWindowPictures());
    Plotter plotter(&display);
    const std::vector<XWindow> windows = settledWindows(display, {});
    const std::optional<XWindow> main = frameOf(windows);
    ASSERT_TRUE(main) << describe(windows) << plotter.output();

    instruments.addTarget();
    ASSERT_TRUE(waitUntil([&] { return shareInSight(display) >= 0.9; }, StartLimit))
        << "no alarm window in sight: " << describe(display.windows());

    ASSERT_TRUE(desktop.turnToTheChart(display, *main)) << describe(display.windows());
    ASSERT_TRUE(waitUntil([&] { return display.activeWindow() == main->id; }, StartLimit))
        << "the chart does not take the keyboard: active " << display.activeWindow();
    ASSERT_TRUE(desktop.floatTheMainWindow(display, *main)) << name;
    const auto mainShown = [](const std::vector<XWindow>& shown) { return frameOf(shown).has_value(); };
    ASSERT_TRUE(settledWindows(display, mainShown, StartLimit)) << describe(display.windows());
    // Moved and sized over the alarm window, within the screen.
    const std::optional<XWindow> alarm = display.findWindow("ALARM");
    ASSERT_TRUE(alarm) << describe(display.windows());
    const int width = 1300, height = 800;
    const int x = std::clamp(alarm->x + alarm->width / 2 - width / 2, 40, 1920 - width - 40);
    const int y = std::clamp(alarm->y + alarm->height / 2 - height / 2, 40, 1080 - height - 40);
    ASSERT_TRUE(desktop.placeTheMainWindow(display, *main, x, y, width, height)) << name;
    ASSERT_TRUE(settledWindows(display, mainShown, StartLimit)) << describe(display.windows());
    ASSERT_TRUE(desktop.turnToTheChart(display, *frameOf(display.windows()))) << describe(display.windows());
    ASSERT_TRUE(settledWindows(display, mainShown, StartLimit)) << describe(display.windows());
    const double afterTheChart = shareInSight(display);
    keepScreenshot(display.screenshot(), "AlarmInSight-" + name + "-after-the-chart");

    instruments.addTarget();
    double afterTheAlarm = 0.0;
    const bool shown = waitUntil(
        [&] {
            afterTheAlarm = shareInSight(display);
            return afterTheAlarm >= 0.9;
        },
        StartLimit);
    keepScreenshot(display.screenshot(), "AlarmInSight-" + name + "-after-the-new-alarm");
    std::cout << name << ": " << 100.0 * afterTheChart << " % of the alarm window in sight with the chart turned to, "
              << 100.0 * afterTheAlarm << " % after the new alarm\n";
    EXPECT_TRUE(shown) << 100.0 * afterTheAlarm << " % of the alarm window in sight after the new alarm ("
                       << 100.0 * afterTheChart << " % before it): " << describe(display.windows());

    if (desktop.keysStayOut) {
        // Return typed now acknowledges nothing.
        const std::optional<XWindow> shownAlarm = display.findWindow("ALARM");
        ASSERT_TRUE(shownAlarm) << describe(display.windows());
        EXPECT_NE(display.keyboardFocus(), shownAlarm->id) << "the alarm window took the keyboard";
        ASSERT_TRUE(display.pressKeys({"Return"}));
        EXPECT_TRUE(zelvo::test::timeFeedAnswer(StartLimit)) << plotter.output();
        EXPECT_TRUE(display.findWindow("ALARM")) << "Return acknowledged the alarms: " << describe(display.windows());
    }

    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(30s), 0) << plotter.output();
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
    const std::vector<XWindow> windows = settledWindows(display, {});
    EXPECT_TRUE(frameOf(windows)) << describe(windows) << plotter.output();
    EXPECT_NE(plotter.output().find("XWayland"), std::string::npos) << plotter.output();
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(30s), 0) << plotter.output();
}

INSTANTIATE_TEST_SUITE_P(Desktops, AlarmInSightScreenTest, testing::ValuesIn(floatingDesktops()),
                         [](const testing::TestParamInfo<FloatingDesktop>& info) {
                             return desktopName(info.param.desktop);
                         });

} // namespace alarminsighttest
