// The panels of the first start on an ordinary desktop (Xvfb with openbox) in
// each shipped language, fed live readings: at their default sizes each line of
// text shows as wide as on the same panel made twice as wide, so no figure is
// cut. Judged from the X server's pixels.
#include "MenuDriving.h"
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"

#include "ComPort/ComPortSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Named: the program tests are built as one unit.
namespace panelsizetest {

using namespace zelvo::test::storekeys;

using namespace std::chrono_literals;
using zelvo::test::Desktop;
using zelvo::test::feedPlotter;
using zelvo::test::keepScreenshot;
using zelvo::test::named;
using zelvo::test::nmeaSentence;
using zelvo::test::Plotter;
using zelvo::test::Screenshot;
using zelvo::test::waitUntil;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;

struct Panel {
    const char* titleKey;
    int strip;  // the status strip at the left, no text there
    std::string name;  // the title in the language of the test
};
std::vector<Panel> panelsIn(const std::string& language) {
    LanguageManager::loadFile((std::filesystem::path(ZELVOC_PATH).parent_path() / "StringTable.txt").string());
    const LanguageManager::LanguageOverride override(language);
    std::vector<Panel> panels = {
        {"str_GPSDLG_PRIMARY", 16, {}}, {"str_CURSORDLG_TITLE", 0, {}}, {"str_GYRODLG_TITLE", 16, {}},
        {"str_ECHOSOUNDERDLG_TITLE", 16, {}}};
    for (Panel& panel : panels) panel.name = LanguageManager::getStr(panel.titleKey);
    return panels;
}

// A fix far west at 12.3 knots, a heading and a depth.
std::string readings() {
    return nmeaSentence("GPRMC,120000.00,A,5530.123,N,17815.456,W,12.3,123.4,141226,,") +
           nmeaSentence("HEHDT,278.8,T") + nmeaSentence("SDDBT,1255.6,f,382.7,M,209.3,F");
}

bool dark(std::uint32_t pixel) {
    return (pixel >> 16 & 0xFF) < 0x60 && (pixel >> 8 & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
}

// The horizontal extent of each line of text in the part of the picture: runs
// of rows with dark pixels, each given by the width its dark pixels span.
std::vector<int> lineWidths(const Screenshot& part) {
    std::vector<int> widths;
    int left = part.width, right = -1;
    for (int y = 0; y <= part.height; ++y) {
        int rowLeft = part.width, rowRight = -1;
        for (int x = 0; y < part.height && x < part.width; ++x)
            if (dark(part.pixel(x, y))) {
                rowLeft = std::min(rowLeft, x);
                rowRight = std::max(rowRight, x);
            }
        if (rowRight >= 0) {
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
        } else if (right >= 0) {
            widths.push_back(right - left + 1);
            left = part.width;
            right = -1;
        }
    }
    return widths;
}

std::string text(const std::vector<int>& widths) {
    std::string all;
    for (const int w : widths) all += std::to_string(w) + " ";
    return all;
}

// The picture once two in a row are the same.
Screenshot steadyScreen(const XDisplay& display) {
    Screenshot shot = display.screenshot(), next;
    waitUntil(
        [&] {
            next = display.screenshot();
            const bool same = next.differingPixels(shot) == 0;
            shot = next;
            return same;
        },
        StartLimit);
    return shot;
}

class PanelSizeScreenTest : public testing::TestWithParam<std::string> {};

} // namespace

TEST_P(PanelSizeScreenTest, DefaultSizePanelsShowTheirLinesAsWholeAsWidePanels) {
    const std::string language = GetParam();
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(writeRegistryString(KernalSettingsKey, "language", language));
    ComPortSettings settings;
    settings.setPortNo(ComPortSettings::SimulatedPortNo);
    ASSERT_TRUE(settings.writeToRegistry(comPortRegistryKey(ComPortSettings::SimulatedPortNo)));
    ASSERT_TRUE(writeRegistryString(ComPortsRegistryKey, "Open Comm Ports",
                                    std::to_string(ComPortSettings::SimulatedPortNo)));
    for (const char* key : {PrimaryGpsKey, GyroKey, EchoSounderKey})
        ASSERT_TRUE(writeRegistryInt(key, "com port no", ComPortSettings::SimulatedPortNo));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "pos type", 3));
    ASSERT_TRUE(writeRegistryInt(GyroKey, "heading type", 1));
    ASSERT_TRUE(writeRegistryInt(EchoSounderKey, "depth type", 0));

    const std::vector<Panel> panels = panelsIn(language);
    XDisplay display(1920, 1080, Desktop::WindowManager);
    Plotter plotter(&display);
    std::vector<XWindow> windows;
    ASSERT_TRUE(waitUntil(
        [&] {
            windows = display.windows();
            for (const Panel& panel : panels)
                if (!named(windows, panel.name)) return false;
            return !named(windows, "ZelvoC");
        },
        StartLimit))
        << plotter.output();
    // The pointer on the chart: the cursor panel shows a position.
    ASSERT_TRUE(display.movePointer(900, 700));
    // The readings reach the panels: the GPS panel's text changes.
    const XWindow gps = *named(windows, panels[0].name);
    const Screenshot unfed = display.screenshot().crop(gps);
    ASSERT_TRUE(waitUntil(
        [&] {
            feedPlotter(readings());
            return display.screenshot().crop(gps).differingPixels(unfed) > 50;
        },
        StartLimit));
    // A move of the pointer shows the cursor's distance and time from the fed fix.
    ASSERT_TRUE(display.movePointer(905, 705));
    // Where the panels stand once they are still: the program lays them out
    // against the main window's frame as it arrives, and puts back a panel a
    // loaded manager left at an older place; a crop of where one stood first
    // measures the chart.
    const std::optional<std::vector<XWindow>> settled = zelvo::test::settledWindows(
        display,
        [&](const std::vector<XWindow>& now) {
            return std::all_of(panels.begin(), panels.end(),
                               [&](const Panel& panel) { return named(now, panel.name).has_value(); });
        },
        StartLimit);
    ASSERT_TRUE(settled);
    windows = *settled;
    const Screenshot before = steadyScreen(display);
    keepScreenshot(before, "PanelSize-" + language + "-default");

    for (const Panel& panel : panels) {
        SCOPED_TRACE(panel.name);
        const XWindow window = *named(windows, panel.name);
        const std::vector<int> atDefault =
            lineWidths(before.crop(window.x + panel.strip, window.y, window.width - panel.strip, window.height));
        // Made wide where nothing lies over it, in the middle of the chart.
        ASSERT_TRUE(display.place(window, 600, 450, 2 * window.width, window.height));
        std::optional<XWindow> wide;
        ASSERT_TRUE(waitUntil(
            [&] {
                wide = named(display.windows(), panel.name);
                return wide && wide->width == 2 * window.width;
            },
            StartLimit));
        // The part the panel grew by shows the chart under it until the panel
        // has painted it, which on a busy machine can outlast two pictures
        // alike: the picture once it shows the panel's lines.
        Screenshot after;
        std::vector<int> whole;
        waitUntil(
            [&] {
                after = steadyScreen(display);
                whole = lineWidths(after.crop(wide->x + panel.strip, wide->y, wide->width - panel.strip, wide->height));
                return whole.size() == atDefault.size();
            },
            StartLimit);
        keepScreenshot(after.crop(*wide), "PanelSize-" + language + "-" + panel.titleKey + "-wide");
        keepScreenshot(before.crop(window), "PanelSize-" + language + "-" + panel.titleKey + "-default");
        ASSERT_EQ(atDefault.size(), whole.size()) << text(atDefault) << "| " << text(whole);
        for (std::size_t i = 0; i < whole.size(); ++i)
            EXPECT_NEAR(atDefault[i], whole[i], 2) << "line " << i << ": " << text(atDefault) << "| " << text(whole);
    }
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();
}

INSTANTIATE_TEST_SUITE_P(Languages, PanelSizeScreenTest, testing::Values("DK", "UK", "NO", "ES", "KRO"));

} // namespace panelsizetest
