// A close the navigator asks for while the program is still starting, on the
// desktops Linux users run (Xvfb with openbox, GNOME's mutter, metacity,
// XFCE's xfwm4 and KDE's kwin). The start rebuilds the index of a large depth
// database behind its progress window, which stays on top of the desktop, and
// the navigator closes the main window through the window manager: the
// question whether to end must show above that window and be answered with
// the mouse. Judged from what the X server shows. A desktop whose window
// manager is not installed is skipped.
#include "PlotterProcess.h"
#include "ScreenWindows.h"

#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Named: the program tests are built as one unit.
namespace startclosetest {

using namespace std::chrono_literals;
using zelvo::test::Desktop;
using zelvo::test::describe;
using zelvo::test::desktopName;
using zelvo::test::feedPlotter;
using zelvo::test::isInstalled;
using zelvo::test::keepScreenshot;
using zelvo::test::named;
using zelvo::test::Plotter;
using zelvo::test::programDir;
using zelvo::test::Screenshot;
using zelvo::test::waitUntil;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;
const std::string Question = "End Zelvo+";
// The progress window's caption begins so; the share done follows it.
const std::string IndexProgress = "Building the depth database index";
// Soundings enough that the start takes a while to index them.
constexpr int SoundingCount = 3'000'000;

// The depth database of the program folder, in the program's file form: the
// version (2), then per sounding three scramble bytes (none here), latitude,
// longitude and depth as doubles, and its type; no index beside it yet.
void writeDepthDatabase(int count) {
    const std::filesystem::path folder = programDir() / "Depths";
    std::filesystem::create_directories(folder);
    std::ofstream file(folder / "depths.dat", std::ios::binary | std::ios::trunc);
    const std::int32_t version = 2;
    file.write(reinterpret_cast<const char*>(&version), sizeof version);
    for (int i = 0; i < count; ++i) {
        char record[28] = {};
        const double latitude = 55.0 + (i % 1000) * 0.0005, longitude = 11.0 + (i / 1000) * 0.0005;
        const double depth = 5.0 + i % 37;
        std::memcpy(record + 3, &latitude, 8);
        std::memcpy(record + 11, &longitude, 8);
        std::memcpy(record + 19, &depth, 8);
        file.write(record, sizeof record);
    }
}

// The navigator closes the main window through the window manager as soon as
// it shows. The program is held meanwhile, as a machine busy with other work
// holds it, so that the window manager has passed the close on before the
// start looks at its events again, however loaded the machine. The windows
// shown once the question whether to end shows; empty when none came.
std::vector<XWindow> closeAsSoonAsShown(const XDisplay& display, Plotter& plotter) {
    const std::optional<XWindow> frame = display.waitForWindow("Zelvo+", StartLimit, true);
    if (!frame) return {};
    plotter.signal(SIGSTOP);
    // A manager handles the requests it is sent in turn: once it has set and
    // cleared a state asked after the close, it has passed the close on.
    const auto skipsThePager = [&](bool skip) {
        const auto listed = [&] {
            const std::vector<std::string> states = display.atoms(*frame, "_NET_WM_STATE");
            return (std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_PAGER") != states.end()) == skip;
        };
        return display.setSkipPager(*frame, skip) && waitUntil(listed, StartLimit);
    };
    const bool requested = display.requestClose(*frame) && skipsThePager(true) && skipsThePager(false);
    plotter.signal(SIGCONT);
    if (!requested || !display.waitForWindow(Question, StartLimit)) {
        keepScreenshot(display.screenshot(), "StartClose-unasked");
        return {};
    }
    return display.windows();
}

bool isIndexProgress(const XWindow& window) { return window.name.rfind(IndexProgress, 0) == 0; }

// The middles of the question's two buttons on the screen, left to right.
struct Buttons {
    int y = 0;
    int left = 0, right = 0;
};

// The two buttons of the question's bottom row as the screen shows them,
// found by their edges: a row of the window with exactly two long runs of
// pixels far from the window's face, of the same length, once above (their
// tops) and once below (their bottoms). None when the screen does not show
// them there (another window covers them, or they are not painted yet).
std::optional<Buttons> buttonsShown(const Screenshot& screen, const XWindow& question) {
    const Screenshot face = screen.crop(question);
    if (face.width < 40 || face.height < 20) return std::nullopt;
    std::map<std::uint32_t, int> counts;
    for (const std::uint32_t pixel : face.pixels) ++counts[pixel];
    const std::uint32_t background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    const auto far = [&](std::uint32_t pixel) {
        for (const int shift : {0, 8, 16})
            if (std::abs(int((pixel >> shift) & 0xFF) - int((background >> shift) & 0xFF)) > 40) return true;
        return false;
    };
    // A button is at least this wide, and at least this high.
    constexpr int LeastWidth = 40, LeastHeight = 12;
    struct Edge {
        int y, leftStart, leftEnd, rightStart, rightEnd;
    };
    std::vector<Edge> edges;
    for (int y = 0; y < face.height; ++y) {
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < face.width;) {
            if (!far(face.pixel(x, y))) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < face.width && far(face.pixel(x, y))) ++x;
            if (x - start >= LeastWidth) runs.emplace_back(start, x);
        }
        if (runs.size() == 2 &&
            std::abs((runs[0].second - runs[0].first) - (runs[1].second - runs[1].first)) <= 2)
            edges.push_back({y, runs[0].first, runs[0].second, runs[1].first, runs[1].second});
    }
    // The lowest bottom edge with a top edge over the same columns.
    for (auto bottom = edges.rbegin(); bottom != edges.rend(); ++bottom)
        for (const Edge& top : edges) {
            if (bottom->y - top.y < LeastHeight) break;
            if (std::abs(top.leftStart - bottom->leftStart) <= 2 && std::abs(top.rightEnd - bottom->rightEnd) <= 2)
                return Buttons{question.y + (top.y + bottom->y) / 2,
                               question.x + (bottom->leftStart + bottom->leftEnd) / 2,
                               question.x + (bottom->rightStart + bottom->rightEnd) / 2};
        }
    return std::nullopt;
}

// What every case starts from: a fresh settings store that asks nothing at
// the start, a large depth database without its index, the plotter on the
// desktop, and the main window closed until the question comes. The question
// comes while the start builds the index: its progress window shows too.
struct AskedDuringTheStart {
    explicit AskedDuringTheStart(Desktop desktop) : desktop(desktop), display(1280, 1024, desktop) {}

    void start() {
        ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
        writeDepthDatabase(SoundingCount);
        // The buttons stand as the program lays them out on a desktop that
        // names no theme of its own: Yes left of No (a GNOME theme puts No first).
        plotter.emplace(&display, std::vector<std::string>{},
                        std::map<std::string, std::string>{{"XDG_CURRENT_DESKTOP", ""},
                                                           {"DESKTOP_SESSION", ""},
                                                           {"GNOME_DESKTOP_SESSION_ID", ""},
                                                           {"KDE_FULL_SESSION", ""},
                                                           {"QT_QPA_PLATFORMTHEME", ""}});
        const std::vector<XWindow> shown = closeAsSoonAsShown(display, *plotter);
        ASSERT_TRUE(named(shown, Question)) << "no question: " << describe(display.windows()) << plotter->output();
        ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), isIndexProgress))
            << "the question came while the start built no index: " << describe(shown);
        // Seen once it is painted and its buttons show.
        Screenshot screen;
        std::optional<XWindow> question;
        const bool seen = waitUntil(
            [&] {
                question = display.findWindow(Question);
                if (!question) return false;
                screen = display.screenshot();
                buttons = buttonsShown(screen, *question);
                return buttons.has_value();
            },
            StartLimit);
        keepScreenshot(screen, "StartClose-" + desktopName(desktop) + "-asked");
        if (!seen) keepScreenshot(screen, "StartClose-" + desktopName(desktop) + "-unseen");
        ASSERT_TRUE(seen) << "the question's buttons do not show on the screen: " << describe(display.windows());
        ASSERT_TRUE(display.findWindow(IndexProgress, true)) << "the start did not wait for the answer";
    }

    Desktop desktop;
    XDisplay display;
    std::optional<Plotter> plotter;
    std::optional<Buttons> buttons;
};

} // namespace

class StartCloseScreenTest : public testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        if (!isInstalled(GetParam())) GTEST_SKIP() << desktopName(GetParam()) << " is not installed";
    }
};

// The question shows above the start's progress window, and a click on its Yes
// ends the program once the start is through, with its settings saved.
TEST_P(StartCloseScreenTest, TheQuestionOfACloseDuringTheStartShowsAboveItsProgressAndYesEndsTheProgram) {
    AskedDuringTheStart asked(GetParam());
    ASSERT_NO_FATAL_FAILURE(asked.start());
    ASSERT_TRUE(asked.display.click(asked.buttons->left, asked.buttons->y));
    EXPECT_EQ(asked.plotter->waitForExit(EndLimit), 0) << "the program did not end on Yes\n" << asked.plotter->output();
    keepScreenshot(asked.display.screenshot(), "StartClose-" + desktopName(GetParam()) + "-yes");
    std::string datum;
    EXPECT_TRUE(readRegistryString(ProductRegistryKey, "system datum", datum)) << "the settings were not saved";
}

// No to the question: the start goes on, and the program then runs as ever.
TEST_P(StartCloseScreenTest, NoToTheQuestionOfACloseDuringTheStartLetsTheStartGoOn) {
    AskedDuringTheStart asked(GetParam());
    ASSERT_NO_FATAL_FAILURE(asked.start());
    ASSERT_TRUE(asked.display.click(asked.buttons->right, asked.buttons->y));
    const XDisplay& display = asked.display;
    EXPECT_TRUE(waitUntil([&] { return !display.findWindow(Question) && !display.findWindow(IndexProgress, true); },
                          StartLimit))
        << describe(display.windows());
    // The first start's panels open, and the program takes fed text.
    EXPECT_TRUE(display.waitForWindow("Draw", StartLimit)) << describe(display.windows());
    EXPECT_TRUE(waitUntil([] { return feedPlotter("") == 0; }, StartLimit));
    keepScreenshot(display.screenshot(), "StartClose-" + desktopName(GetParam()) + "-no");
    EXPECT_FALSE(display.findWindow(Question)) << "asked again";
    asked.plotter->signal(SIGTERM);
    EXPECT_EQ(asked.plotter->waitForExit(EndLimit), 0) << asked.plotter->output();
}

INSTANTIATE_TEST_SUITE_P(Desktops, StartCloseScreenTest,
                         testing::Values(Desktop::Openbox, Desktop::Mutter, Desktop::Metacity, Desktop::Xfwm,
                                         Desktop::KWin),
                         [](const testing::TestParamInfo<Desktop>& info) { return desktopName(info.param); });

} // namespace startclosetest
