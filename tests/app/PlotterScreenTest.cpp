// What the navigator sees of the running plotter on an ordinary desktop: a
// private X server with a window manager (openbox), read back from the server's
// pixels. Set ZELVO_SCREENSHOTS to a folder to keep the pictures.
#include "MenuDriving.h"
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"

#include "ComPort/ComPortSettings.h"
#include "ComPort/PtyPair.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The program tests of this folder are compiled together: this file keeps its
// names to itself.
namespace screentest {

using namespace zelvo::test::storekeys;

using namespace std::chrono_literals;
using zelvo::test::keepScreenshot;
using zelvo::test::Plotter;
using zelvo::test::Screenshot;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;
using zelvo::test::feedPlotter;
using zelvo::test::named;
using zelvo::test::nmeaSentence;
using zelvo::test::waitUntil;
using zelvo::test::Desktop;
using zelvo::test::DialogUnits;
using zelvo::test::clickInDialog;
using zelvo::test::frameOf;
using zelvo::test::isFrame;
using zelvo::test::menuBarHeight;
using zelvo::test::menuBarPlace;
using zelvo::test::openMenu;
using zelvo::test::runMenuItem;
using zelvo::test::settledWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;
// How long a value may take to reach the screen on a loaded machine.
constexpr auto ScreenLimit = 20s;

// The panels of the first run's layout and the draw toolbox.
const std::vector<std::string> FirstRunWindows = {"Primary GPS", "Cursor", "Gyro", "Echo sounder",
                                                  "Scale",       "Track timer", "Draw"};
// The width of the status strip at the left of the GPS, gyro and echo-sounder panels.
constexpr int StatusStrip = 16;

std::string names(const std::vector<XWindow>& windows) {
    std::string all;
    for (const XWindow& window : windows) all += "\"" + window.name + "\" ";
    return all;
}

// The program's windows once the frame and all of these are on the screen.
std::vector<XWindow> windowsWith(const XDisplay& display, const std::vector<std::string>& wanted) {
    std::vector<XWindow> windows;
    const bool all = waitUntil(
        [&] {
            windows = display.windows();
            if (!frameOf(windows)) return false;
            for (const std::string& name : wanted)
                if (!named(windows, name)) return false;
            return true;
        },
        StartLimit);
    if (!all) keepScreenshot(display.screenshot(), "windows-missing");
    return windows;
}

// The windows once the first start's layout is done: the toolbox has gone to
// the frame's top right corner. None when it never goes there.
std::optional<std::vector<XWindow>> firstStartLayout(const XDisplay& display, const XWindow& frame) {
    std::vector<XWindow> settled;
    const bool done = waitUntil(
        [&] {
            settled = display.windows();
            const std::optional<XWindow> draw = named(settled, "Draw");
            return draw && std::abs(draw->right() - frame.right()) <= 2;
        },
        StartLimit);
    if (!done) return std::nullopt;
    return settled;
}

bool overlaps(const XWindow& a, int left, int top, int right, int bottom) {
    return a.x < right && left < a.right() && a.y < bottom && top < a.bottom();
}

// A painted window shows more than one or two colours; a window left black or
// blank by its program shows one.
constexpr std::size_t PaintedColours = 3;

// Waits until the window shows painted on the screen; shot: the screen as it
// was seen last.
bool showsPainted(const XDisplay& display, const XWindow& window, Screenshot& shot) {
    return waitUntil(
        [&] {
            shot = display.screenshot();
            return shot.crop(window).colourCount() >= PaintedColours;
        },
        ScreenLimit);
}

// The part of a panel that its cells cover: right of its status strip.
Screenshot cellsOf(const Screenshot& screen, const XWindow& panel, int strip) {
    return screen.crop(panel.x + strip, panel.y, panel.width - strip, panel.height);
}

// Polls the screen until the part of the window differs from the picture.
bool changesOnScreen(const XDisplay& display, const XWindow& window, int strip, const Screenshot& before,
                     Screenshot& after) {
    return waitUntil(
        [&] {
            after = cellsOf(display.screenshot(), window, strip);
            return after.differingPixels(before) > 20;
        },
        ScreenLimit);
}

// An RMC fix north and east, the position as the sentence writes it
// ("5530.000", "01115.000"), with course and speed.
std::string rmcFix(const char* latitude, const char* longitude, double course, double speed) {
    char rmc[128];
    std::snprintf(rmc, sizeof rmc, "GPRMC,120000.00,A,%s,N,%s,E,%.1f,%.1f,141226,,", latitude, longitude, speed,
                  course);
    return nmeaSentence(rmc);
}

// An RMC fix with course and speed, a true heading and a depth below the
// transducer, each with its checksum.
std::string readings(double course, double speed, double heading, double depth) {
    char hdt[64], dbt[64];
    std::snprintf(hdt, sizeof hdt, "HEHDT,%.1f,T", heading);
    std::snprintf(dbt, sizeof dbt, "SDDBT,%.1f,f,%.1f,M,%.1f,F", depth / 0.3048, depth, depth / 1.8288);
    return rmcFix("5530.000", "01115.000", course, speed) + nmeaSentence(hdt) + nmeaSentence(dbt);
}

// GPS (RMC), gyro (true heading) and echo sounder (DBT) all read the simulated
// port, which "ZelvoC --feed" fills; the start asks nothing.
void prepareInstrumentsOnTheFeed() {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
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
}

void endPlotter(Plotter& plotter) { EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output(); }

// --- the menus and dialogs, driven as the navigator drives them --------------------------

// Where the port commands are in the Instruments menu.
constexpr int PortAssignmentItem = 0;
constexpr int PortSetupItem = 1;

// The key names that type the text.
std::vector<std::string> keysOf(const std::string& text) {
    std::vector<std::string> keys;
    for (const char c : text) {
        switch (c) {
        case '/': keys.emplace_back("slash"); break;
        case '.': keys.emplace_back("period"); break;
        case '-': keys.emplace_back("minus"); break;
        case '_': keys.emplace_back("underscore"); break;
        default: keys.emplace_back(1, c); break;
        }
    }
    return keys;
}

// Waits until no window of that name is shown.
bool gone(const XDisplay& display, const std::string& name) {
    return waitUntil([&] { return !display.findWindow(name); }, StartLimit);
}

} // namespace

// The first start on an empty desktop: every window of the program is painted,
// nothing lies over the main window's menu bar, and the draw toolbox sits in
// the top right corner of the chart.
TEST(PlotterScreenTest, AFirstStartPaintsEveryWindowAndLeavesTheMenuBarFree) {
    XDisplay display(1920, 1080, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::vector<XWindow> windows = windowsWith(display, FirstRunWindows);
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame) << names(windows) << plotter.output();
    for (const std::string& name : FirstRunWindows) ASSERT_TRUE(named(windows, name)) << name << ": " << names(windows);
    const std::optional<std::vector<XWindow>> settled = firstStartLayout(display, *frame);
    ASSERT_TRUE(settled) << "the toolbox never went to the top right corner: " << names(display.windows());
    const auto judged = [&](const XWindow& window) {
        return isFrame(window) ||
               std::find(FirstRunWindows.begin(), FirstRunWindows.end(), window.name) != FirstRunWindows.end();
    };
    // A window is painted a moment after it is placed: the screen is judged
    // once all of them show painted, or as it is at the limit.
    Screenshot screen;
    waitUntil(
        [&] {
            screen = display.screenshot();
            return std::all_of(settled->begin(), settled->end(), [&](const XWindow& window) {
                return !judged(window) || screen.crop(window).colourCount() >= PaintedColours;
            });
        },
        StartLimit);
    keepScreenshot(screen, "first-start");
    // The bar as high as the desktop's font makes it.
    const std::optional<int> bar = menuBarHeight(screen, *frame, *settled);
    ASSERT_TRUE(bar) << "no menu bar seen";

    const XWindow* toolbox = nullptr;
    for (const XWindow& window : *settled) {
        if (!judged(window)) continue;
        SCOPED_TRACE(window.name);
        EXPECT_GE(screen.crop(window).colourCount(), PaintedColours);
        if (isFrame(window)) continue;
        EXPECT_FALSE(overlaps(window, frame->x, frame->y, frame->right(), frame->y + *bar))
            << "over the menu bar at " << window.x << "," << window.y << ", " << *bar << " pixels high";
        if (window.name == "Draw") toolbox = &window;
    }
    ASSERT_NE(toolbox, nullptr);
    EXPECT_NEAR(toolbox->right(), frame->right(), 2);
    // The menu bar itself is painted: its texts on its face.
    EXPECT_GE(screen.crop(frame->x, frame->y, frame->width, *bar).colourCount(), PaintedColours);
    endPlotter(plotter);
}

// New readings from the instruments and a new chart scale change what the
// panels show on the screen.
TEST(PlotterScreenTest, GpsGyroEchoSounderAndScalePanelsShowNewReadingsOnTheScreen) {
    prepareInstrumentsOnTheFeed();
    XDisplay display(1920, 1080, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::vector<XWindow> windows = windowsWith(display, FirstRunWindows);
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame) << names(windows) << plotter.output();
    for (const std::string& name : FirstRunWindows)
        ASSERT_TRUE(named(windows, name)) << name << ": " << names(windows) << plotter.output();
    struct Panel {
        const char* name;
        int strip;
        XWindow window;
        Screenshot before;
    };
    std::vector<Panel> panels = {{"Primary GPS", StatusStrip, {}, {}},
                                 {"Gyro", StatusStrip, {}, {}},
                                 {"Echo sounder", StatusStrip, {}, {}}};

    // The first readings arrive and are shown; then the next ones must show.
    ASSERT_TRUE(waitUntil([&] { return feedPlotter(readings(10.0, 5.0, 10.0, 5.0)) == 0; }, StartLimit))
        << plotter.output();
    // Where the panels settled once the first readings were taken in.
    std::vector<XWindow> settled;
    ASSERT_TRUE(waitUntil(
        [&] {
            settled = display.windows();
            for (Panel& panel : panels) {
                const std::optional<XWindow> found = named(settled, panel.name);
                if (!found) return false;
                panel.window = *found;
            }
            return true;
        },
        StartLimit))
        << names(settled) << plotter.output();
    // A still picture of each panel: two screenshots a moment apart agree.
    ASSERT_TRUE(waitUntil(
        [&] {
            const Screenshot first = display.screenshot();
            feedPlotter(readings(10.0, 5.0, 10.0, 5.0));
            const Screenshot second = display.screenshot();
            bool still = true;
            for (Panel& panel : panels) {
                panel.before = cellsOf(second, panel.window, panel.strip);
                still = still && panel.before.differingPixels(cellsOf(first, panel.window, panel.strip)) == 0;
            }
            return still;
        },
        StartLimit));
    keepScreenshot(display.screenshot(), "readings-before");

    ASSERT_EQ(feedPlotter(readings(45.0, 12.0, 90.0, 12.3)), 0);
    for (Panel& panel : panels) {
        SCOPED_TRACE(panel.name);
        Screenshot after;
        EXPECT_TRUE(changesOnScreen(display, panel.window, panel.strip, panel.before, after));
        keepScreenshot(panel.before, std::string("panel-before-") + panel.name);
        keepScreenshot(after, std::string("panel-after-") + panel.name);
    }
    keepScreenshot(display.screenshot(), "readings-after");

    // Zooming in changes the scale panel's ratio.
    const std::optional<XWindow> scale = named(display.windows(), "Scale");
    ASSERT_TRUE(scale);
    const Screenshot scaleBefore = cellsOf(display.screenshot(), *scale, 0);
    ASSERT_TRUE(display.typeKeys(*frame, {"KP_Add"}));
    Screenshot scaleAfter;
    EXPECT_TRUE(changesOnScreen(display, *scale, 0, scaleBefore, scaleAfter));
    keepScreenshot(scaleBefore, "panel-before-Scale");
    keepScreenshot(scaleAfter, "panel-after-Scale");
    endPlotter(plotter);
}

// The own ship moves while the pointer rests on the chart: the cursor panel's
// direction and distance to the pointer change on the screen, and its position
// of the pointer stays as it was.
TEST(PlotterScreenTest, TheCursorPanelFollowsTheOwnShipWhileThePointerRests) {
    prepareInstrumentsOnTheFeed();
    XDisplay display(1920, 1080, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::vector<XWindow> windows = windowsWith(display, FirstRunWindows);
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame) << names(windows) << plotter.output();
    const std::optional<std::vector<XWindow>> settled = firstStartLayout(display, *frame);
    ASSERT_TRUE(settled) << names(display.windows());
    const std::optional<XWindow> cursor = named(*settled, "Cursor");
    const std::optional<XWindow> gps = named(*settled, "Primary GPS");
    ASSERT_TRUE(cursor && gps);
    // The pointer rests in the middle of the chart, where no window lies.
    const int pointerX = frame->x + frame->width / 2, pointerY = frame->y + frame->height / 2;
    for (const XWindow& window : *settled)
        ASSERT_TRUE(isFrame(window) || !overlaps(window, pointerX, pointerY, pointerX + 1, pointerY + 1))
            << window.name;
    ASSERT_TRUE(display.movePointer(pointerX, pointerY));
    // The panel's rows: the pointer's position in the top third, the direction
    // and distance in the middle one (time and depth share the last); a band
    // clear of the rows' borders.
    const auto third = [&](const Screenshot& screen, int index) {
        return screen.crop(cursor->x, cursor->y + index * cursor->height / 3 + 2, cursor->width,
                           cursor->height / 3 - 4);
    };
    constexpr int PositionRows = 0, DirectionRows = 1;

    // The first fix is taken in once the GPS panel shows it.
    const Screenshot gpsAtStart = display.screenshot().crop(*gps);
    const std::string here = rmcFix("5530.000", "01115.000", 0.0, 0.0);
    ASSERT_TRUE(waitUntil(
        [&] {
            feedPlotter(here);
            return display.screenshot().crop(*gps).differingPixels(gpsAtStart) > 20;
        },
        StartLimit))
        << plotter.output();
    // A still picture: two screenshots a moment apart agree.
    Screenshot before;
    ASSERT_TRUE(waitUntil(
        [&] {
            const Screenshot first = display.screenshot();
            feedPlotter(here);
            before = display.screenshot();
            return before.crop(*cursor).differingPixels(first.crop(*cursor)) == 0 &&
                   before.crop(*gps).differingPixels(first.crop(*gps)) == 0;
        },
        StartLimit));
    keepScreenshot(before, "cursor-panel-before");

    // Two minutes of latitude and of longitude on, about 4.3 km.
    ASSERT_EQ(feedPlotter(rmcFix("5532.000", "01117.000", 0.0, 0.0)), 0);
    Screenshot after;
    EXPECT_TRUE(waitUntil(
        [&] {
            after = display.screenshot();
            return third(after, DirectionRows).differingPixels(third(before, DirectionRows)) > 20;
        },
        ScreenLimit))
        << "the direction and distance stay those to the old fix";
    keepScreenshot(after, "cursor-panel-after");
    EXPECT_EQ(third(after, PositionRows).differingPixels(third(before, PositionRows)), 0u)
        << "the pointer's position changed, though the pointer rests";
    endPlotter(plotter);
}

// A caption put on a panel from its menu shows at once, and the panel opens at
// the next start with its caption and the same size of its own: what is stored
// is the outer rectangle the desktop's frame gives it.
TEST(PlotterScreenTest, APanelsCaptionComesFromItsMenuAndThePanelKeepsItsSizeAcrossARestart) {
    XDisplay display(1920, 1080, Desktop::WindowManager);
    // The strip above the panel, where a caption comes.
    constexpr int CaptionStrip = 18;
    const auto captionStrip = [](const Screenshot& screen, const XWindow& panel) {
        return screen.crop(panel.x, panel.y - CaptionStrip, panel.width, CaptionStrip);
    };
    XWindow gyro;
    {
        Plotter plotter(&display);
        const std::vector<XWindow> windows = windowsWith(display, FirstRunWindows);
        const std::optional<XWindow> frame = frameOf(windows);
        ASSERT_TRUE(frame && named(windows, "Gyro")) << names(windows) << plotter.output();
        ASSERT_TRUE(firstStartLayout(display, *frame));
        gyro = *display.findWindow("Gyro");
        const Screenshot before = captionStrip(display.screenshot(), gyro);
        // The panel's menu opens down and right of the pointer.
        const int atX = gyro.x + gyro.width / 2, atY = gyro.y + gyro.height / 2;
        const Screenshot noMenu = display.screenshot().crop(atX + 4, atY + 4, 60, 30);
        ASSERT_TRUE(display.click(atX, atY, 3));
        ASSERT_TRUE(waitUntil(
            [&] { return display.screenshot().crop(atX + 4, atY + 4, 60, 30).differingPixels(noMenu) > 100; },
            ScreenLimit));
        // Its first item puts the caption on.
        ASSERT_TRUE(display.pressKeys({"Down", "Return"}));
        Screenshot after;
        EXPECT_TRUE(waitUntil(
            [&] {
                const std::optional<XWindow> now = display.findWindow("Gyro");
                if (!now) return false;
                after = captionStrip(display.screenshot(), *now);
                return after.differingPixels(before) > 100;
            },
            ScreenLimit));
        keepScreenshot(display.screenshot(), "caption-on");
        const std::optional<XWindow> captioned = display.findWindow("Gyro");
        ASSERT_TRUE(captioned);
        EXPECT_EQ(captioned->width, gyro.width);
        EXPECT_EQ(captioned->height, gyro.height);
        endPlotter(plotter);
    }
    Plotter again(&display);
    const std::optional<XWindow> reopened = display.waitForWindow("Gyro", StartLimit);
    ASSERT_TRUE(reopened) << again.output();
    // The frame is put round it once the desktop has taken it.
    std::optional<XWindow> settled;
    waitUntil(
        [&] {
            settled = display.findWindow("Gyro");
            return settled && settled->width == gyro.width && settled->height == gyro.height;
        },
        ScreenLimit);
    ASSERT_TRUE(settled);
    keepScreenshot(display.screenshot(), "caption-after-restart");
    EXPECT_EQ(settled->width, gyro.width);
    EXPECT_EQ(settled->height, gyro.height);
    endPlotter(again);
}

// The program's own windows on a desktop: the alarm window (the GPS gets no
// fix), the target list and the draw toolbox are painted, and a click on the
// chart raises the main window without burying them; the question the M key
// asks is painted too.
TEST(PlotterScreenTest, AlarmWindowTargetListToolboxAndAQuestionArePaintedAndStayAboveTheChart) {
    prepareInstrumentsOnTheFeed();
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", true));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "Ignore Alarms", false));
    XDisplay display(1920, 1080, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::vector<std::string> wanted = {"ALARM", "ARPA / AIS", "Draw"};
    // Without a fix the GPS raises its alarm, which opens the alarm window.
    std::vector<XWindow> windows = windowsWith(display, wanted);
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame) << names(windows) << plotter.output();
    for (const std::string& name : wanted) ASSERT_TRUE(named(windows, name)) << name << ": " << names(windows);
    // The toolbox and the target list settle where the layout and the desktop put
    // them: the same places and pictures twice in a row.
    const std::vector<std::string> steady = {"Draw", "ARPA / AIS"};
    Screenshot before;
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::vector<XWindow> first = display.windows();
            const Screenshot firstPicture = display.screenshot();
            windows = display.windows();
            before = display.screenshot();
            for (const std::string& name : steady) {
                const std::optional<XWindow> a = named(first, name), b = named(windows, name);
                if (!a || !b || a->x != b->x || a->y != b->y || a->width != b->width || a->height != b->height ||
                    before.crop(*b).differingPixels(firstPicture.crop(*b)) > 0)
                    return false;
            }
            return true;
        },
        StartLimit));
    keepScreenshot(before, "own-windows");
    const std::optional<int> bar = menuBarHeight(before, *frame, windows);
    ASSERT_TRUE(bar) << "no menu bar seen";
    for (const std::string& name : wanted) {
        SCOPED_TRACE(name);
        const XWindow window = *named(windows, name);
        EXPECT_GE(before.crop(window).colourCount(), PaintedColours);
        // Opened with no place stored, they open over the chart, not over the menu bar.
        EXPECT_FALSE(overlaps(window, frame->x, frame->y, frame->right(), frame->y + *bar))
            << "over the menu bar at " << window.x << "," << window.y << ", " << *bar << " pixels high";
    }

    // A click on the chart where no window lies: the main window comes up, the
    // program's own windows stay above it.
    const int x = frame->x + frame->width / 2, y = frame->y + frame->height * 3 / 4;
    for (const XWindow& window : windows)
        ASSERT_FALSE(!isFrame(window) && overlaps(window, x - 1, y - 1, x + 1, y + 1)) << window.name;
    ASSERT_TRUE(display.click(x, y));
    std::vector<XWindow> after;
    Screenshot clicked;
    const bool allShown = waitUntil(
        [&] {
            clicked = display.screenshot();
            after = display.windows();
            for (const std::string& name : steady) {
                const std::optional<XWindow> window = named(after, name);
                if (!window || clicked.crop(*window).differingPixels(before.crop(*window)) > 0) return false;
            }
            return true;
        },
        ScreenLimit);
    keepScreenshot(clicked, "own-windows-after-click");
    EXPECT_TRUE(allShown) << "the toolbox or the target list went under the main window";
    const std::optional<XWindow> alarm = named(after, "ALARM");
    ASSERT_TRUE(alarm);
    EXPECT_GE(clicked.crop(*alarm).colourCount(), PaintedColours);

    // M asks whether to show the menu on the screen: a painted question.
    ASSERT_TRUE(display.typeKeys(*frame, {"m"}));
    const std::optional<XWindow> question = settledWindow(display, "Menu");
    ASSERT_TRUE(question) << names(display.windows());
    Screenshot asked;
    EXPECT_TRUE(showsPainted(display, *question, asked)) << "the question stays unpainted";
    keepScreenshot(asked, "question");
    ASSERT_TRUE(display.typeKeys(*question, {"alt+n"}));
    endPlotter(plotter);
}

// The Spanish program asks at its end in Spanish, its buttons too: the navigator
// reads "Sí" on the button and answers with its S, and the program ends.
TEST(PlotterScreenTest, TheSpanishProgramsExitQuestionIsAnsweredSiWithItsS) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(writeRegistryString(KernalSettingsKey, "language", "ES"));
    XDisplay display(1280, 1024, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::vector<XWindow> windows = windowsWith(display, {});
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame) << names(windows) << plotter.output();
    ASSERT_TRUE(display.requestClose(*frame));
    ASSERT_TRUE(display.waitForWindow("Cerrar Zelvo+", StartLimit)) << names(display.windows());
    const std::optional<XWindow> question = settledWindow(display, "Cerrar Zelvo+");
    ASSERT_TRUE(question) << names(display.windows());
    Screenshot asked;
    EXPECT_TRUE(showsPainted(display, *question, asked)) << "the question stays unpainted";
    keepScreenshot(asked.crop(*question), "spanish-exit-question");
    // An English box would take Y for its "Yes"; the Spanish one takes S.
    ASSERT_TRUE(display.typeKeys(*question, {"s"}));
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << "the box did not take S for \"Sí\"\n" << plotter.output();
}

// A second instrument on a line of its own, set up from the menus as the
// navigator does it, while the GPS reads COM1 from another line: Instruments >
// Port setup > COM3 with the line's device typed, Instruments > Port assignment
// with the echo sounder on COM3; the sounder's readings then show in its panel.
TEST(PlotterScreenTest, ASecondPortSetUpAndAssignedFromTheMenusBringsItsInstrumentsReadingsToTheScreen) {
    porttest::PtyPair gpsLine;
    porttest::PtyPair sounderLine;
    ASSERT_TRUE(gpsLine.ok() && sounderLine.ok());
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ComPortSettings gpsPort;
    gpsPort.setPortNo(1);
    gpsPort.setDevicePath(gpsLine.slaveName);
    ASSERT_TRUE(gpsPort.writeToRegistry(comPortRegistryKey(1)));
    ASSERT_TRUE(writeRegistryString(ComPortsRegistryKey, "Open Comm Ports", "1"));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "com port no", 1));
    ASSERT_TRUE(writeRegistryInt(EchoSounderKey, "depth type", 0));

    XDisplay display(1920, 1080, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::vector<XWindow> windows = windowsWith(display, FirstRunWindows);
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame) << names(windows) << plotter.output();

    // Port setup > COM3, the third of its items.
    ASSERT_TRUE(openMenu(display, *frame, menuBarPlace("Instruments")));
    ASSERT_TRUE(runMenuItem(display, PortSetupItem, 2));
    // Where the port's default device does not open, a box says so first.
    std::optional<XWindow> setup;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (const std::optional<XWindow> box = display.findWindow("error")) display.typeKeys(*box, {"Return"});
            return (setup = display.findWindow("Comm Port Setup")).has_value();
        },
        StartLimit))
        << names(display.windows()) << plotter.output();
    setup = settledWindow(display, "Comm Port Setup");
    ASSERT_TRUE(setup) << names(display.windows());
    keepScreenshot(display.screenshot(), "second-port-setup");
    constexpr DialogUnits SetupSize{412, 168};
    ASSERT_TRUE(clickInDialog(display, *setup, SetupSize, 104, 132));
    std::vector<std::string> keys = {"ctrl+a"};
    for (const std::string& key : keysOf(sounderLine.slaveName)) keys.push_back(key);
    ASSERT_TRUE(display.pressKeys(keys));
    keepScreenshot(display.screenshot(), "second-port-device-typed");
    ASSERT_TRUE(clickInDialog(display, *setup, SetupSize, 321, 156));
    ASSERT_TRUE(gone(display, "Comm Port Setup"));
    std::string device;
    EXPECT_TRUE(waitUntil(
        [&] { return readRegistryString(comPortRegistryKey(3), "device path", device) && device == sounderLine.slaveName; },
        ScreenLimit))
        << "COM3 names \"" << device << "\"";

    // Port assignment: the echo sounder's row, COM3's column.
    ASSERT_TRUE(openMenu(display, *frame, menuBarPlace("Instruments")));
    ASSERT_TRUE(runMenuItem(display, PortAssignmentItem));
    const std::optional<XWindow> assignment = settledWindow(display, "Comm Port Assignment");
    ASSERT_TRUE(assignment) << names(display.windows()) << plotter.output();
    constexpr DialogUnits AssignmentSize{292, 174};
    ASSERT_TRUE(clickInDialog(display, *assignment, AssignmentSize, 113, 85));
    keepScreenshot(display.screenshot(), "second-port-assigned");
    ASSERT_TRUE(clickInDialog(display, *assignment, AssignmentSize, 201, 167));
    ASSERT_TRUE(gone(display, "Comm Port Assignment"));
    int sounderPort = -9;
    EXPECT_TRUE(waitUntil(
        [&] { return readRegistryInt(EchoSounderKey, "com port no", sounderPort) && sounderPort == 3; }, ScreenLimit))
        << sounderPort;

    // The panels are put up again on the new instruments. A still picture of the
    // sounder's panel without a reading; the first depth changes it; a still
    // picture of that; a new depth changes it again.
    const auto sound = [&](double depth) {
        const std::string text = readings(0.0, 0.0, 0.0, depth);
        // What the line cannot take at the moment is lost, as on a real line.
        if (::write(sounderLine.master, text.data(), text.size()) < 0) {
        }
    };
    std::optional<XWindow> panel;
    Screenshot before;
    const auto stillPicture = [&](const std::function<void()>& between) {
        return waitUntil(
            [&] {
                panel = display.findWindow("Echo sounder");
                if (!panel) return false;
                const Screenshot first = cellsOf(display.screenshot(), *panel, StatusStrip);
                between();
                before = cellsOf(display.screenshot(), *panel, StatusStrip);
                return before.differingPixels(first) == 0;
            },
            StartLimit);
    };
    ASSERT_TRUE(stillPicture([] {}));
    keepScreenshot(before, "second-port-panel-without-reading");
    Screenshot first;
    ASSERT_TRUE(waitUntil(
        [&] {
            sound(5.0);
            first = cellsOf(display.screenshot(), *panel, StatusStrip);
            return first.differingPixels(before) > 20;
        },
        ScreenLimit));
    keepScreenshot(first, "second-port-panel-first-reading");
    ASSERT_TRUE(stillPicture([&] { sound(5.0); }));
    keepScreenshot(display.screenshot(), "second-port-before");
    sound(12.3);
    Screenshot after;
    EXPECT_TRUE(changesOnScreen(display, *panel, StatusStrip, before, after));
    keepScreenshot(display.screenshot(), "second-port-after");
    keepScreenshot(before, "second-port-panel-before");
    keepScreenshot(after, "second-port-panel-after");
    endPlotter(plotter);
}

} // namespace screentest
