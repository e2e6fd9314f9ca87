// The main window on the desktops Linux users run (Xvfb with openbox, GNOME's
// mutter, metacity, XFCE's xfwm4 and KDE's kwin), judged from what the X server
// shows and the window properties: a start opens it maximised, and given back
// its normal size it lies with its whole frame inside the work area, its title
// bar on the screen where the navigator can take it. A desktop whose window
// manager is not installed is skipped.
#include "MenuDriving.h"
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"

#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// Named: the program tests are built as one unit.
namespace mainwindowtest {

using namespace zelvo::test::storekeys;

using namespace std::chrono_literals;
using zelvo::test::Desktop;
using zelvo::test::describe;
using zelvo::test::desktopName;
using zelvo::test::frameOf;
using zelvo::test::isInstalled;
using zelvo::test::keepScreenshot;
using zelvo::test::named;
using zelvo::test::Plotter;
using zelvo::test::ScreenBox;
using zelvo::test::settledWindows;
using zelvo::test::waitUntil;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;

// The window as it stands now, found by its id: the main window's title holds
// the time.
std::optional<XWindow> now(const XDisplay& display, const XWindow& window) {
    for (const XWindow& shown : display.windows())
        if (shown.id == window.id) return shown;
    return std::nullopt;
}

// The window once the program has taken its windows along to where it
// stands (as it is at the limit when that does not come).
std::optional<XWindow> settled(const XDisplay& display, const XWindow& window) {
    std::optional<XWindow> shown;
    waitUntil([&] { return (shown = now(display, window)) && zelvo::test::atTheProgramsPlaces(display, {*shown}); },
              StartLimit);
    return shown;
}

std::string describe(const ScreenBox& box) {
    return std::to_string(box.left) + "," + std::to_string(box.top) + "-" + std::to_string(box.right) + "," +
           std::to_string(box.bottom);
}

bool isMaximised(const XDisplay& display, const XWindow& window) {
    const std::vector<std::string> states = display.atoms(window, "_NET_WM_STATE");
    const auto has = [&](const char* state) { return std::find(states.begin(), states.end(), state) != states.end(); };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

} // namespace

class MainWindowScreenTest : public testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        if (!isInstalled(GetParam())) GTEST_SKIP() << desktopName(GetParam()) << " is not installed";
    }
};

// A start opens the main window maximised over the work area. Given back its
// normal size, as a double-click on the title bar does, it lies with its frame
// inside the work area, and dragged by its title bar it moves.
TEST_P(MainWindowScreenTest, OutOfMaximisedTheFrameLiesInsideTheWorkAreaAndItsTitleBarCanBeTaken) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    // The start is over when the toolbox of the first start's layout is there.
    const std::vector<XWindow> started = settledWindows(display, {"Draw"});
    const std::optional<XWindow> maximised = frameOf(started);
    ASSERT_TRUE(maximised) << plotter.output();
    const ScreenBox area = display.workArea();
    EXPECT_TRUE(isMaximised(display, *maximised)) << describe(*maximised);
    const XWindow maximisedFrame = display.framed(*maximised);
    // Maximised, the frame covers the work area (a manager may leave the
    // borders of a maximised window a little beyond it).
    EXPECT_LE(maximisedFrame.x, area.left + 2) << describe(maximisedFrame);
    EXPECT_LE(maximisedFrame.y, area.top + 2) << describe(maximisedFrame);
    EXPECT_GE(maximisedFrame.right(), area.right - 2) << describe(maximisedFrame);
    EXPECT_GE(maximisedFrame.bottom(), area.bottom - 2) << describe(maximisedFrame);

    ASSERT_TRUE(display.setMaximised(*maximised, false));
    std::optional<XWindow> restored;
    ASSERT_TRUE(waitUntil(
        [&] {
            restored = now(display, *maximised);
            return restored && !isMaximised(display, *restored);
        },
        StartLimit))
        << "the main window stays maximised";
    restored = settled(display, *maximised);
    ASSERT_TRUE(restored);
    const XWindow frame = display.framed(*restored);
    keepScreenshot(display.screenshot(), "MainWindow-" + desktopName(GetParam()) + "-restored");
    RecordProperty("restored", describe(*restored) + " in the frame " + describe(frame) + ", work area " +
                                   describe(area));
    EXPECT_TRUE(area.contains(frame)) << "the frame " << describe(frame) << " of " << describe(*restored)
                                      << " reaches out of the work area " << describe(area);
    const int titleBar = restored->y - frame.y;
    ASSERT_GE(titleBar, 10) << "no title bar above " << describe(*restored) << " (frame " << describe(frame) << ")";

    // The middle of the title bar, between the buttons at its ends.
    const int x = restored->x + restored->width / 2, y = frame.y + titleBar / 2;
    constexpr int Right = 60, Down = 40;
    EXPECT_TRUE(display.dragWindow(*restored, x, y, x + Right, y + Down, StartLimit))
        << "the main window did not follow its title bar from " << x << "," << y;
    std::optional<XWindow> moved;
    EXPECT_TRUE(waitUntil(
        [&] {
            moved = now(display, *maximised);
            return moved && std::abs(moved->x - (restored->x + Right)) <= 20 &&
                   std::abs(moved->y - (restored->y + Down)) <= 20;
        },
        StartLimit))
        << "dragged from " << describe(*restored) << " by " << Right << "," << Down << ": "
        << (moved ? describe(*moved) : std::string("gone"));
    keepScreenshot(display.screenshot(), "MainWindow-" + desktopName(GetParam()) + "-dragged");

    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();
}

namespace {

// The main window, maximised, given back its normal size: its frame lies
// inside the work area and its title bar on the screen.
void expectTheTitleBarOnTheScreenOutOfMaximised(const XDisplay& display, const XWindow& main) {
    ASSERT_TRUE(display.setMaximised(main, false));
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<XWindow> shown = now(display, main);
            return shown && !isMaximised(display, *shown);
        },
        StartLimit))
        << "the main window stays maximised";
    const std::optional<XWindow> restored = settled(display, main);
    ASSERT_TRUE(restored);
    const XWindow frame = display.framed(*restored);
    const ScreenBox area = display.workArea();
    EXPECT_TRUE(area.contains(frame)) << "the frame " << describe(frame) << " of " << describe(*restored)
                                      << " reaches out of the work area " << describe(area);
    EXPECT_GE(restored->y - frame.y, 10) << "no title bar above " << describe(*restored);
}

// The main window once the manager that runs has taken it up and maximised it.
std::optional<XWindow> maximisedByTheManager(const XDisplay& display) {
    std::optional<XWindow> main;
    waitUntil(
        [&] {
            main = frameOf(display.windows());
            return main && display.frameExtents(*main) && display.framed(*main).y < main->y &&
                   isMaximised(display, *main);
        },
        StartLimit);
    return main ? settled(display, *main) : std::nullopt;
}

// The panels of the first start's layout against the chart's top edge, and
// the draw toolbox in its top right corner.
const std::vector<std::string> LaidOutAtTheTop = {"Primary GPS", "Cursor", "Draw"};

// Where each stands against the main window's client (under the menu bar, the
// chart), from its top left corner; the toolbox from its top right one.
std::map<std::string, std::pair<int, int>> placesOfTheLaidOut(const XDisplay& display,
                                                               const std::vector<XWindow>& windows) {
    std::map<std::string, std::pair<int, int>> places;
    const std::optional<XWindow> main = frameOf(windows);
    if (!main) return places;
    for (const std::string& name : LaidOutAtTheTop)
        if (const std::optional<XWindow> window = named(windows, name)) {
            const XWindow outer = display.framed(*window);
            places[name] = {name == "Draw" ? main->right() - outer.right() : outer.x - main->x, outer.y - main->y};
        }
    return places;
}

std::string describe(const std::map<std::string, std::pair<int, int>>& places) {
    std::string all;
    for (const auto& [name, place] : places)
        all += name + " " + std::to_string(place.first) + "," + std::to_string(place.second) + "; ";
    return all;
}

} // namespace

// A window manager that comes up after the program (a session that starts the
// plotter before its manager, a manager started again after a crash) takes
// the maximised main window up: given back its normal size, the main window
// lies inside the work area with its title bar on the screen, as after a
// start under a manager.
TEST_P(MainWindowScreenTest, UnderAManagerThatCameAfterTheProgramTheTitleBarStaysOnTheScreenOutOfMaximised) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    XDisplay display(1920, 1080, Desktop::Bare);
    Plotter plotter(&display);
    ASSERT_TRUE(frameOf(settledWindows(display, std::vector<std::string>{}))) << plotter.output();
    display.startWindowManager(GetParam());
    const std::optional<XWindow> main = maximisedByTheManager(display);
    ASSERT_TRUE(main) << "the manager did not take the main window up maximised: " << plotter.output();
    // Still maximised once all has settled.
    const std::optional<XWindow> still = frameOf(settledWindows(display, std::vector<std::string>{}));
    ASSERT_TRUE(still && isMaximised(display, *still)) << "the main window is no longer maximised";
    ASSERT_NO_FATAL_FAILURE(expectTheTitleBarOnTheScreenOutOfMaximised(display, *main));
    keepScreenshot(display.screenshot(), "MainWindow-after-a-late-" + desktopName(GetParam()) + "-restored");
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();
}

// The window manager is killed (SIGKILL, as a crash ends it) and started
// again: the maximised main window's frame lies inside the work area, the
// panels and the toolbox laid out against the chart's top stand where they
// stood, against the chart (no strip of the chart between the menu bar and
// them), and out of maximised the title bar is on the screen.
TEST_P(MainWindowScreenTest, AManagerKilledAndStartedAgainLeavesTheMainWindowAndThePanelsInPlace) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    const auto laidOut = [&] {
        const auto ready = [](const std::vector<XWindow>& windows) {
            return frameOf(windows) && !named(windows, "ZelvoC") &&
                   std::all_of(LaidOutAtTheTop.begin(), LaidOutAtTheTop.end(),
                               [&](const std::string& name) { return named(windows, name); });
        };
        return zelvo::test::settledWindows(display, ready, StartLimit).value_or(display.windows());
    };
    const std::vector<XWindow> before = laidOut();
    ASSERT_TRUE(frameOf(before)) << plotter.output();
    const auto placesBefore = placesOfTheLaidOut(display, before);
    ASSERT_EQ(placesBefore.size(), LaidOutAtTheTop.size()) << describe(placesBefore);

    display.killWindowManager();
    display.startWindowManager(GetParam());
    const std::optional<XWindow> main = maximisedByTheManager(display);
    ASSERT_TRUE(main) << "the manager did not take the main window up maximised: " << plotter.output();
    constexpr int Few = 4;
    const auto backInPlace = [&](const std::map<std::string, std::pair<int, int>>& places) {
        return std::all_of(placesBefore.begin(), placesBefore.end(), [&](const auto& was) {
            const auto is = places.find(was.first);
            return is != places.end() && std::abs(is->second.first - was.second.first) <= Few &&
                   std::abs(is->second.second - was.second.second) <= Few;
        });
    };
    // On a busy machine the windows first look settled on their way back.
    waitUntil([&] { return backInPlace(placesOfTheLaidOut(display, display.windows())); }, StartLimit);
    const std::vector<XWindow> after = laidOut();
    keepScreenshot(display.screenshot(), "MainWindow-" + desktopName(GetParam()) + "-killed-and-started-again");
    ASSERT_TRUE(frameOf(after) && isMaximised(display, *frameOf(after)))
        << "the main window is no longer maximised: " << describe(*frameOf(after));
    const ScreenBox area = display.workArea();
    const XWindow frame = display.framed(*main);
    EXPECT_GE(frame.y, area.top - 2) << "the title bar of " << describe(frame) << " above the work area "
                                     << describe(area);
    EXPECT_LE(frame.bottom(), area.bottom + 2) << describe(frame) << " below the work area " << describe(area);
    const auto placesAfter = placesOfTheLaidOut(display, after);
    for (const auto& [name, place] : placesBefore) {
        SCOPED_TRACE(name);
        const auto found = placesAfter.find(name);
        ASSERT_NE(found, placesAfter.end()) << "not shown: " << describe(placesAfter);
        EXPECT_TRUE(std::abs(found->second.first - place.first) <= Few &&
                    std::abs(found->second.second - place.second) <= Few)
            << describe(placesAfter) << " before " << describe(placesBefore) << "; the main window "
            << describe(*frameOf(after));
    }
    ASSERT_NO_FATAL_FAILURE(expectTheTitleBarOnTheScreenOutOfMaximised(display, *main));
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();
}

INSTANTIATE_TEST_SUITE_P(Desktops, MainWindowScreenTest,
                         testing::Values(Desktop::Openbox, Desktop::Mutter, Desktop::Metacity, Desktop::Xfwm,
                                         Desktop::KWin),
                         [](const testing::TestParamInfo<Desktop>& info) { return desktopName(info.param); });

} // namespace mainwindowtest
