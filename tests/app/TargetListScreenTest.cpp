// The target list of the running plotter on an ordinary desktop (Xvfb with
// openbox), judged from what the X server shows: its headings and figures read
// whole, and it keeps its place, size and column widths when the program ends
// with it open. Set ZELVO_SCREENSHOTS to a folder to keep the pictures.
#include "MenuDriving.h"
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"
#include "SerialLineInstruments.h"
#include "TargetListReading.h"

#include "ComPort/PtyPair.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The program tests are built as one unit.
namespace targetlisttest {

using namespace zelvo::test::storekeys;
using namespace std::chrono_literals;
using zelvo::test::Desktop;
using zelvo::test::describe;
using zelvo::test::frameOf;
using zelvo::test::isFrame;
using zelvo::test::keepScreenshot;
using zelvo::test::nmeaSentence;
using zelvo::test::Plotter;
using zelvo::test::Screenshot;
using zelvo::test::waitUntil;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;
constexpr char TargetList[] = "ARPA / AIS";
constexpr int PortNo = 3;

// The own ship's GPS and the radar on one serial line (a pseudo-terminal), the
// target list open at the start in the language given, alarms not raised.
void prepareRadarAndGps(const porttest::PtyPair& line, const std::string& language) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(zelvo::test::writeInstrumentsOnSerialLine(PortNo, line.slaveName, false));
    ASSERT_TRUE(writeRegistryString(KernalSettingsKey, "language", language));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "Ignore Alarms", true));
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", true));
}

// The own ship heading north at 10 knots; radar target 1 ahead on the port bow
// coming down the other way (it passes to port, closest in a few minutes),
// target 2 astern going away (closest some minutes ago).
std::string radarPicture() {
    return nmeaSentence("GPRMC,120000.00,A,5530.000,N,01115.000,E,10.0,0.0,141226,,") +
           nmeaSentence("RATTM,01,2.00,350.0,T,10.0,180.0,T,,,N,FERRY,T,,120000.00,A") +
           nmeaSentence("RATTM,02,1.50,185.0,T,14.0,180.0,T,,,N,TUG,T,,120000.00,A");
}

// Sends the radar picture down the line twice a second while it lives, as the
// instruments do; what the line cannot take at the moment is lost.
class Instruments {
public:
    explicit Instruments(porttest::PtyPair& line)
        : m_thread([this, &line] {
              const std::string picture = radarPicture();
              while (!m_stop) {
                  if (::write(line.master, picture.data(), picture.size()) < 0) {
                  }
                  std::this_thread::sleep_for(500ms);  // the instruments' pace, not a wait for a result
              }
          }) {}
    ~Instruments() {
        m_stop = true;
        m_thread.join();
    }
    Instruments(const Instruments&) = delete;
    Instruments& operator=(const Instruments&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// --- what the screen shows of the list ------------------------------------------------

using zelvo::test::targetlist::Box;
using zelvo::test::targetlist::ColumnCount;
using zelvo::test::targetlist::CpaColumn;
using zelvo::test::targetlist::describe;
using zelvo::test::targetlist::findHeader;
using zelvo::test::targetlist::Ink;
using zelvo::test::targetlist::inkIn;
using zelvo::test::targetlist::ListHeader;
using zelvo::test::targetlist::TcpaColumn;

// The rows of the two targets reach below the headings within this depth.
constexpr int RowsDepth = 40;

// The list on the screen once its headings and both targets' figures show and
// the figures hold still (the targets are placed from the own ship's fix, which
// may come after their first reports): the screenshot it was seen in and its
// heading strip.
struct ListOnScreen {
    Screenshot shot;
    XWindow window;
    ListHeader header;
};

std::optional<ListOnScreen> listWithTargets(const XDisplay& display) {
    std::optional<ListOnScreen> seen;
    std::optional<Screenshot> figuresBefore;
    auto sampledAt = std::chrono::steady_clock::now() - 1s;
    waitUntil(
        [&] {
            // The list refreshes twice a second: figures that hold for a second hold.
            if (std::chrono::steady_clock::now() - sampledAt < 1s) return false;
            sampledAt = std::chrono::steady_clock::now();
            const std::optional<XWindow> list = display.findWindow(TargetList);
            if (!list) return false;
            Screenshot shot = display.screenshot();
            const std::optional<ListHeader> header = findHeader(shot, *list);
            if (!header) return false;
            for (const int column : {CpaColumn, TcpaColumn})
                if (inkIn(shot, header->cells(column, RowsDepth)).lines < 2) return false;
            const Box cpa = header->cells(CpaColumn, RowsDepth), tcpa = header->cells(TcpaColumn, RowsDepth);
            Screenshot figures = shot.crop(cpa.left, cpa.top, tcpa.right - cpa.left, cpa.bottom - cpa.top);
            const bool still = figuresBefore && figuresBefore->width == figures.width &&
                               figuresBefore->height == figures.height && figures.differingPixels(*figuresBefore) == 0;
            figuresBefore = std::move(figures);
            if (!still) return false;
            seen = ListOnScreen{std::move(shot), *list, *header};
            return true;
        },
        StartLimit);
    return seen;
}

// The list once it stands still with all its columns shown.
std::optional<ListOnScreen> settledList(const XDisplay& display) {
    std::optional<ListOnScreen> seen;
    waitUntil(
        [&] {
            // Once the start is over: the splash, which goes by itself, is no
            // window to place the list clear of.
            if (named(display.windows(), "ZelvoC")) return false;
            const std::optional<XWindow> list = zelvo::test::settledWindow(display, TargetList);
            if (!list) return false;
            Screenshot shot = display.screenshot();
            const std::optional<ListHeader> header = findHeader(shot, *list);
            if (!header) return false;
            seen = ListOnScreen{std::move(shot), *list, *header};
            return true;
        },
        StartLimit);
    return seen;
}

// Where the columns end, seen from the list's left edge.
std::vector<int> columnEnds(const ListOnScreen& list) {
    std::vector<int> ends;
    for (const int divider : list.header.dividers) ends.push_back(divider - list.window.x);
    return ends;
}

// File > Exit on the menu bar, and Yes to the question whether to end.
bool exitFromTheFileMenu(const XDisplay& display) {
    const std::optional<XWindow> frame = frameOf(display.windows());
    if (!frame) return false;
    const std::vector<XWindow> before = display.windows();
    // Whatever the font, the menu bar's first title lies here.
    if (!display.click(frame->x + 12, frame->y + 9)) return false;
    const bool menuOpen = waitUntil(
        [&] {
            for (const XWindow& window : display.windows())
                if (std::none_of(before.begin(), before.end(), [&](const XWindow& b) { return b.id == window.id; }))
                    return display.screenshot().crop(window).colourCount() > 1;
            return false;
        },
        StartLimit);
    // Exit is the menu's last item: up from the top goes round to it.
    if (!menuOpen || !display.pressKeys({"Up", "Return"})) return false;
    const std::optional<XWindow> question = display.waitForWindow("End Zelvo+", StartLimit);
    return question && display.typeKeys(*question, {"alt+y"});
}

void endPlotter(Plotter& plotter) { EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output(); }

class TargetListLanguage : public testing::TestWithParam<std::string> {};

} // namespace

// The list as it opens with nothing stored, in each language: every heading
// shows whole inside its column, and so do a CPA on the port side and a TCPA
// of a target already past its closest point.
TEST_P(TargetListLanguage, HeadingsAndFiguresShowWholeAtTheOpeningWidth) {
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    prepareRadarAndGps(line, GetParam());
    Instruments instruments(line);
    XDisplay display(1280, 1024, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::optional<ListOnScreen> list = listWithTargets(display);
    if (!list) keepScreenshot(display.screenshot(), "TargetList-" + GetParam() + "-unseen");
    ASSERT_TRUE(list) << plotter.output();
    keepScreenshot(list->shot, "TargetList-" + GetParam());
    for (int column = 0; column < ColumnCount; ++column) {
        const Box heading = list->header.heading(column);
        const Ink ink = inkIn(list->shot, {heading.left + 1, heading.top, heading.right, heading.bottom});
        SCOPED_TRACE("heading of column " + std::to_string(column) + ": " + describe(ink) + ", its divider at x " +
                     std::to_string(heading.right));
        EXPECT_GT(ink.pixels, 10u) << "no heading";
        EXPECT_FALSE(ink.ellipsis);
        EXPECT_LT(ink.right, heading.right - 1);
    }
    // Target 1 passes to port ahead, target 2 is past its closest point.
    for (const int column : {CpaColumn, TcpaColumn}) {
        const Box cells = list->header.cells(column, RowsDepth);
        const Ink ink = inkIn(list->shot, {cells.left + 1, cells.top, cells.right, cells.bottom});
        SCOPED_TRACE("figures of column " + std::to_string(column) + ": " + describe(ink) + ", its divider at x " +
                     std::to_string(cells.right));
        EXPECT_FALSE(ink.ellipsis);
        EXPECT_LT(ink.right, cells.right - 1);
    }
    endPlotter(plotter);
}

INSTANTIATE_TEST_SUITE_P(Languages, TargetListLanguage, testing::Values("UK", "ES"));

enum class Ending { FileExit, TerminationSignal };

class TargetListEnding : public testing::TestWithParam<Ending> {};

// The navigator moves and sizes the open list and drags a column wider, then
// ends the program with the list open (File > Exit, or the system's
// termination signal): the next start opens the list where it was, as large,
// with the same columns, as a list closed before the end keeps them.
TEST_P(TargetListEnding, AnOpenListKeepsItsPlaceSizeAndColumnsOverTheEndOfTheProgram) {
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    prepareRadarAndGps(line, "UK");
    Instruments instruments(line);
    XDisplay display(1280, 1024, Desktop::WindowManager);
    std::vector<int> ends;
    XWindow placed;
    {
        Plotter plotter(&display);
        const std::optional<ListOnScreen> opened = settledList(display);
        ASSERT_TRUE(opened) << plotter.output();
        // Placed clear of the panels, whose sizes follow the desktop's font,
        // with room for the list's title bar: below any that would lie over it.
        constexpr int Left = 150, Width = 960, Height = 330, TitleRoom = 40;
        int top = 200;
        std::string others;
        for (bool lower = true; lower;) {
            lower = false;
            for (const XWindow& window : display.windows()) {
                // (Not the splash, which goes by itself.)
                if (isFrame(window) || window.id == opened->window.id || window.name == "ZelvoC") continue;
                const XWindow outer = display.framed(window);
                if (outer.x < Left + Width && outer.right() > Left && outer.y < top + Height &&
                    outer.bottom() > top - TitleRoom) {
                    top = outer.bottom() + TitleRoom;
                    others += describe(outer) + " ";
                    lower = true;
                }
            }
        }
        ASSERT_TRUE(display.place(opened->window, Left, top, Width, Height));
        std::optional<ListOnScreen> moved;
        const bool resized = waitUntil(
            [&] {
                moved = settledList(display);
                return moved && moved->window.width == Width && moved->window.height == Height;
            },
            StartLimit);
        if (!resized) keepScreenshot(display.screenshot(), "TargetList-not-resized");
        ASSERT_TRUE(resized) << (moved ? describe(moved->window) : "no list") << " placed at y " << top
                             << " below " << others;
        // The divider right of the name column, 60 pixels to the right.
        const int nameColumn = 4;
        const int divider = moved->header.dividers[nameColumn];
        const int y = (moved->header.strip.top + moved->header.strip.bottom) / 2;
        ASSERT_TRUE(display.drag(divider, y, divider + 60, y));
        std::optional<ListOnScreen> dragged;
        ASSERT_TRUE(waitUntil(
            [&] {
                dragged = settledList(display);
                return dragged && std::abs(dragged->header.dividers[nameColumn] - (divider + 60)) <= 2;
            },
            StartLimit))
            << "the column is not wider";
        keepScreenshot(dragged->shot, "TargetList-before-the-end");
        ends = columnEnds(*dragged);
        placed = dragged->window;

        if (GetParam() == Ending::FileExit)
            ASSERT_TRUE(exitFromTheFileMenu(display));
        else
            plotter.signal(SIGTERM);
        ASSERT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();
    }
    // What the end stored: the window's rectangle round the place it had, and
    // the widths of its columns.
    int left = -1, top = -1, right = -1, bottom = -1;
    EXPECT_TRUE(readRegistryInt(TargetListKey, "left", left) && readRegistryInt(TargetListKey, "top", top) &&
                readRegistryInt(TargetListKey, "right", right) && readRegistryInt(TargetListKey, "bottom", bottom));
    EXPECT_TRUE(left <= placed.x && top <= placed.y && right >= placed.right() && bottom >= placed.bottom())
        << left << "," << top << " - " << right << "," << bottom << " stored for " << describe(placed);
    std::string widths;
    EXPECT_TRUE(readRegistryString(TargetListKey, "column width", widths));
    EXPECT_EQ(std::count(widths.begin(), widths.end(), ','), ColumnCount - 1) << widths;

    // The next start reads them.
    Plotter again(&display);
    const std::optional<ListOnScreen> reopened = settledList(display);
    ASSERT_TRUE(reopened) << again.output();
    keepScreenshot(reopened->shot, "TargetList-after-the-restart");
    EXPECT_EQ(describe(reopened->window), describe(placed));
    EXPECT_EQ(testing::PrintToString(columnEnds(*reopened)), testing::PrintToString(ends));
    endPlotter(again);
}

INSTANTIATE_TEST_SUITE_P(Endings, TargetListEnding, testing::Values(Ending::FileExit, Ending::TerminationSignal),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return info.param == Ending::FileExit ? std::string("FileExit")
                                                                   : std::string("TerminationSignal");
                         });

} // namespace targetlisttest
