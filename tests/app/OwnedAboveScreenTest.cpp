// The program's owned windows (the target list, the panels, the toolbox, the
// alarm window) above the chart on desktops whose window manager does not
// keep a dialog above its main window: jwm stacks the main window over them
// when it leaves maximised and when the navigator clicks the chart. Judged
// from what the screen shows of each owned window against its own picture; a
// manager that is not installed is skipped.
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"
#include "ScreenWindows.h"
#include "SerialLineInstruments.h"

#include "CollisionRadar.h"
#include "ComPort/PtyPair.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Named: the program tests are built as one unit.
namespace ownedabovetest {

using namespace std::chrono_literals;
using namespace zelvo::test::storekeys;
using zelvo::test::Desktop;
using zelvo::test::describe;
using zelvo::test::desktopName;
using zelvo::test::frameOf;
using zelvo::test::isInstalled;
using zelvo::test::keepScreenshot;
using zelvo::test::named;
using zelvo::test::Plotter;
using zelvo::test::settledWindows;
using zelvo::test::Sight;
using zelvo::test::sightOf;
using zelvo::test::waitUntil;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr int PortNo = 3;

// A desktop whose manager lets the main window cover the windows it owns:
// how the navigator takes the main window out of maximised there.
struct OwnerOverDesktop {
    Desktop desktop;
    std::function<bool(const XDisplay&, const XWindow& main)> leaveMaximised;
};

std::ostream& operator<<(std::ostream& out, const OwnerOverDesktop& desktop) {
    return out << desktopName(desktop.desktop);
}

// The window's id as herbstclient writes it.
std::string hexId(const XWindow& window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", std::stoul(window.id));
    return text;
}

// A point of the chart no other window of the program's lies over.
std::optional<std::pair<int, int>> openChartPoint(const XDisplay& display) {
    const std::vector<XWindow> windows = display.windows();
    const std::optional<XWindow> main = frameOf(windows);
    if (!main) return std::nullopt;
    std::vector<XWindow> over;
    // (A manager's own unnamed windows, and the containers a tiling one puts
    // round the main window, lie under the chart.)
    const auto holdsTheMainWindow = [&](const XWindow& w) {
        return w.x <= main->x && w.y <= main->y && w.right() >= main->right() && w.bottom() >= main->bottom();
    };
    for (const XWindow& window : windows)
        if (window.id != main->id && !window.name.empty() && !holdsTheMainWindow(window))
            over.push_back(display.framed(window));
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

bool clickTheChart(const XDisplay& display) {
    const std::optional<std::pair<int, int>> point = openChartPoint(display);
    return point && display.click(point->first, point->second);
}

// Un-maximised as its task bar does it.
const std::vector<OwnerOverDesktop>& ownerOverDesktops() {
    static const std::vector<OwnerOverDesktop> desktops = {
        {Desktop::Jwm, [](const XDisplay& display, const XWindow&) {
             return zelvo::test::maximiseMainWindow(display, false, StartLimit);
         }}};
    return desktops;
}

// Floated. herbstluftwm turns down every restack a program asks for (and any
// activation while it prevents focus stealing), spectrwm and i3 keep their
// floated main window over the target list and the alarm window whatever is
// asked: run by hand to see how far each gets.
const std::vector<OwnerOverDesktop>& floatingDesktops() {
    static const std::vector<OwnerOverDesktop> desktops = {
        {Desktop::Herbstluftwm,
         [](const XDisplay& display, const XWindow& main) {
             return display.commandWindowManager({"set_attr", "clients." + hexId(main) + ".floating", "true"})
                 .has_value();
         }},
        // Its own binding (the modifier, Alt, and t) once the chart has the keys.
        {Desktop::Spectrwm,
         [](const XDisplay& display, const XWindow& main) {
             return clickTheChart(display) &&
                    waitUntil([&] { return display.activeWindow() == main.id; }, StartLimit) &&
                    display.pressKeys({"alt+t"});
         }},
        {Desktop::I3,
         [](const XDisplay& display, const XWindow& main) {
             return display.commandWindowManager({"[id=" + main.id + "] floating enable"}).has_value();
         }},
    };
    return desktops;
}

using Instruments = zelvo::test::CollisionRadar;

void prepareRadarAndGps(const porttest::PtyPair& line) {
    zelvo::test::prepareCollisionChart(PortNo, line, true);
}

// The owned windows the screen shows as the main window's where they lie: under the chart.
std::string underTheChart(const XDisplay& display, const std::vector<XWindow>& windows,
                          const std::vector<std::string>& owned) {
    std::string under;
    for (const std::string& name : owned) {
        const std::optional<XWindow> window = named(windows, name);
        if (!window) {
            under += name + " not shown; ";
            continue;
        }
        const std::optional<Sight> sight = sightOf(display, *window);
        // A few edge pixels may be cut off by the window's own frame.
        if (sight && sight->telling > 100 && sight->underTheMainWindow > 0.1)
            under += describe(*window) + " " + describe(*sight) + "; ";
    }
    return under;
}

} // namespace

class OwnedAboveScreenTest : public testing::TestWithParam<OwnerOverDesktop> {
protected:
    void SetUp() override {
        if (!isInstalled(GetParam().desktop)) GTEST_SKIP() << desktopName(GetParam().desktop) << " is not installed";
    }
};

// The plotter starts with its target list, panels and toolbox, and a radar
// target on a collision course raises the alarm; the navigator takes the main
// window out of maximised, then clicks the chart, twice. None of the owned
// windows lies under the chart at any step.
TEST_P(OwnedAboveScreenTest, NoOwnedWindowLiesUnderTheChartOutOfMaximisedOrAfterAClick) {
    const OwnerOverDesktop& desktop = GetParam();
    const std::string name = desktopName(desktop.desktop);
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    ASSERT_NO_FATAL_FAILURE(prepareRadarAndGps(line));
    Instruments instruments(line);
    XDisplay display(1920, 1080, desktop.desktop);
    ASSERT_TRUE(display.keepWindowPictures());
    Plotter plotter(&display);
    const std::vector<std::string> owned = {"ARPA / AIS", "Draw", "Cursor", "Scale", "Primary GPS", "ALARM"};
    std::vector<XWindow> windows = settledWindows(display, {"ARPA / AIS", "Draw"});
    const std::optional<XWindow> main = frameOf(windows);
    ASSERT_TRUE(main) << describe(windows) << plotter.output();
    instruments.addTarget();
    windows = settledWindows(display, owned);
    ASSERT_TRUE(named(windows, "ALARM")) << describe(windows);

    ASSERT_TRUE(desktop.leaveMaximised(display, *frameOf(windows))) << name << ": " << describe(windows);
    windows = settledWindows(display, owned);
    keepScreenshot(display.screenshot(), "OwnedAbove-" + name + "-out-of-maximised");
    const std::string outOfMaximised = underTheChart(display, windows, owned);
    EXPECT_TRUE(outOfMaximised.empty()) << "out of maximised: " << outOfMaximised;

    // Each click raises the main window anew; the second one at the same
    // point: the windows stand where they stood.
    const std::optional<std::pair<int, int>> point = openChartPoint(display);
    ASSERT_TRUE(point) << "no free point of the chart: " << describe(windows);
    for (const std::string click : {"a click", "a second click"}) {
        // (The pointer must move to click: xdotool waits for the move.)
        ASSERT_TRUE(display.movePointer(point->first + 8, point->second + 8) &&
                    display.click(point->first, point->second));
        ASSERT_TRUE(waitUntil([&] { return display.activeWindow() == frameOf(windows)->id; }, StartLimit))
            << "the chart does not take the keyboard: active " << display.activeWindow();
        windows = settledWindows(display, owned);
        keepScreenshot(display.screenshot(), "OwnedAbove-" + name + "-chart-clicked");
        const std::string afterAClick = underTheChart(display, windows, owned);
        EXPECT_TRUE(afterAClick.empty()) << "after " << click << " on the chart: " << afterAClick;
    }

    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(30s), 0) << plotter.output();
}

INSTANTIATE_TEST_SUITE_P(Desktops, OwnedAboveScreenTest, testing::ValuesIn(ownerOverDesktops()),
                         [](const testing::TestParamInfo<OwnerOverDesktop>& info) {
                             return desktopName(info.param.desktop);
                         });
INSTANTIATE_TEST_SUITE_P(DISABLED_Floating, OwnedAboveScreenTest, testing::ValuesIn(floatingDesktops()),
                         [](const testing::TestParamInfo<OwnerOverDesktop>& info) {
                             return desktopName(info.param.desktop);
                         });

} // namespace ownedabovetest
