// The chart of the real ZelvoC as the navigator sees it on a 16:9 desktop (Xvfb
// with openbox): its proportions, the symbols of the user maps, and the record
// button of the drawing toolbox, judged from the X server's pixels.
#include "MenuDriving.h"
#include "FedFix.h"
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"

#include "ComPort/ComPortSettings.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/TrackLineSettings.h"
#include "support/ReadOnlyFolder.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Named: the program tests are built as one unit.
namespace chartscreentest {

using namespace zelvo::test::storekeys;

using namespace std::chrono_literals;
using zelvo::test::Plotter;
using zelvo::test::Screenshot;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;
using zelvo::test::Desktop;
using zelvo::test::DialogUnits;
using zelvo::test::clickInDialog;
using zelvo::test::describe;
using zelvo::test::frameOf;
using zelvo::test::isFrame;
using zelvo::test::menuBarPlace;
using zelvo::test::openMenu;
using zelvo::test::runMenuItem;
using zelvo::test::settledWindow;
using zelvo::test::settledWindows;
using zelvo::test::feedPlotter;
using zelvo::test::nmeaSentence;
using zelvo::test::degreesMinutes;
using zelvo::test::ggaSentence;
using zelvo::test::programSecondsPass;
using zelvo::test::keepScreenshot;
using zelvo::test::waitUntil;

namespace {

constexpr char GridKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\grid settings";
constexpr char UserPlotKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\User Plot Settings";
constexpr int ScreenWidth = 1920, ScreenHeight = 1080;
// Generous: a loaded machine starts a Qt program slowly; every wait ends as
// soon as its condition holds.
constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;

constexpr std::uint32_t EventMarkRed = 0xFF0000;
constexpr int EdgeMargin = 8;
constexpr std::uint32_t LitButton = 0xFFB7B7;

struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Area areaOf(const XWindow& window) { return {window.x, window.y, window.right(), window.bottom()}; }

// The chart as it shows: the frame below its menu bar, less the panels over it.
struct ChartView {
    Area chart;
    std::vector<Area> covered;
    bool shows(int x, int y) const {
        if (!chart.contains(x, y)) return false;
        return std::none_of(covered.begin(), covered.end(), [&](const Area& a) { return a.contains(x, y); });
    }
};

// The chart as the windows on the screen leave it to be seen: the frame below
// its menu bar, as high as the desktop's font makes the bar; none without the
// frame or before the bar shows.
std::optional<ChartView> viewOf(const std::vector<XWindow>& windows, const Screenshot& shot) {
    const std::optional<XWindow> frame = frameOf(windows);
    if (!frame) return std::nullopt;
    const std::optional<int> bar = zelvo::test::menuBarHeight(shot, *frame, windows);
    if (!bar) return std::nullopt;
    ChartView view;
    view.chart = areaOf(*frame);
    view.chart.top += *bar;
    for (const XWindow& window : windows)
        if (!isFrame(window)) view.covered.push_back(areaOf(window));
    return view;
}

// The frame and its panels once the start is over (its splash window has gone:
// the panels and the toolbox come before) and they all stand still.
std::optional<ChartView> chartView(const XDisplay& display) {
    const std::optional<std::vector<XWindow>> windows = settledWindows(
        display,
        [](const std::vector<XWindow>& now) {
            return now.size() > 1 && !zelvo::test::named(now, "ZelvoC") && frameOf(now).has_value();
        },
        StartLimit);
    if (!windows) return std::nullopt;
    return viewOf(*windows, display.screenshot());
}

// The colour most of the chart shows.
std::uint32_t backgroundOf(const Screenshot& shot, const ChartView& view) {
    std::map<std::uint32_t, int> counts;
    for (int y = view.chart.top; y < view.chart.bottom; y += 3)
        for (int x = view.chart.left; x < view.chart.right; x += 3)
            if (view.shows(x, y)) ++counts[shot.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// The grid lines across the chart: columns (meridians) or rows (parallels) of
// which most of what shows differs from the background, a line drawn over two
// columns counted once at its middle.
std::vector<double> gridLines(const Screenshot& shot, const ChartView& view, bool meridians) {
    const std::uint32_t background = backgroundOf(shot, view);
    const Area& a = view.chart;
    const int from = meridians ? a.left : a.top, to = meridians ? a.right : a.bottom;
    const int acrossFrom = meridians ? a.top : a.left, acrossTo = meridians ? a.bottom : a.right;
    std::vector<double> lines;
    double sum = 0.0, weight = 0.0;
    for (int i = from; i <= to; ++i) {
        int shown = 0, inked = 0;
        for (int j = acrossFrom; i < to && j < acrossTo; ++j) {
            const int x = meridians ? i : j, y = meridians ? j : i;
            if (!view.shows(x, y)) continue;
            ++shown;
            inked += shot.pixel(x, y) != background;
        }
        // Lines at the chart's edges are its frame or the cursor's, not the grid.
        const bool edge = i < from + EdgeMargin || i >= to - EdgeMargin;
        if (!edge && shown > 100 && inked * 2 > shown) {
            sum += static_cast<double>(i) * inked;
            weight += inked;
        } else if (weight > 0) {
            lines.push_back(sum / weight);
            sum = weight = 0.0;
        }
    }
    return lines;
}

// Whether most of what the chart shows of the row differs from the background:
// the chart's horizontal cursor line lies there once the pointer has moved there.
bool rowInked(const Screenshot& shot, const ChartView& view, int y) {
    const std::uint32_t background = backgroundOf(shot, view);
    int shown = 0, inked = 0;
    for (int x = view.chart.left; x < view.chart.right; ++x) {
        if (!view.shows(x, y)) continue;
        ++shown;
        inked += shot.pixel(x, y) != background;
    }
    return shown > 100 && inked * 2 > shown;
}

// The distance of neighbouring lines.
std::optional<double> spacing(const std::vector<double>& lines) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < lines.size(); ++i) gaps.push_back(lines[i] - lines[i - 1]);
    if (gaps.empty()) return std::nullopt;
    std::sort(gaps.begin(), gaps.end());
    return gaps[gaps.size() / 2];
}

// A chart with its grid lines (no labels) at the centre and scale, asking nothing at start.
void prepareChart(double latitude, double longitude, double scale) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(writeRegistryInt(MapViewKey, "MapViewType", 1));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lat", latitude));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lon", longitude));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map scale", scale));
    ASSERT_TRUE(writeRegistryBool(GridKey, "show lines", true));
    ASSERT_TRUE(writeRegistryBool(GridKey, "show values", false));
}

// A user map made active and shown, for the marks and the track.
void prepareActiveMap() {
    FastPlotDB::initialize();
    const std::string map = FastPlotDB::createNewMap("Watch", 0);
    ASSERT_FALSE(map.empty());
    ASSERT_TRUE(FastPlotDB::setActiveMap(map));
    ASSERT_TRUE(FastPlotDB::setShowMaps({map}));
    FastPlotDB::release();
}

// The primary GPS reads what is fed to the simulated port.
void prepareFedGps(double latitude, double longitude) {
    ComPortSettings settings;
    settings.setPortNo(ComPortSettings::SimulatedPortNo);
    ASSERT_TRUE(settings.writeToRegistry(comPortRegistryKey(ComPortSettings::SimulatedPortNo)));
    ASSERT_TRUE(writeRegistryString(ComPortsRegistryKey, "Open Comm Ports", std::to_string(ComPortSettings::SimulatedPortNo)));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "com port no", ComPortSettings::SimulatedPortNo));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "pos type", 2));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lat", latitude));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lon", longitude));
    // Its log says when a fix is taken.
    ASSERT_TRUE(zelvo::test::keepProgramLog());
}


// An RMC fix at degrees north and east with the course (degrees) and speed (knots) made good.
std::string rmcSentence(double latitude, double longitude, double course, double speed) {
    char motion[32];
    std::snprintf(motion, sizeof motion, "%.1f,%.1f", speed, course);
    return nmeaSentence("GPRMC,120000.00,A," + degreesMinutes(latitude, 2) + ",N," + degreesMinutes(longitude, 3) +
                        ",E," + motion + ",141226,,");
}

// Feeds the fix (a GGA one unless given) until the GPS has saved it: the own
// ship is there.
bool sailTo(Plotter& plotter, double latitude, double longitude, const std::string& sentence = {}) {
    return zelvo::test::sailTo(plotter, latitude, longitude, sentence, StartLimit);
}

// A receiver that sends the fix once a second while it lives: the own ship keeps
// a current position and course however long the test waits, and no alarm of
// a lost fix comes between the test and the windows it drives.
class SteadyFix {
public:
    explicit SteadyFix(std::string fix)
        : sender([fix = std::move(fix)](const std::stop_token& stop) {
              while (!stop.stop_requested()) {
                  feedPlotter(fix);
                  // The receiver's pace, not a wait for a result.
                  for (int i = 0; i < 10 && !stop.stop_requested(); ++i) std::this_thread::sleep_for(100ms);
              }
          }) {}

private:
    std::jthread sender;
};

// The pixels of one colour that touch the point's pixel, directly or through others.
struct Blob {
    int left = 0, top = 0, right = -1, bottom = -1;
    int pixels = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

std::optional<Blob> blobNear(const Screenshot& shot, int cx, int cy, int reach, std::uint32_t colour) {
    std::vector<bool> seen(shot.pixels.size(), false);
    std::optional<Blob> best;
    for (int y = std::max(0, cy - reach); y < std::min(shot.height, cy + reach); ++y)
        for (int x = std::max(0, cx - reach); x < std::min(shot.width, cx + reach); ++x) {
            if (seen[static_cast<std::size_t>(y) * shot.width + x] || shot.pixel(x, y) != colour) continue;
            Blob blob{x, y, x, y, 0};
            std::vector<std::pair<int, int>> todo = {{x, y}};
            seen[static_cast<std::size_t>(y) * shot.width + x] = true;
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                ++blob.pixels;
                blob.left = std::min(blob.left, px);
                blob.right = std::max(blob.right, px);
                blob.top = std::min(blob.top, py);
                blob.bottom = std::max(blob.bottom, py);
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = px + dx, ny = py + dy;
                    if (nx < 0 || ny < 0 || nx >= shot.width || ny >= shot.height) continue;
                    const std::size_t at = static_cast<std::size_t>(ny) * shot.width + nx;
                    if (seen[at] || shot.pixel(nx, ny) != colour) continue;
                    seen[at] = true;
                    todo.emplace_back(nx, ny);
                }
            }
            if (!best || blob.pixels > best->pixels) best = blob;
        }
    return best;
}

std::size_t pixelsOf(const Screenshot& shot, std::uint32_t colour) {
    return static_cast<std::size_t>(std::count(shot.pixels.begin(), shot.pixels.end(), colour));
}

// The toolbox's record button as the screen shows it: two columns of twelve
// rows, the record button the first of the fourth row.
struct RecordButton {
    const XDisplay& display;
    XWindow toolbox;

    Screenshot picture() const {
        return display.screenshot().crop(toolbox.x, toolbox.y + 3 * (toolbox.height / 12), toolbox.width / 2,
                                         toolbox.height / 12);
    }
    static bool lit(const Screenshot& button) { return pixelsOf(button, LitButton) * 5 > button.pixels.size(); }
};

} // namespace

// A 16:9 screen without a stored screen size: one step of latitude and one of
// longitude lie on the screen as on a Mercator chart of that latitude, so the
// parallels are 1 / cos(latitude) times as far apart as the meridians.
TEST(ChartScreenTest, TheGridKeepsTheChartsProportionsOnASixteenByNineScreen) {
    constexpr double Latitude = 55.5;
    prepareChart(Latitude, 11.25, 50000.0);
    XDisplay display(ScreenWidth, ScreenHeight, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::optional<ChartView> view = chartView(display);
    ASSERT_TRUE(view) << plotter.output();
    // The chart's cursor lines follow the pointer: out of the way, in the corner.
    const int pointerY = view->chart.bottom - 2;
    ASSERT_TRUE(display.movePointer(view->chart.left + 1, pointerY));
    std::optional<double> meridians, parallels;
    Screenshot shot;
    // The grid is drawn with the chart's first paints; the cursor lines stand
    // where the pointer was until the chart has had the move.
    waitUntil(
        [&] {
            shot = display.screenshot();
            meridians = spacing(gridLines(shot, *view, true));
            parallels = spacing(gridLines(shot, *view, false));
            return meridians && parallels && rowInked(shot, *view, pointerY);
        },
        StartLimit);
    keepScreenshot(shot, "ChartScreenTest-grid");
    ASSERT_TRUE(meridians && parallels) << "no grid found on the screen";
    const double expected = 1.0 / std::cos(Latitude * std::numbers::pi / 180.0);
    EXPECT_NEAR(*parallels / *meridians, expected, 0.03 * expected)
        << "meridians " << *meridians << " px apart, parallels " << *parallels;
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

// An event mark (F5) is the symbol of its code drawn with the shipped symbol font
// under the face name the settings hold: symbol 0 is a filled disc, not the
// hollow box a font without the glyph draws.
TEST(ChartScreenTest, AnEventMarkShowsItsSymbolNotAnEmptyBox) {
    // The grid is drawn over the user maps: the mark lies between its lines
    // (every minute at this scale), 55°30.35'N 11°15.40'E.
    constexpr double Latitude = 55.5 + 0.35 / 60.0, Longitude = 11.25 + 0.4 / 60.0;
    prepareChart(Latitude, Longitude, 20000.0);
    prepareActiveMap();
    // Started a little south, so that sailing to the mark's place gives the
    // program the fix a mark is put at.
    prepareFedGps(Latitude - 0.01, Longitude);
    ASSERT_TRUE(writeRegistryDword(UserPlotKey, "eventmark symbol", 0));
    ASSERT_TRUE(writeRegistryDword(UserPlotKey, "eventmark color", 0x0000FF));
    // The own ship leaves a dot of its past track where it was every 18 s: on a
    // loaded machine the start and the fixes take long enough for dots to lie
    // where it waited, over the mark.
    ASSERT_TRUE(writeRegistryBool(StaticMovingObjectSettingsRegistryKey, "show past history OS", false));
    XDisplay display(ScreenWidth, ScreenHeight, Desktop::WindowManager);
    Plotter plotter(&display);
    const std::optional<ChartView> view = chartView(display);
    ASSERT_TRUE(view) << plotter.output();
    // The chart's red cursor lines follow the pointer: out of the way, in the corner.
    ASSERT_TRUE(display.movePointer(view->chart.left + 1, view->chart.bottom - 2));
    ASSERT_TRUE(sailTo(plotter, Latitude, Longitude)) << plotter.output();
    const std::optional<XWindow> frame = display.findWindow("Zelvo+", true);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(display.typeKeys(*frame, {"F5"}));
    // The own ship sails on, so that its symbol leaves the mark free.
    ASSERT_TRUE(sailTo(plotter, Latitude, Longitude + 0.01)) << plotter.output();

    // The chart is centred on the own ship, where the mark was set; no window of
    // the program lies there (nor does the toolbox's red flag).
    const int cx = (view->chart.left + view->chart.right) / 2;
    const int cy = (view->chart.top + view->chart.bottom) / 2;
    constexpr int Reach = 40;
    for (const XWindow& window : display.windows()) {
        const bool over = window.x < cx + Reach && cx - Reach < window.right() && window.y < cy + Reach &&
                          cy - Reach < window.bottom();
        ASSERT_FALSE(!isFrame(window) && over)
            << "\"" << window.name << "\" lies over the own ship's place at " << window.x << "," << window.y;
    }
    // A disc fills about 3/4 of its square; an empty box only its outline. Until
    // the chart is painted anew after the last fix the own ship's symbol still
    // lies over part of the mark: what counts is what the chart then shows.
    const auto isDisc = [](const Blob& blob, const Screenshot& picture) {
        return blob.pixels * 10 > blob.width() * blob.height() * 6 && std::abs(blob.width() - blob.height()) <= 2 &&
               picture.pixel((blob.left + blob.right) / 2, (blob.top + blob.bottom) / 2) == EventMarkRed;
    };
    std::optional<Blob> mark;
    Screenshot shot;
    waitUntil(
        [&] {
            shot = display.screenshot();
            mark = blobNear(shot, cx, cy, Reach, EventMarkRed);
            return mark && isDisc(*mark, shot);
        },
        StartLimit);
    keepScreenshot(shot, "ChartScreenTest-eventmark");
    ASSERT_TRUE(mark) << "no mark near the chart's centre";
    EXPECT_TRUE(isDisc(*mark, shot)) << mark->pixels << " red pixels in " << mark->width() << " x "
                                     << mark->height() << ", middle "
                                     << shot.pixel((mark->left + mark->right) / 2, (mark->top + mark->bottom) / 2);
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

// F1 starts and ends the own ship's track: the toolbox's record button shows it
// on the screen each time.
TEST(ChartScreenTest, TheRecordButtonFollowsFOne) {
    prepareChart(55.5, 11.25, 20000.0);
    prepareActiveMap();
    prepareFedGps(55.5, 11.25);
    XDisplay display(ScreenWidth, ScreenHeight, Desktop::WindowManager);
    Plotter plotter(&display);
    ASSERT_TRUE(chartView(display)) << plotter.output();
    const std::optional<XWindow> toolbox = display.findWindow("Draw");
    const std::optional<XWindow> frame = display.findWindow("Zelvo+", true);
    ASSERT_TRUE(toolbox && frame) << plotter.output();
    const RecordButton record{display, *toolbox};
    const auto recordButton = [&] { return record.picture(); };
    const auto lit = &RecordButton::lit;

    Screenshot button = recordButton();
    keepScreenshot(button, "ChartScreenTest-record-off");
    // A toolbox that this desktop shows as one flat colour is a fault of the
    // windows' painting, reported by the panel tests; the button cannot be read.
    if (display.screenshot().crop(*toolbox).colourCount() == 1)
        GTEST_SKIP() << "the toolbox shows nothing on this desktop";
    EXPECT_FALSE(lit(button)) << "no track at start";
    for (const bool on : {true, false}) {
        ASSERT_TRUE(display.typeKeys(*frame, {"F1"}));
        waitUntil([&] { return lit(button = recordButton()) == on; }, StartLimit);
        keepScreenshot(button, on ? "ChartScreenTest-record-on" : "ChartScreenTest-record-off-again");
        EXPECT_EQ(lit(button), on);
    }
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

namespace {


} // namespace

// The active map's folder cannot be written (a memory card the system made
// read-only after an error): F1 records no track there. The navigator sees one
// box saying so, however many times the recorder tries again, and the track
// timer does not count a track that is not being recorded.
TEST(ChartScreenTest, AReadOnlyMapFolderIsToldOnceAndTheTrackTimerDoesNotCount) {
    prepareChart(55.5, 11.25, 20000.0);
    prepareFedGps(55.5, 11.25);
    TrackLineSettings track;
    track.setSeconds(0);
    track.setFathoms(0);
    track.save(OwnShipTrackerRegistryKey);
    FastPlotDB::initialize();
    const std::string map = FastPlotDB::createNewMap("Watch", 0);
    ASSERT_FALSE(map.empty());
    ASSERT_TRUE(FastPlotDB::setActiveMap(map));
    const std::filesystem::path folder = (std::filesystem::path(FastPlotDB::getBaseFolder()) / map).lexically_normal();
    FastPlotDB::release();
    zelvo::test::ReadOnlyFolder readOnly(folder);
    if (!readOnly.ok()) GTEST_SKIP() << readOnly.error();

    XDisplay display(ScreenWidth, ScreenHeight, Desktop::WindowManager);
    Plotter plotter(&display);
    ASSERT_TRUE(chartView(display)) << plotter.output();
    const std::optional<XWindow> frame = display.findWindow("Zelvo+", true);
    const std::optional<XWindow> timer = display.findWindow("Track timer");
    ASSERT_TRUE(frame && timer) << plotter.output();
    const Screenshot timerBefore = display.screenshot().crop(*timer);
    keepScreenshot(timerBefore, "ChartScreenTest-readonly-timer-before");

    // Recording starts with F1 and tries to store the first fix after it.
    ASSERT_TRUE(display.typeKeys(*frame, {"F1"}));
    const std::string fix = ggaSentence(55.5, 11.25);
    waitUntil(
        [&] {
            feedPlotter(fix);
            return display.findWindow("Error") || !plotter.isRunning();
        },
        StartLimit);
    const std::optional<XWindow> box = display.findWindow("Error");
    keepScreenshot(display.screenshot(), "ChartScreenTest-readonly-box");
    ASSERT_TRUE(box) << "no box tells the track is not recorded\n" << plotter.output();
    ASSERT_TRUE(display.typeKeys(*box, {"Return"}));
    ASSERT_TRUE(waitUntil([&] { return !display.findWindow("Error"); }, StartLimit));
    // The ship sails on: every fix is a point the recorder tries to store.
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(sailTo(plotter, 55.5 + i * 0.001, 11.25)) << plotter.output();
    ASSERT_TRUE(programSecondsPass(display, 3, StartLimit));

    const Screenshot after = display.screenshot();
    keepScreenshot(after, "ChartScreenTest-readonly-after");
    EXPECT_FALSE(display.findWindow("Error")) << "told again";
    EXPECT_EQ(after.crop(*timer).differingPixels(timerBefore), 0u) << "the track timer counts";
    EXPECT_FALSE(std::filesystem::exists(folder / "vessel.trk"));
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

namespace {

struct Point {
    int x = 0, y = 0;
};

constexpr char RouteDetailsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager\\Route Details";
constexpr std::uint32_t MarkMagenta = 0xFF00FF;

// Pixels of the chart that show one of the colours (0xRRGGBB) or pass the test.
std::size_t pixelsShown(const Screenshot& shot, const ChartView& view, const std::function<bool(std::uint32_t)>& colour) {
    std::size_t n = 0;
    for (int y = view.chart.top; y < view.chart.bottom; ++y)
        for (int x = view.chart.left; x < view.chart.right; ++x) n += view.shows(x, y) && colour(shot.pixel(x, y));
    return n;
}

int red(std::uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
int green(std::uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
int blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

// A chart at 1 : 20000 around the position, without grid lines, where event marks
// are discs of their own colour in an active map; the own ship at the position
// with nothing to bring it back to the chart's centre.
void prepareEventMarks(double centreLatitude, double centreLongitude, double latitude, double longitude) {
    prepareChart(centreLatitude, centreLongitude, 20000.0);
    prepareActiveMap();
    ASSERT_TRUE(writeRegistryBool(GridKey, "show lines", false));
    ASSERT_TRUE(writeRegistryBool(MapViewKey, "auto home", false));
    ASSERT_TRUE(writeRegistryDword(UserPlotKey, "eventmark symbol", 0));
    ASSERT_TRUE(writeRegistryDword(UserPlotKey, "eventmark color", 0x00FF00FF));
    prepareFedGps(latitude, longitude);
}

// A chart at 1 : 20000 on a screen of 4 pixels per millimetre, without grid lines.
constexpr double RouteScale = 20000.0;
constexpr double PixelsPerMetre = 4000.0;

void prepareRouteChart(double latitude, double longitude) {
    prepareChart(latitude, longitude, RouteScale);
    ASSERT_TRUE(writeRegistryBool(GridKey, "show lines", false));
    ASSERT_TRUE(writeRegistryBool(MapViewKey, "auto home", false));
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "screen width", ScreenWidth / 4));
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "screen height", ScreenHeight / 4));
}

// The position that the Mercator chart of that centre shows the offset in pixels
// from its centre (x east, y south).
GeoPos positionAt(double latitude, double longitude, int dx, int dy) {
    constexpr double R = 6378388.0;
    const double toRadians = std::numbers::pi / 180.0;
    const double metresPerPixel = RouteScale / (PixelsPerMetre * std::cos(latitude * toRadians));
    const double x = R * longitude * toRadians + dx * metresPerPixel;
    const double y = R * std::log(std::tan(std::numbers::pi / 4.0 + latitude * toRadians / 2.0)) - dy * metresPerPixel;
    return GeoPos((2.0 * std::atan(std::exp(y / R)) - std::numbers::pi / 2.0) / toRadians, x / R / toRadians);
}

// A route of the waypoints in the route map, blue, three pixels wide, made the
// active route of the next start unless not `active`.
void prepareRoute(const std::vector<GeoPos>& waypoints, bool active) {
    FastPlotDB::initialize();
    FastLine route;
    route.setLineType(LINE_TYPE_ROUTE);
    route.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Medium, ColorRGBA(0, 0, 255)));
    for (const GeoPos& waypoint : waypoints) route.appendPoint(waypoint);
    const bool added = FastPlotDB::addFastLine(FastPlotDB::routeMapName, route);
    FastPlotDB::release();
    ASSERT_TRUE(added);
    if (active) {
        ASSERT_TRUE(writeRegistryDword(RouteDetailsKey, "active route", static_cast<DWORD>(route.getId())));
    }
}

// Where the chart's centre lies on the screen: the middle of the chart window,
// which fills the frame below its menu bar (the chart's first rows are no
// guide: the route's lines and labels may cross them anywhere).
Point chartCentre(const ChartView& view) {
    return Point{(view.chart.left + view.chart.right) / 2, view.chart.top + (view.chart.bottom - view.chart.top) / 2};
}

double distanceOf(const Point& a, int x, int y) { return std::hypot(a.x - x, a.y - y); }

// Pixels that pass the test within the distance of the point.
int pixelsNear(const Screenshot& shot, const ChartView& view, const Point& p, double reach,
               const std::function<bool(std::uint32_t)>& colour, double from = 0.0) {
    int n = 0;
    for (int y = p.y - static_cast<int>(reach); y <= p.y + static_cast<int>(reach); ++y)
        for (int x = p.x - static_cast<int>(reach); x <= p.x + static_cast<int>(reach); ++x) {
            const double d = distanceOf(p, x, y);
            n += d <= reach && d >= from && view.shows(x, y) && colour(shot.pixel(x, y));
        }
    return n;
}

} // namespace

// The plotter on a desktop of its own, its chart settled.
struct ChartOnScreen {
    XDisplay display{ScreenWidth, ScreenHeight, Desktop::WindowManager};
    Plotter plotter{&display};
    std::optional<ChartView> view = chartView(display);
    std::optional<XWindow> frame = display.findWindow("Zelvo+", true);

    // Settled, with the pointer out of the way in the chart's corner: the chart's
    // red cursor lines follow it.
    bool ready() const {
        return view && frame && display.movePointer(view->chart.left + 1, view->chart.bottom - 2);
    }

    // A window can still be placed anew after the windows first stood still (once
    // its frame is known, on a loaded desktop): a look at the chart takes the
    // windows where they are now.
    void lookAgain() {
        if (std::optional<ChartView> now = viewOf(display.windows(), display.screenshot())) *view = std::move(*now);
    }
};

// F1 right after the target list is closed starts the own ship's track: the
// toolbox's record button shows it.
TEST(ChartScreenTest, FOneWorksRightAfterTheTargetListCloses) {
    prepareChart(55.5, 11.25, 20000.0);
    prepareActiveMap();
    prepareFedGps(55.5, 11.25);
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", true));
    XDisplay display(ScreenWidth, ScreenHeight, Desktop::WindowManager);
    Plotter plotter(&display);
    ASSERT_TRUE(display.waitForWindow("ARPA / AIS", StartLimit)) << plotter.output();
    ASSERT_TRUE(chartView(display)) << plotter.output();
    const std::optional<XWindow> toolbox = display.findWindow("Draw");
    const std::optional<XWindow> list = display.findWindow("ARPA / AIS");
    ASSERT_TRUE(toolbox && list) << plotter.output();
    const RecordButton record{display, *toolbox};
    if (display.screenshot().crop(*toolbox).colourCount() == 1)
        GTEST_SKIP() << "the toolbox shows nothing on this desktop";
    ASSERT_FALSE(RecordButton::lit(record.picture())) << "no track at start";

    // Closed as its close button does, through the window manager.
    ASSERT_TRUE(display.close(*list, StartLimit));
    // Typed to whatever holds the keyboard now.
    ASSERT_TRUE(display.pressKeys({"F1"}));
    Screenshot button;
    waitUntil([&] { return RecordButton::lit(button = record.picture()); }, StartLimit);
    keepScreenshot(display.screenshot(), "ChartScreenTest-record-after-target-list");
    EXPECT_TRUE(RecordButton::lit(button)) << "F1 was lost";
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

// A menu opened and left with Escape keeps the menu bar in keyboard navigation:
// F5 typed then still stores an event mark at the own ship.
TEST(ChartScreenTest, FFiveStoresAnEventMarkAfterAMenuWasOpenedAndLeftWithEscape) {
    constexpr double Latitude = 55.5, Longitude = 11.25;
    // The ship south-west of the chart's centre, clear of the windows that open there.
    prepareEventMarks(Latitude, Longitude, Latitude - 0.01, Longitude - 0.03);
    ChartOnScreen screen;
    ASSERT_TRUE(screen.ready()) << screen.plotter.output();
    XDisplay& display = screen.display;
    Plotter& plotter = screen.plotter;
    const ChartView& chart = *screen.view;
    ASSERT_TRUE(sailTo(plotter, Latitude - 0.01, Longitude - 0.03)) << plotter.output();
    const auto magenta = [](std::uint32_t c) { return c == MarkMagenta; };
    ASSERT_EQ(pixelsShown(display.screenshot(), chart, magenta), 0u);
    // However long the menu takes on a busy machine, F5 comes with a current fix.
    std::optional<SteadyFix> receiver(std::in_place, ggaSentence(Latitude - 0.01, Longitude - 0.03));

    // The first menu of the menu bar, opened with a click and left with Escape.
    const std::vector<XWindow> before = display.windows();
    ASSERT_TRUE(display.click(screen.frame->x + 12, screen.frame->y + 8));
    std::string menu;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const XWindow& w : display.windows())
                if (std::none_of(before.begin(), before.end(), [&](const XWindow& b) { return b.id == w.id; }))
                    menu = w.id;
            return !menu.empty();
        },
        StartLimit))
        << "no menu opened";
    keepScreenshot(display.screenshot(), "ChartScreenTest-menu-open");
    ASSERT_TRUE(display.pressKeys({"Escape"}));
    // Keys typed while the menu still holds the keyboard are the menu's.
    const auto menuShown = [&] {
        const std::vector<XWindow> windows = display.windows();
        return std::any_of(windows.begin(), windows.end(), [&](const XWindow& w) { return w.id == menu; });
    };
    ASSERT_TRUE(waitUntil([&] { return !menuShown(); }, StartLimit)) << "the menu stayed open";
    // The keys go back to the chart once the manager has given its window the focus again.
    ASSERT_TRUE(waitUntil([&] { return display.activeWindow() == screen.frame->id; }, StartLimit))
        << "the keys did not go back to the chart: active " << display.activeWindow() << ", "
        << describe(display.windows());
    ASSERT_TRUE(display.pressKeys({"F5"}));
    // Stored where the ship is, before it sails on: the keys and the next fix
    // reach the program by different roads, and a mark put after the fix lies
    // under the ship's symbol.
    std::string plotFolder;
    ASSERT_TRUE(getFastPlotPath(plotFolder));
    const std::filesystem::path points = std::filesystem::path(plotFolder) / "Watch" / "points.dat";
    std::error_code error;
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::file_size(points, error) > 12 && !error; }, StartLimit))
        << "F5 was lost: no event mark stored in " << points << "\n" << plotter.output();
    receiver.reset();
    // The own ship sails on, so that its symbol leaves the mark free.
    ASSERT_TRUE(sailTo(plotter, Latitude - 0.01, Longitude - 0.02)) << plotter.output();
    Screenshot shot;
    waitUntil([&] { return pixelsShown(shot = display.screenshot(), chart, magenta) > 20; }, StartLimit);
    keepScreenshot(shot, "ChartScreenTest-eventmark-after-menu");
    EXPECT_GT(pixelsShown(shot, chart, magenta), 20u) << "F5 was lost: no event mark\n" << plotter.output();
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

// The route sailed is drawn whole, with no user map shown: the legs beyond the
// next waypoint, the waypoint numbers, the course and distance of the legs, the
// arrival circles of the waypoints ahead and the cross-track limits.
TEST(ChartScreenTest, TheRouteSailedShowsItsLegsBeyondTheNextWaypoint) {
    constexpr double Latitude = 55.5, Longitude = 11.25;
    prepareRouteChart(Latitude, Longitude);
    prepareFedGps(Latitude, Longitude);
    // The ship at the chart's centre, nearest the second waypoint: it is the next one.
    const std::vector<Point> offsets = {{-300, 60}, {250, 60}, {480, -150}, {650, -330}};
    std::vector<GeoPos> waypoints;
    for (const Point& o : offsets) waypoints.push_back(positionAt(Latitude, Longitude, o.x, o.y));
    prepareRoute(waypoints, true);
    ChartOnScreen screen;
    ASSERT_TRUE(screen.ready()) << screen.plotter.output();
    XDisplay& display = screen.display;
    Plotter& plotter = screen.plotter;
    const ChartView& chart = *screen.view;
    ASSERT_TRUE(sailTo(plotter, Latitude, Longitude)) << plotter.output();
    const std::optional<Point> centre = chartCentre(*screen.view);
    ASSERT_TRUE(centre) << "no chart below the menu bar";
    std::vector<Point> at;
    for (const Point& o : offsets) at.push_back(Point{centre->x + o.x, centre->y + o.y});
    const auto between = [&](int from, double t) {
        return Point{static_cast<int>(std::lround(at[from].x + t * (at[from + 1].x - at[from].x))),
                     static_cast<int>(std::lround(at[from].y + t * (at[from + 1].y - at[from].y)))};
    };

    const auto routeBlue = [](std::uint32_t c) { return blue(c) > 200 && red(c) < 40 && green(c) < 40; };
    const auto labelRed = [](std::uint32_t c) { return red(c) > 180 && green(c) < 90 && blue(c) < 90; };
    const auto circleBlue = [](std::uint32_t c) {
        return blue(c) > 200 && std::abs(red(c) - 70) < 30 && std::abs(green(c) - 70) < 30;
    };
    const auto starboardGreen = [](std::uint32_t c) { return green(c) > 160 && red(c) > 60 && red(c) < 130 && blue(c) < 50; };
    // The arrival radius of 0.5 miles in pixels.
    const double circle = 0.5 * 1851.852 * PixelsPerMetre / RouteScale;

    // The legs beyond the next waypoint, sampled along their middle.
    const auto legsDrawn = [&](const Screenshot& shot) {
        for (const int leg : {1, 2})
            for (const double t : {0.3, 0.5, 0.7})
                if (pixelsNear(shot, chart, between(leg, t), 4, routeBlue) == 0) return false;
        return true;
    };
    const auto numbered = [&](const Screenshot& shot, int k) { return pixelsNear(shot, chart, at[k], 20, labelRed); };
    const auto legLabel = [&](const Screenshot& shot) {
        return pixelsNear(shot, chart, between(2, 0.5), 50, labelRed);
    };
    const auto circled = [&](const Screenshot& shot, int k) {
        return pixelsNear(shot, chart, at[k], circle + 4, circleBlue, circle - 4);
    };
    Screenshot shot;
    waitUntil(
        [&] {
            shot = display.screenshot();
            return legsDrawn(shot) && numbered(shot, 3) > 5 && legLabel(shot) > 15 && circled(shot, 3) > 15 &&
                   pixelsShown(shot, chart, starboardGreen) > 100;
        },
        StartLimit);
    keepScreenshot(shot, "ChartScreenTest-route-sailed");
    EXPECT_TRUE(legsDrawn(shot)) << "no legs beyond the next waypoint";
    for (const int k : {2, 3}) EXPECT_GT(numbered(shot, k), 5) << "no number at waypoint " << k + 1;
    EXPECT_GT(legLabel(shot), 15) << "no course and distance on the last leg";
    for (const int k : {2, 3}) EXPECT_GT(circled(shot, k), 15) << "no arrival circle at waypoint " << k + 1;
    EXPECT_EQ(circled(shot, 0), 0) << "the waypoint behind has no arrival circle";
    EXPECT_GT(pixelsShown(shot, chart, starboardGreen), 100u) << "no cross-track limits";
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

namespace {

constexpr char MovingObjectKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Static Moving Object Settings";
constexpr char OwnShipKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Static Moving Object Settings\\Own Ship Settings";

// An RMC fix at 55 30 N 11 15 E with the speed and course fields as given.
std::string rmcAtTheCentre(const std::string& speed, const std::string& course) {
    return zelvo::test::nmeaSentence("GPRMC,120000.00,A,5530.000,N,01115.000,E," + speed + "," + course + ",230394,,");
}

// The own ship symbol's pen, opaque green: its red fill is the vector's colour.
bool ownShipPen(std::uint32_t c) { return green(c) > 200 && red(c) < 90 && blue(c) < 90; }

// Where the symbol at the point points, in degrees true on a chart with north up:
// its outline reaches farthest from the position at the bow, 21 pixels ahead
// (15 pixels astern at the quarters).
std::optional<double> symbolDirection(const Screenshot& shot, const ChartView& view, const Point& p) {
    std::optional<Point> bow;
    double farthest = 0.0;
    for (int y = p.y - 30; y <= p.y + 30; ++y)
        for (int x = p.x - 30; x <= p.x + 30; ++x) {
            const double d = distanceOf(p, x, y);
            if (d > 30 || !view.shows(x, y) || !ownShipPen(shot.pixel(x, y)) || d <= farthest) continue;
            farthest = d;
            bow = Point{x, y};
        }
    if (!bow || farthest < 10) return std::nullopt;
    const double degrees = std::atan2(bow->x - p.x, p.y - bow->y) * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

bool pointsTo(const std::optional<double>& direction, double degrees) {
    return direction && std::fabs(std::remainder(*direction - degrees, 360.0)) < 10.0;
}

std::string directionText(const std::optional<double>& direction) {
    return direction ? std::to_string(*direction) : std::string("no symbol");
}

} // namespace

// A GPS-only boat: the gyro keeps 300 from the last run but gives nothing. RMC
// brings 135 at 6 kn: the symbol points 135 with the vector along it from the
// first fix on. Then RMC leaves the course out: the vector goes, and the symbol
// keeps pointing 135, second after second.
TEST(ChartScreenTest, TheOwnShipKeepsPointingWhereItWentWhenTheGpsDropsTheCourse) {
    constexpr double Latitude = 55.5, Longitude = 11.25;
    prepareRouteChart(Latitude, Longitude);
    prepareFedGps(Latitude, Longitude);
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "pos type", 3)); // RMC
    ASSERT_TRUE(writeRegistryDouble(GyroKey, "heading", 300.0));
    ASSERT_TRUE(writeRegistryDword(OwnShipKey, "alpha percent", 100));
    // Steady, not blinking: every screenshot shows it.
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "own ship blink status", false));
    ASSERT_TRUE(writeRegistryBool(MovingObjectKey, "show headingline", false));
    ASSERT_TRUE(writeRegistryBool(MovingObjectKey, "show past history OS", false));
    ChartOnScreen screen;
    ASSERT_TRUE(screen.ready()) << screen.plotter.output();
    XDisplay& display = screen.display;
    Plotter& plotter = screen.plotter;
    const ChartView& chart = *screen.view;
    // The vector: 6 minutes at 6 kn, 222 pixels along 135 from the ship, red.
    const auto vectorRed = [](std::uint32_t c) { return red(c) > 200 && green(c) < 60 && blue(c) < 60; };
    const auto vectorDrawn = [&](const Screenshot& shot, const Point& ship) {
        for (const double d : {60.0, 120.0, 180.0}) {
            const Point at{ship.x + static_cast<int>(std::lround(d * std::sin(135.0 * std::numbers::pi / 180.0))),
                           ship.y + static_cast<int>(std::lround(d * std::cos(45.0 * std::numbers::pi / 180.0)))};
            if (pixelsNear(shot, chart, at, 3, vectorRed) == 0) return false;
        }
        return true;
    };
    // The ship stands at the chart's centre; the screenshot tells where that is.
    Screenshot shot;
    std::optional<Point> ship;
    const auto look = [&] {
        screen.lookAgain();
        shot = display.screenshot();
        ship = chartCentre(*screen.view);
        return ship.has_value();
    };
    const auto pointing = [&] { return ship ? symbolDirection(shot, chart, *ship) : std::nullopt; };

    const bool vectorCame = waitUntil(
        [&] {
            feedPlotter(rmcAtTheCentre("6.0", "135.0"));
            return (look() && vectorDrawn(shot, *ship)) || !plotter.isRunning();
        },
        StartLimit);
    keepScreenshot(shot, "ChartScreenTest-own-ship-course-135");
    ASSERT_TRUE(vectorCame && plotter.isRunning())
        << "no vector along 135 from " << (ship ? std::to_string(ship->x) + "," + std::to_string(ship->y) : "nowhere")
        << "\n" << plotter.output();
    EXPECT_TRUE(pointsTo(pointing(), 135.0)) << "with the first course the symbol points " << directionText(pointing());

    const bool vectorWent = waitUntil(
        [&] {
            feedPlotter(rmcAtTheCentre("6.0", ""));
            return (look() && !vectorDrawn(shot, *ship)) || !plotter.isRunning();
        },
        StartLimit);
    keepScreenshot(shot, "ChartScreenTest-own-ship-course-dropped");
    ASSERT_TRUE(vectorWent && plotter.isRunning()) << "the vector stayed without a course\n" << plotter.output();
    EXPECT_TRUE(pointsTo(pointing(), 135.0)) << "the course dropped, the symbol points " << directionText(pointing());
    // For longer than a fresh course counts as fresh.
    const auto until = std::chrono::steady_clock::now() + 25s;
    while (std::chrono::steady_clock::now() < until) {
        feedPlotter(rmcAtTheCentre("6.0", ""));
        ASSERT_TRUE(look()) << "no chart below the menu bar";
        ASSERT_TRUE(pointsTo(pointing(), 135.0)) << "without a course the symbol points " << directionText(pointing());
        EXPECT_FALSE(vectorDrawn(shot, *ship)) << "a course that is gone steers a vector";
    }
    keepScreenshot(shot, "ChartScreenTest-own-ship-course-dropped-later");
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}


namespace {

// The Route menu's item that opens the route list.
constexpr int ActiveRouteItem = 1;
// The route list's size in dialog units, its first row, its Activate and Close buttons.
constexpr DialogUnits RoutesSize{246, 156};
constexpr Point FirstRoute{105, 24}, ActivateButton{32, 14}, CloseButton{214, 142};
// The own ship's symbol lies within this many pixels of its position.
constexpr int OwnShipReach = 40;


// Points every 10 pixels from a to b, both included.
std::vector<Point> pointsFrom(const Point& a, const Point& b) {
    const int steps = std::max(1, static_cast<int>(distanceOf(a, b.x, b.y) / 10.0));
    std::vector<Point> points;
    for (int i = 0; i <= steps; ++i)
        points.push_back(Point{a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
    return points;
}

} // namespace

// Route > Active route..., the route chosen and activated as the navigator does
// it, with the ship in the bottom left corner of the chart heading for the top
// right one, where the route ends: the route panel that opens then covers
// neither the own ship, nor the water ahead of it (its six-minute vector), nor
// the legs still to sail, which the screen still shows.
TEST(ChartScreenTest, TheRoutePanelOpenedOnActivateLeavesTheShipTheWayAheadAndTheRouteFree) {
    constexpr double Latitude = 55.5, Longitude = 11.25;
    prepareRouteChart(Latitude, Longitude);
    prepareFedGps(Latitude, Longitude);
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "pos type", 3));
    // Offsets from the chart's centre: the ship, and the route from behind it to
    // the top right corner. At 10 knots the vector (six minutes) reaches a mile,
    // 370 pixels, on 045.
    const Point ship{-700, 330};
    const double course = 45.0, speed = 10.0;
    const Point vectorEnd{ship.x + 262, ship.y - 262};
    const std::vector<Point> offsets = {{-820, 420}, {-450, 200}, {200, -100}, {780, -380}};
    std::vector<GeoPos> waypoints;
    for (const Point& o : offsets) waypoints.push_back(positionAt(Latitude, Longitude, o.x, o.y));
    prepareRoute(waypoints, false);
    // Where a sentence can put it: on a thousandth of a minute.
    const auto onSentence = [](double degrees) { return std::round(degrees * 60000.0) / 60000.0; };
    const GeoPos exact = positionAt(Latitude, Longitude, ship.x, ship.y);
    const GeoPos shipAt(onSentence(exact.getLat()), onSentence(exact.getLon()));
    const std::string fix = rmcSentence(shipAt.getLat(), shipAt.getLon(), course, speed);

    ChartOnScreen screen;
    ASSERT_TRUE(screen.ready()) << screen.plotter.output();
    XDisplay& display = screen.display;
    Plotter& plotter = screen.plotter;
    const ChartView& chart = *screen.view;
    ASSERT_TRUE(sailTo(plotter, shipAt.getLat(), shipAt.getLon(), fix)) << plotter.output();
    std::optional<SteadyFix> receiver(std::in_place, fix);
    const std::optional<Point> centre = chartCentre(*screen.view);
    ASSERT_TRUE(centre) << "no chart below the menu bar";
    const auto onScreen = [&](const Point& o) { return Point{centre->x + o.x, centre->y + o.y}; };

    ASSERT_TRUE(openMenu(display, *screen.frame, menuBarPlace("Route"))) << plotter.output();
    ASSERT_TRUE(runMenuItem(display, ActiveRouteItem));
    const std::optional<XWindow> list = settledWindow(display, "Routes");
    if (!list) keepScreenshot(display.screenshot(), "ChartScreenTest-no-route-list");
    ASSERT_TRUE(list) << plotter.output();
    const auto part = [&](const Point& at, int reach) {
        return display.screenshot().crop(list->x + at.x * list->width / RoutesSize.width - reach,
                                         list->y + at.y * list->height / RoutesSize.height - reach, 2 * reach,
                                         2 * reach);
    };
    // The route chosen: Activate comes alive. Activated: the list marks it.
    const Screenshot idleButton = part(ActivateButton, 12);
    ASSERT_TRUE(clickInDialog(display, *list, RoutesSize, FirstRoute.x, FirstRoute.y));
    ASSERT_TRUE(waitUntil([&] { return part(ActivateButton, 12).differingPixels(idleButton) > 10; }, StartLimit))
        << "no route to choose";
    const Screenshot chosen = part(FirstRoute, 60);
    ASSERT_TRUE(clickInDialog(display, *list, RoutesSize, ActivateButton.x, ActivateButton.y));
    ASSERT_TRUE(waitUntil([&] { return part(FirstRoute, 60).differingPixels(chosen) > 10; }, StartLimit))
        << "the route was not activated";
    keepScreenshot(display.screenshot(), "ChartScreenTest-route-activated");
    ASSERT_TRUE(clickInDialog(display, *list, RoutesSize, CloseButton.x, CloseButton.y));
    const std::optional<XWindow> panel = settledWindow(display, "Route information");
    ASSERT_TRUE(panel) << plotter.output();
    const auto routeBlue = [](std::uint32_t c) { return blue(c) > 200 && red(c) < 40 && green(c) < 40; };
    // The legs still to sail, from the ship to the next waypoint and on.
    std::vector<Point> legs = pointsFrom(onScreen(ship), onScreen(offsets[1]));
    for (std::size_t k = 2; k < offsets.size(); ++k)
        for (const Point& p : pointsFrom(onScreen(offsets[k - 1]), onScreen(offsets[k]))) legs.push_back(p);
    // Drawn where no panel of the start lies, sampled away from the waypoints' marks.
    std::vector<Point> drawn;
    for (std::size_t k = 2; k < offsets.size(); ++k)
        for (const double t : {0.3, 0.5, 0.7}) {
            const Point a = onScreen(offsets[k - 1]), b = onScreen(offsets[k]);
            const Point p{static_cast<int>(std::lround(a.x + t * (b.x - a.x))), static_cast<int>(std::lround(a.y + t * (b.y - a.y)))};
            if (chart.shows(p.x, p.y)) drawn.push_back(p);
        }
    Screenshot shot;
    waitUntil(
        [&] {
            shot = display.screenshot();
            return std::all_of(drawn.begin(), drawn.end(),
                               [&](const Point& p) { return pixelsNear(shot, chart, p, 4, routeBlue) > 0; });
        },
        StartLimit);
    keepScreenshot(shot, "ChartScreenTest-route-panel");
    const Area covered = areaOf(*panel);
    const Point at = onScreen(ship);
    for (int y = at.y - OwnShipReach; y <= at.y + OwnShipReach; y += 4)
        for (int x = at.x - OwnShipReach; x <= at.x + OwnShipReach; x += 4)
            ASSERT_FALSE(covered.contains(x, y)) << describe(*panel) << " over the own ship at " << at.x << "," << at.y;
    for (const Point& p : pointsFrom(at, onScreen(vectorEnd)))
        ASSERT_FALSE(covered.contains(p.x, p.y)) << describe(*panel) << " over the water ahead at " << p.x << "," << p.y;
    for (const Point& p : legs)
        ASSERT_FALSE(covered.contains(p.x, p.y)) << describe(*panel) << " over the route at " << p.x << "," << p.y;
    ASSERT_GE(drawn.size(), 3u) << "the start's panels hide the route";
    for (const Point& p : drawn) EXPECT_GT(pixelsNear(shot, chart, p, 4, routeBlue), 0) << "the leg at " << p.x << "," << p.y;
    receiver.reset();
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

namespace {

// Every fix of the own ship a point of its track, drawn magenta, three pixels
// wide, opaque, in a new map that is the active one and no other map shown:
// what shows of the track is drawn by its recorder alone. trackFile: where the
// track goes once it is started.
void prepareMagentaOwnShipTrack(std::filesystem::path& trackFile) {
    ASSERT_TRUE(writeRegistryDword(UserPlotKey, "alpha percent", 0));
    TrackLineSettings track;
    track.setSeconds(0);
    track.setFathoms(0);
    track.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Medium, ColorRGBA(255, 0, 255)));
    track.save(OwnShipTrackerRegistryKey);
    FastPlotDB::initialize();
    const std::string map = FastPlotDB::createNewMap("Watch", 0);
    ASSERT_FALSE(map.empty());
    ASSERT_TRUE(FastPlotDB::setActiveMap(map));
    ASSERT_TRUE(FastPlotDB::setShowMaps({}));
    trackFile = FastPlotDB::getVesselTrackFilePath(map);
    FastPlotDB::release();
}

// The route chart round the place, the primary GPS fed, lying where it says it
// lay at the last exit, and the own ship's track in magenta, every fix a point.
void prepareOwnShipTrackChart(double latitude, double longitude, double gpsLatitude, double gpsLongitude,
                              std::filesystem::path& trackFile) {
    prepareRouteChart(latitude, longitude);
    prepareFedGps(gpsLatitude, gpsLongitude);
    prepareMagentaOwnShipTrack(trackFile);
}

// A pixel of that track, its edges' blend with the chart included.
bool isTrackMagenta(std::uint32_t c) {
    return red(c) > 90 && blue(c) > 90 && green(c) < 60 && std::abs(red(c) - blue(c)) < 40;
}

// F1 in the chart starts the own ship's track: its file is made with the
// first fix after it, or with a fix still current. fix: a fix given over and
// over until then (none: the GPS gives them itself).
void startTrackWithFOne(ChartOnScreen& screen, const std::filesystem::path& trackFile, const std::string& fix = {}) {
    ASSERT_TRUE(screen.display.typeKeys(*screen.frame, {"F1"}));
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!fix.empty()) feedPlotter(fix);
            return std::filesystem::exists(trackFile) || !screen.plotter.isRunning();
        },
        StartLimit))
        << "F1 started no track";
}

} // namespace

// The own ship's track is drawn along the way it sailed, up to the ship, and
// drawn again where the chart shows it after a zoom, also as it grows on. The
// map of the track is not shown: what shows of the track is drawn by its
// recorder alone.
TEST(ChartScreenTest, TheOwnShipsTrackFollowsItsWayAndTheChartsZoom) {
    constexpr double Latitude = 55.5, Longitude = 11.25;
    std::filesystem::path trackFile;
    ASSERT_NO_FATAL_FAILURE(prepareOwnShipTrackChart(Latitude, Longitude, Latitude, Longitude, trackFile));

    ChartOnScreen screen;
    ASSERT_TRUE(screen.ready()) << screen.plotter.output();
    XDisplay& display = screen.display;
    Plotter& plotter = screen.plotter;
    const ChartView& chart = *screen.view;
    ASSERT_TRUE(sailTo(plotter, Latitude, Longitude)) << plotter.output();
    const std::optional<Point> centre = chartCentre(*screen.view);
    ASSERT_TRUE(centre) << "no chart below the menu bar";
    const auto magenta = isTrackMagenta;
    const Screenshot before = display.screenshot();
    if (pixelsShown(before, chart, magenta) != 0) keepScreenshot(before, "ChartScreenTest-magenta-before-track");
    ASSERT_EQ(pixelsShown(before, chart, magenta), 0u) << "magenta before any track";

    ASSERT_NO_FATAL_FAILURE(startTrackWithFOne(screen, trackFile, ggaSentence(Latitude, Longitude)));
    // East, south, east again; in pixels from the chart's centre at 1 : 20000.
    const std::vector<Point> way = {{0, 0}, {150, 0}, {300, 0}, {300, 150}, {450, 150}};
    // A fix gives thousandths of a minute.
    const auto sailToPixel = [&](const Point& at) {
        const GeoPos p = positionAt(Latitude, Longitude, at.x, at.y);
        return sailTo(plotter, std::round(p.getLat() * 60000.0) / 60000.0, std::round(p.getLon() * 60000.0) / 60000.0);
    };
    for (std::size_t k = 1; k < way.size(); ++k) ASSERT_TRUE(sailToPixel(way[k])) << plotter.output();
    // The middle of each leg, in the chart's pixels at a zoom of the centre.
    const auto legMiddle = [&](std::size_t leg, double zoom) {
        return Point{centre->x + static_cast<int>(std::lround((way[leg].x + way[leg + 1].x) / 2.0 / zoom)),
                     centre->y + static_cast<int>(std::lround((way[leg].y + way[leg + 1].y) / 2.0 / zoom))};
    };
    const auto legsDrawn = [&](const Screenshot& shot, std::size_t legs, double zoom) {
        for (std::size_t leg = 0; leg < legs; ++leg)
            if (pixelsNear(shot, chart, legMiddle(leg, zoom), 3, magenta) == 0) return false;
        return true;
    };
    Screenshot shot;
    waitUntil([&] { return legsDrawn(shot = display.screenshot(), 4, 1.0); }, StartLimit);
    keepScreenshot(shot, "ChartScreenTest-own-track");
    EXPECT_TRUE(legsDrawn(shot, 4, 1.0)) << "the track does not follow the way sailed";

    // Zoomed out by half (keypad minus, round the chart's centre): the track
    // shrinks towards the centre and is no longer where it was.
    ASSERT_TRUE(display.typeKeys(*screen.frame, {"KP_Subtract"}));
    waitUntil([&] { return legsDrawn(shot = display.screenshot(), 4, 1.5); }, StartLimit);
    keepScreenshot(shot, "ChartScreenTest-own-track-zoomed-out");
    EXPECT_TRUE(legsDrawn(shot, 4, 1.5)) << "the track is not drawn where the zoomed chart shows its way";
    EXPECT_EQ(pixelsNear(shot, chart, legMiddle(3, 1.0), 3, magenta), 0) << "the last leg still at its old place";

    // Sailed on south: the new leg joins the track at the new scale.
    ASSERT_TRUE(sailToPixel(Point{450, 300})) << plotter.output();
    const Point newLeg{centre->x + 300, centre->y + 150};
    waitUntil([&] { return pixelsNear(shot = display.screenshot(), chart, newLeg, 3, magenta) > 0; }, StartLimit);
    keepScreenshot(shot, "ChartScreenTest-own-track-sailed-on");
    EXPECT_GT(pixelsNear(shot, chart, newLeg, 3, magenta), 0) << "the leg sailed after the zoom is not drawn";
    EXPECT_TRUE(legsDrawn(shot, 4, 1.5));
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

// F1 typed before the GPS has given any fix switches the recording on, but the
// place the GPS starts from (where it lay at the last exit, far from here) is
// no point of the track: the track begins with the first fix.
TEST(ChartScreenTest, TheOwnTrackSwitchedOnBeforeAnyFixBeginsAtTheFirstFix) {
    constexpr double Latitude = 55.5, Longitude = 11.25;
    std::filesystem::path trackFile;
    ASSERT_NO_FATAL_FAILURE(prepareOwnShipTrackChart(Latitude, Longitude, 50.0, 2.0, trackFile));

    ChartOnScreen screen;
    ASSERT_TRUE(screen.ready()) << screen.plotter.output();
    XDisplay& display = screen.display;
    Plotter& plotter = screen.plotter;
    const std::optional<XWindow> toolbox = display.findWindow("Draw");
    ASSERT_TRUE(toolbox) << plotter.output();
    const RecordButton record{display, *toolbox};
    if (display.screenshot().crop(*toolbox).colourCount() == 1)
        GTEST_SKIP() << "the toolbox shows nothing on this desktop";
    ASSERT_TRUE(display.typeKeys(*screen.frame, {"F1"}));
    Screenshot button;
    waitUntil([&] { return RecordButton::lit(button = record.picture()); }, StartLimit);
    keepScreenshot(display.screenshot(), "ChartScreenTest-recording-before-the-fix");
    ASSERT_TRUE(RecordButton::lit(button)) << "F1 did not switch the recording on";
    ASSERT_TRUE(programSecondsPass(display, 2, StartLimit));
    EXPECT_FALSE(std::filesystem::exists(trackFile)) << "a track before any fix";

    const std::vector<GeoPos> way = {GeoPos(Latitude, Longitude), GeoPos(Latitude + 0.001, Longitude),
                                     GeoPos(Latitude + 0.002, Longitude)};
    for (const GeoPos& p : way) ASSERT_TRUE(sailTo(plotter, p.getLat(), p.getLon())) << plotter.output();
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(trackFile); }, StartLimit));
    ASSERT_EQ(plotter.end(EndLimit), 0) << plotter.output();

    // Read back as the next start finds it: each point one of the fixes, the
    // first the first fix.
    FastPlotDB::initialize();
    std::vector<GeoPos> stored;
    for (const std::int32_t id : FastPlotDB::getFastLines("Watch")) {
        const std::unique_ptr<FastLine> line = FastPlotDB::getFastLine("Watch", id);
        ASSERT_TRUE(line);
        for (int i = 0; i < line->getNumberOfPoints(); ++i) stored.push_back(line->getPointPos(i));
    }
    FastPlotDB::release();
    ASSERT_FALSE(stored.empty());
    EXPECT_NEAR(stored.front().getLat(), Latitude, 1e-6);
    EXPECT_NEAR(stored.front().getLon(), Longitude, 1e-6);
    for (const GeoPos& p : stored) {
        const bool fed = std::any_of(way.begin(), way.end(), [&](const GeoPos& f) {
            return std::abs(f.getLat() - p.getLat()) < 1e-6 && std::abs(f.getLon() - p.getLon()) < 1e-6;
        });
        EXPECT_TRUE(fed) << "a point at " << p.getLat() << " " << p.getLon() << " where no fix put the ship";
    }
}

namespace {

// The own ship's GPS on a TCP server of 127.0.0.1: the first fix until told to
// sail, then each fix of the way once at a fast instrument's pace, then the
// last one again and again.
class StationGps {
public:
    explicit StationGps(std::vector<std::string> fixes) : m_fixes(std::move(fixes)) {
        m_listener = zelvo::test::loopbackSocket(m_port);
        if (m_listener >= 0 && ::listen(m_listener, 4) == 0) m_thread = std::thread([this] { serve(); });
    }
    ~StationGps() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listener >= 0) ::close(m_listener);
    }
    StationGps(const StationGps&) = delete;
    StationGps& operator=(const StationGps&) = delete;

    bool ok() const { return m_thread.joinable(); }
    int port() const { return m_port; }
    void sail() { m_sail = true; }

private:
    void serve() {
        int client = -1;
        std::size_t next = 0;
        while (!m_stop) {
            if (client < 0) {
                pollfd wait{m_listener, POLLIN, 0};
                if (::poll(&wait, 1, 100) > 0) client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                continue;
            }
            const bool underWay = m_sail && next < m_fixes.size();
            const std::string& fix = underWay ? m_fixes[next] : m_sail ? m_fixes.back() : m_fixes.front();
            if (::send(client, fix.data(), fix.size(), MSG_NOSIGNAL) < 0) {
                ::close(client);
                client = -1;
                continue;
            }
            if (underWay) ++next;
            // An instrument's pace, not a wait for a result.
            std::this_thread::sleep_for(underWay ? 4ms : 100ms);
        }
        if (client >= 0) ::close(client);
    }

    std::vector<std::string> m_fixes;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_sail{false};
    std::thread m_thread;
};

// Where the chart shows the position: pixels from the chart's centre (x east,
// y south) on the Mercator chart of that centre at 1 : RouteScale / zoom.
struct Offset {
    double x = 0.0, y = 0.0;
};

Offset pixelsFromCentre(double latitude, double longitude, double centreLatitude, double centreLongitude, double zoom) {
    constexpr double R = 6378388.0;
    const double toRadians = std::numbers::pi / 180.0;
    const double metresPerPixel = RouteScale / zoom / (PixelsPerMetre * std::cos(centreLatitude * toRadians));
    const auto mercator = [&](double lat) { return R * std::log(std::tan(std::numbers::pi / 4.0 + lat * toRadians / 2.0)); };
    return {R * (longitude - centreLongitude) * toRadians / metresPerPixel,
            (mercator(centreLatitude) - mercator(latitude)) / metresPerPixel};
}

double distanceToSegment(double px, double py, const Offset& a, const Offset& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0.0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// How the screen's track pixels stand to the line through the fixes drawn on
// the screen: pixels of the track's colour farther from it than the pen's edge
// allows, and places along it with none of the colour where the pen lies.
struct TrackOnScreen {
    std::size_t strayPixels = 0;
    std::size_t gaps = 0;
    std::size_t places = 0;
    bool exact() const { return places > 0 && strayPixels == 0 && gaps == 0; }
};

// line: the fixes on the screen. Near `spared` (the own ship's symbol) nothing is judged.
TrackOnScreen judgeTrack(const Screenshot& shot, const ChartView& view, const std::vector<Offset>& line,
                         const Offset& spared, const std::function<bool(std::uint32_t)>& colour) {
    // The pen is three pixels wide: its middle lies within 1.5 px of the line,
    // its smoothed edge one pixel farther and a line between two pixels half a
    // pixel more. Where the line turns sharply the pen's corner stands out a
    // little beyond that.
    constexpr double Edge = 3.0, Corner = 3.5, Pen = 1.5, Spared = 40.0;
    const auto judged = [&](double x, double y) {
        return view.shows(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))) &&
               std::hypot(x - spared.x, y - spared.y) > Spared;
    };
    std::vector<bool> nearLine(shot.pixels.size(), false);
    for (std::size_t k = 1; k < line.size(); ++k) {
        const Offset& a = line[k - 1];
        const Offset& b = line[k];
        const int left = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - Edge)));
        const int right = std::min(shot.width - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + Edge)));
        const int top = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - Edge)));
        const int bottom = std::min(shot.height - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + Edge)));
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (distanceToSegment(x, y, a, b) <= Edge) nearLine[static_cast<std::size_t>(y) * shot.width + x] = true;
    }
    for (const Offset& fix : line)
        for (int y = static_cast<int>(std::floor(fix.y - Corner)); y <= static_cast<int>(std::ceil(fix.y + Corner)); ++y)
            for (int x = static_cast<int>(std::floor(fix.x - Corner)); x <= static_cast<int>(std::ceil(fix.x + Corner)); ++x)
                if (x >= 0 && y >= 0 && x < shot.width && y < shot.height && std::hypot(x - fix.x, y - fix.y) <= Corner)
                    nearLine[static_cast<std::size_t>(y) * shot.width + x] = true;
    TrackOnScreen result;
    for (int y = view.chart.top; y < view.chart.bottom; ++y)
        for (int x = view.chart.left; x < view.chart.right; ++x)
            result.strayPixels += judged(x, y) && colour(shot.pixel(x, y)) &&
                                  !nearLine[static_cast<std::size_t>(y) * shot.width + x];
    for (std::size_t k = 1; k < line.size(); ++k) {
        const Offset& a = line[k - 1];
        const Offset& b = line[k];
        const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y))));
        for (int i = 0; i <= steps; ++i) {
            const double x = a.x + (b.x - a.x) * i / steps, y = a.y + (b.y - a.y) * i / steps;
            if (!judged(x, y)) continue;
            ++result.places;
            bool inked = false;
            for (int py = static_cast<int>(std::floor(y - Pen)); !inked && py <= static_cast<int>(std::ceil(y + Pen)); ++py)
                for (int px = static_cast<int>(std::floor(x - Pen)); !inked && px <= static_cast<int>(std::ceil(x + Pen)); ++px)
                    inked = px >= 0 && py >= 0 && px < shot.width && py < shot.height &&
                            std::hypot(px - x, py - y) <= Pen && colour(shot.pixel(px, py));
            result.gaps += !inked;
        }
    }
    return result;
}

// Where a pan of at most `drag` has moved the fixes on the screen: of the
// shifts between none and the drag, `margin` pixels either side, the one that
// puts most of the shown fixes on the track's colour and fewest off it.
Offset shiftOnScreen(const Screenshot& shot, const ChartView& view, const std::vector<Offset>& line, const Point& drag,
                     int margin, const std::function<bool(std::uint32_t)>& colour) {
    Offset best;
    long bestScore = 0;
    bool found = false;
    for (int dy = std::min(0, drag.y) - margin; dy <= std::max(0, drag.y) + margin; ++dy)
        for (int dx = std::min(0, drag.x) - margin; dx <= std::max(0, drag.x) + margin; ++dx) {
            long score = 0;
            for (const Offset& fix : line) {
                const int x = static_cast<int>(std::lround(fix.x)) + dx, y = static_cast<int>(std::lround(fix.y)) + dy;
                if (view.shows(x, y)) score += colour(shot.pixel(x, y)) ? 1 : -1;
            }
            if (!found || score > bestScore) {
                best = {static_cast<double>(dx), static_cast<double>(dy)};
                bestScore = score;
                found = true;
            }
        }
    return best;
}

} // namespace

// A ship on station for a long watch: many fixes back and forth in lanes, each
// lane a saw of small teeth, so that a track drawn from fewer points than were
// recorded cuts the teeth. After a zoom and a pan the chart draws the track
// where every fix puts it, within the pen's edge: no track pixel off the line,
// no place of the line without the track.
TEST(ChartScreenTest, AShipOnStationsLongTrackIsDrawnWhereTheFixesPutItAfterAZoomAndAPan) {
    constexpr double Latitude = 55.5, Longitude = 11.25;
    // Twenty lanes 20 px apart, 600 px long, with a tooth of 5 px every 8 px:
    // 1,540 fixes, each whole thousandths of a minute. The ship then stands
    // off the lanes' ends, so that its heading line, drawn north over the
    // chart, crosses none of the track.
    std::vector<GeoPos> fixes;
    const auto fixAt = [&](int dx, int dy) {
        const GeoPos p = positionAt(Latitude, Longitude, dx, dy);
        fixes.emplace_back(std::round(p.getLat() * 60000.0) / 60000.0, std::round(p.getLon() * 60000.0) / 60000.0);
    };
    for (int lane = 0; lane < 20; ++lane)
        for (int step = 0; step <= 76; ++step) {
            const int along = lane % 2 == 0 ? step : 76 - step;
            fixAt(-300 + 8 * along, -200 + 20 * lane + (step % 2 == 0 ? -5 : 5));
        }
    fixAt(-340, 175);
    std::vector<std::string> sentences;
    for (const GeoPos& p : fixes) sentences.push_back(ggaSentence(p.getLat(), p.getLon()));
    StationGps gps(sentences);
    ASSERT_TRUE(gps.ok());

    prepareRouteChart(Latitude, Longitude);
    ComPortSettings port;
    port.setPortNo(1);
    port.setCheckSumEvaluation(true);
    port.setSocketConnection(true);
    port.setSocketAddress("127.0.0.1");
    port.setSocketPort(gps.port());
    ASSERT_TRUE(port.writeToRegistry(comPortRegistryKey(1)));
    ASSERT_TRUE(writeRegistryString(ComPortsRegistryKey, "Open Comm Ports", "1"));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "com port no", 1));
    ASSERT_TRUE(writeRegistryInt(PrimaryGpsKey, "pos type", 2));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lat", Latitude));
    ASSERT_TRUE(writeRegistryDouble(PrimaryGpsKey, "lon", Longitude));
    std::filesystem::path trackFile;
    ASSERT_NO_FATAL_FAILURE(prepareMagentaOwnShipTrack(trackFile));

    ChartOnScreen screen;
    ASSERT_TRUE(screen.ready()) << screen.plotter.output();
    XDisplay& display = screen.display;
    Plotter& plotter = screen.plotter;
    const ChartView& chart = *screen.view;
    const auto at = [&](const GeoPos& p) {
        return waitUntil(
            [&] {
                return zelvo::test::gpsSaved(p.getLat(), p.getLon()) || !plotter.isRunning();
            },
            StartLimit) &&
               plotter.isRunning();
    };
    ASSERT_TRUE(at(fixes.front())) << plotter.output();
    const std::optional<Point> centre = chartCentre(*screen.view);
    ASSERT_TRUE(centre) << "no chart below the menu bar";
    const auto magenta = isTrackMagenta;
    ASSERT_NO_FATAL_FAILURE(startTrackWithFOne(screen, trackFile));
    gps.sail();
    ASSERT_TRUE(at(fixes.back())) << plotter.output();
    // The toolbox can be placed after the chart first stood still.
    screen.lookAgain();

    // The fixes where the chart shows them at the zoom, its centre moved by the pan.
    const auto onScreen = [&](double zoom, const Offset& pan) {
        std::vector<Offset> line;
        for (const GeoPos& p : fixes) {
            const Offset o = pixelsFromCentre(p.getLat(), p.getLon(), Latitude, Longitude, zoom);
            line.push_back({centre->x + pan.x + o.x, centre->y + pan.y + o.y});
        }
        return line;
    };
    Screenshot shot;
    // Judged on the screenshot taken last, the fixes where the chart can put
    // them as it rounds its centre to the pixel (within a pixel of the pan).
    const auto judgeShot = [&](double zoom, const Offset& pan) {
        TrackOnScreen best;
        for (double dy = -1.0; dy <= 1.0; dy += 0.5)
            for (double dx = -1.0; dx <= 1.0; dx += 0.5) {
                const std::vector<Offset> line = onScreen(zoom, {pan.x + dx, pan.y + dy});
                const TrackOnScreen t = judgeTrack(shot, chart, line, line.back(), magenta);
                if (best.places == 0 || t.strayPixels + t.gaps < best.strayPixels + best.gaps) best = t;
                if (best.exact()) return best;
            }
        return best;
    };
    const auto judge = [&](double zoom, const Offset& pan) {
        shot = display.screenshot();
        return judgeShot(zoom, pan);
    };
    const auto report = [](const TrackOnScreen& t) {
        return std::to_string(t.strayPixels) + " track pixels off the line, " + std::to_string(t.gaps) + " of " +
               std::to_string(t.places) + " places of the line without the track";
    };

    // Each look ends once the track is right; a wrong track ends the test well
    // within its time.
    constexpr auto LookLimit = 45s;
    TrackOnScreen seen;
    waitUntil([&] { return (seen = judge(1.0, {})).exact(); }, LookLimit);
    keepScreenshot(shot, "ChartScreenTest-station-track");
    EXPECT_TRUE(seen.exact()) << "as recorded: " << report(seen);

    // Zoomed in by half again round the centre (keypad plus).
    constexpr double Zoom = 1.5;
    ASSERT_TRUE(display.typeKeys(*screen.frame, {"KP_Add"}));
    waitUntil([&] { return (seen = judge(Zoom, {})).exact(); }, LookLimit);
    keepScreenshot(shot, "ChartScreenTest-station-track-zoomed-in");
    EXPECT_TRUE(seen.exact()) << "after the zoom: " << report(seen);

    // Dragged with the pointer from a part of the chart the track leaves free.
    // How far the chart follows the pointer is its own affair: the track is
    // judged where the pan has put the fixes, found from the screen.
    const Point from{centre->x - 600, centre->y};
    const Point drag{120, -40};
    ASSERT_TRUE(display.drag(from.x, from.y, from.x + drag.x, from.y + drag.y));
    ASSERT_TRUE(screen.ready());
    const std::vector<Offset> zoomed = onScreen(Zoom, {});
    Offset pan;
    waitUntil(
        [&] {
            shot = display.screenshot();
            pan = shiftOnScreen(shot, chart, zoomed, drag, 40, magenta);
            if (pan.x == 0.0 && pan.y == 0.0) return false;
            return (seen = judgeShot(Zoom, pan)).exact();
        },
        LookLimit);
    keepScreenshot(shot, "ChartScreenTest-station-track-panned");
    EXPECT_FALSE(pan.x == 0.0 && pan.y == 0.0) << "the drag did not move the chart";
    EXPECT_TRUE(seen.exact()) << "after the pan by (" << pan.x << ", " << pan.y << "): " << report(seen);
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

namespace {

// A mark the test draws itself onto the frame's window, as any X client may:
// it shows until the program paints that part of its window again.
struct ForeignMark {
    static constexpr std::uint32_t Colour = 0x12AB34;
    Area area;

    bool draw(const XDisplay& display, const XWindow& frame) const {
        int screenNumber = 0;
        const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
            xcb_connect(display.name().c_str(), &screenNumber), xcb_disconnect);
        if (xcb_connection_has_error(connection.get())) return false;
        xcb_connection_t* c = connection.get();
        const auto window = static_cast<xcb_window_t>(std::stoul(frame.id));
        const xcb_gcontext_t gc = xcb_generate_id(c);
        const std::uint32_t foreground = Colour;
        xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND, &foreground);
        const xcb_rectangle_t box{static_cast<std::int16_t>(area.left - frame.x),
                                  static_cast<std::int16_t>(area.top - frame.y),
                                  static_cast<std::uint16_t>(area.right - area.left),
                                  static_cast<std::uint16_t>(area.bottom - area.top)};
        xcb_poly_fill_rectangle(c, window, gc, 1, &box);
        xcb_free_gc(c, gc);
        // A round trip: the server has drawn it when the answer comes.
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return true;
    }
    // How many of its pixels the screen still shows.
    int shown(const Screenshot& shot) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += shot.pixel(x, y) == Colour;
        return n;
    }
    int size() const { return (area.right - area.left) * (area.bottom - area.top); }
};

// Pixels of the chart (what the panels leave of it, outside the area) that
// differ between the two pictures.
int chartDifference(const Screenshot& a, const Screenshot& b, const ChartView& view, const Area& left) {
    int n = 0;
    for (int y = view.chart.top; y < view.chart.bottom; ++y)
        for (int x = view.chart.left; x < view.chart.right; ++x)
            n += view.shows(x, y) && !left.contains(x, y) && a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

// The own ship and a radar target move: the chart paints again where they
// were and where they are, and nothing else: a mark another program drew onto
// the chart's window far from them stays. What the screen then shows of the
// chart is what a repaint of the whole chart shows.
TEST(ChartScreenTest, OnlyWhatMovedIsPaintedAgainAndItShowsWhatAWholeRepaintShows) {
    constexpr double Latitude = 55.5, Longitude = 11.25;
    prepareRouteChart(Latitude, Longitude);
    prepareFedGps(Latitude, Longitude);
    // Steady, not blinking: both pictures show them alike.
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "own ship blink status", false));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "arpa targets blink status", false));
    ASSERT_TRUE(writeRegistryInt(ArpaKey, "com port no", ComPortSettings::SimulatedPortNo));
    ChartOnScreen screen;
    ASSERT_TRUE(screen.ready()) << screen.plotter.output();
    XDisplay& display = screen.display;
    Plotter& plotter = screen.plotter;
    const ChartView& chart = *screen.view;
    const Point centre = chartCentre(chart);
    // The target 1 nm east of the own ship, standing still as the ship does.
    const std::string target = nmeaSentence("RATTM,01,1.00,090.0,T,0.0,0.0,T,,,N,TUG,T,,120000.00,A");
    const auto fixAt = [&](int dy) {
        const GeoPos p = positionAt(Latitude, Longitude, 0, dy);
        return ggaSentence(p.getLat(), p.getLon()) + target;
    };
    const auto changedNear = [&](const Screenshot& a, const Screenshot& b, const Point& p, int reach) {
        for (int y = p.y - reach; y <= p.y + reach; ++y)
            for (int x = p.x - reach; x <= p.x + reach; ++x)
                if (chart.shows(x, y) && a.pixel(x, y) != b.pixel(x, y)) return true;
        return false;
    };

    // The ship at the centre, the target drawn east of it.
    Screenshot before;
    std::optional<Point> targetAt;
    const bool bothShown = waitUntil(
        [&] {
            feedPlotter(fixAt(0));
            before = display.screenshot();
            const std::uint32_t background = backgroundOf(before, chart);
            targetAt.reset();
            for (int x = centre.x + 100; x < chart.chart.right && !targetAt; ++x)
                for (int y = centre.y - 20; y <= centre.y + 20 && !targetAt; ++y)
                    if (chart.shows(x, y) && before.pixel(x, y) != background) targetAt = Point{x, y};
            return (targetAt && before.pixel(centre.x, centre.y) != background) || !plotter.isRunning();
        },
        StartLimit);
    keepScreenshot(before, "ChartScreenTest-repaint-before");
    ASSERT_TRUE(bothShown && targetAt && plotter.isRunning()) << plotter.output();

    // The mark, in the chart's lower left, far from ship, target and the
    // cursor lines at the chart's corner.
    ForeignMark mark;
    for (int x = centre.x - 300; x > chart.chart.left + 40 && mark.size() == 0; x -= 40) {
        const Area candidate{x, centre.y + 120, x + 24, centre.y + 136};
        if (chart.shows(candidate.left, candidate.top) && chart.shows(candidate.right - 1, candidate.bottom - 1))
            mark.area = candidate;
    }
    ASSERT_GT(mark.size(), 0) << "no free part of the chart for the mark";
    ASSERT_TRUE(mark.draw(display, *screen.frame));
    ASSERT_EQ(mark.shown(display.screenshot()), mark.size()) << "the X server did not draw the mark";

    // 40 pixels north: ship and target move on the screen.
    Screenshot after;
    const bool moved = waitUntil(
        [&] {
            feedPlotter(fixAt(-40));
            after = display.screenshot();
            return (changedNear(before, after, centre, 6) && changedNear(before, after, *targetAt, 6)) ||
                   !plotter.isRunning();
        },
        StartLimit);
    keepScreenshot(after, "ChartScreenTest-repaint-moved");
    ASSERT_TRUE(moved && plotter.isRunning()) << "ship and target did not move on the screen\n" << plotter.output();
    EXPECT_EQ(mark.shown(after), mark.size()) << "the chart was painted again where nothing moved";

    // The pointer moves by a pixel and back: the chart is composed whole. The
    // mark goes, and the cursor lines are where they were.
    const int cursorRow = chart.chart.bottom - 2;
    ASSERT_TRUE(display.movePointer(chart.chart.left + 2, cursorRow - 1));
    ASSERT_TRUE(waitUntil([&] { return !rowInked(display.screenshot(), chart, cursorRow); }, StartLimit));
    ASSERT_TRUE(display.movePointer(chart.chart.left + 1, cursorRow));
    Screenshot whole;
    const bool repainted = waitUntil(
        [&] {
            feedPlotter(fixAt(-40));
            whole = display.screenshot();
            return (mark.shown(whole) == 0 && rowInked(whole, chart, cursorRow)) || !plotter.isRunning();
        },
        StartLimit);
    keepScreenshot(whole, "ChartScreenTest-repaint-whole");
    ASSERT_TRUE(repainted && plotter.isRunning()) << plotter.output();
    EXPECT_EQ(chartDifference(after, whole, chart, mark.area), 0)
        << "what was painted again of the chart differs from the whole chart painted anew";
    EXPECT_EQ(plotter.end(EndLimit), 0) << plotter.output();
}

} // namespace chartscreentest
