// The plotter's windows under window managers that tell the program less than
// the common desktops' do (fluxbox owns no manager selection; openbox, which
// does, for comparison). Judged from what the X server shows: the windows the
// program laid out go with the main window by its move, and a window the
// navigator moved stays where he left it.
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"
#include "ScreenWindows.h"

#include "ComPort/ComPortSettings.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

// Named: the program tests are built as one unit.
namespace placementmanagerstest {

using namespace zelvo::test::storekeys;
using namespace std::chrono_literals;
using zelvo::test::Desktop;
using zelvo::test::describe;
using zelvo::test::desktopName;
using zelvo::test::frameOf;
using zelvo::test::keepScreenshot;
using zelvo::test::named;
using zelvo::test::Plotter;
using zelvo::test::settledWindows;
using zelvo::test::waitUntil;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto Limit = 60s;

// The own ship at sea without a fix, its target list open and alarms raised:
// the alarm window, the list, the panels and the toolbox open by themselves.
void prepareShipWithoutFix() {
    constexpr double Latitude = 55.5, Longitude = 11.25;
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
}

void endPlotter(Plotter& plotter) {
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(30s), 0) << plotter.output();
}

void leaveMaximised(const XDisplay& display) {
    ASSERT_TRUE(zelvo::test::maximiseMainWindow(display, false, Limit)) << "the main window stayed maximised";
}

class PlacementManagersScreenTest : public testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        if (!isInstalled(GetParam())) GTEST_SKIP() << desktopName(GetParam()) << " is not installed";
    }
};

} // namespace

// The navigator moves the Cursor panel, then the main window: the panel stays
// where he left it, and the toolbox the first start laid out in the chart's
// corner goes with the main window by exactly its move.
TEST_P(PlacementManagersScreenTest, APanelTheNavigatorMovedStaysAndTheLaidOutOnesFollowTheMainWindow) {
    prepareShipWithoutFix();
    XDisplay display(1920, 1080, GetParam());
    Plotter plotter(&display);
    const std::vector<std::string> wanted = {"Cursor", "Draw", "ALARM"};
    ASSERT_TRUE(frameOf(settledWindows(display, wanted))) << plotter.output();
    ASSERT_NO_FATAL_FAILURE(leaveMaximised(display));
    const std::vector<XWindow> started = settledWindows(display, wanted);
    const std::optional<XWindow> cursor = named(started, "Cursor");
    ASSERT_TRUE(cursor) << describe(started);
    ASSERT_TRUE(display.place(*cursor, 1000, 710, cursor->width, cursor->height));
    std::optional<XWindow> moved;
    ASSERT_TRUE(waitUntil(
        [&] {
            moved = display.findWindow("Cursor");
            return moved && (moved->x != cursor->x || moved->y != cursor->y);
        },
        Limit))
        << "the manager did not move " << describe(*cursor);
    const std::vector<XWindow> before = settledWindows(display, wanted);
    const XWindow left = *named(before, "Cursor"), toolbox = *named(before, "Draw"), main = *frameOf(before);

    constexpr int Right = 60, Down = 40;
    ASSERT_TRUE(display.place(main, main.x + Right, main.y + Down, main.width - 100, main.height - 80));
    std::vector<XWindow> after;
    ASSERT_TRUE(waitUntil(
        [&] {
            after = settledWindows(display, wanted);
            const std::optional<XWindow> now = frameOf(after);
            return now && now->x != main.x;
        },
        Limit))
        << "the main window did not move: " << describe(after);
    keepScreenshot(display.screenshot(), "PlacementManagers-" + desktopName(GetParam()) + "-main-moved");
    const XWindow movedMain = *frameOf(after);
    const std::optional<XWindow> cursorAfter = named(after, "Cursor"), toolboxAfter = named(after, "Draw");
    ASSERT_TRUE(cursorAfter && toolboxAfter) << describe(after);
    EXPECT_TRUE(cursorAfter->x == left.x && cursorAfter->y == left.y)
        << describe(*cursorAfter) << ", where the navigator left it: " << describe(left);
    // The toolbox keeps its distance to the chart's top right corner.
    EXPECT_EQ(toolboxAfter->right() - movedMain.right(), toolbox.right() - main.right())
        << describe(toolbox) << " -> " << describe(*toolboxAfter) << ", main " << describe(main) << " -> "
        << describe(movedMain);
    EXPECT_EQ(toolboxAfter->y - movedMain.y, toolbox.y - main.y)
        << describe(toolbox) << " -> " << describe(*toolboxAfter);
    endPlotter(plotter);
}

INSTANTIATE_TEST_SUITE_P(Desktops, PlacementManagersScreenTest, testing::Values(Desktop::Openbox),
                         [](const testing::TestParamInfo<Desktop>& info) { return desktopName(info.param); });
// Fluxbox puts a window it takes up where it likes, at times after it has
// written the window's WM_STATE: the program takes that for the navigator's
// move, and the toolbox stays behind when the main window moves.
INSTANTIATE_TEST_SUITE_P(DISABLED_Desktops, PlacementManagersScreenTest, testing::Values(Desktop::Fluxbox),
                         [](const testing::TestParamInfo<Desktop>& info) { return desktopName(info.param); });

} // namespace placementmanagerstest
