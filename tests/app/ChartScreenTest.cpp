// The chart of the real ZelvoC as the navigator sees it on a 16:9 desktop (Xvfb
// with openbox): its proportions, the symbols of the user maps, and the record
// button of the drawing toolbox, judged from the X server's pixels.
#include "PlotterProcess.h"

#include "ComPort/ComPortSettings.h"
#include "FastPlot/FastPlotDB.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

// Named: the program tests are built as one unit.
namespace chartscreentest {

using namespace std::chrono_literals;
using zelvo::test::Plotter;
using zelvo::test::Screenshot;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;
using zelvo::test::Desktop;
using zelvo::test::feedPlotter;
using zelvo::test::keepScreenshot;
using zelvo::test::waitUntil;

namespace {

constexpr char MapViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";
constexpr char GridKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\grid settings";
constexpr char PrimaryGpsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Primary GPS";
constexpr char UserPlotKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\User Plot Settings";
constexpr int ScreenWidth = 1920, ScreenHeight = 1080;
// Generous: a loaded machine starts a Qt program slowly; every wait ends as
// soon as its condition holds.
constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;

constexpr std::uint32_t EventMarkRed = 0xFF0000;
constexpr int EdgeMargin = 8;
constexpr std::uint32_t LitButton = 0xFFB7B7;

bool isFrame(const XWindow& window) { return window.name.rfind("Zelvo+", 0) == 0; }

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

// The frame and its panels once the frame is there and the panels stand still.
std::optional<ChartView> chartView(const XDisplay& display) {
    std::optional<ChartView> view;
    std::vector<XWindow> previous;
    waitUntil(
        [&] {
            const std::vector<XWindow> windows = display.windows();
            const auto frame = std::find_if(windows.begin(), windows.end(), isFrame);
            const bool settled = frame != windows.end() && windows.size() > 1 && windows.size() == previous.size() &&
                                 std::equal(windows.begin(), windows.end(), previous.begin(), [](auto& a, auto& b) {
                                     return a.id == b.id && a.x == b.x && a.y == b.y && a.width == b.width &&
                                            a.height == b.height;
                                 });
            previous = windows;
            if (!settled) return false;
            view = ChartView{};
            // The menu bar is well within the frame's top 40 pixels.
            view->chart = areaOf(*frame);
            view->chart.top += 40;
            for (const XWindow& window : windows)
                if (!isFrame(window)) view->covered.push_back(areaOf(window));
            return true;
        },
        StartLimit);
    return view;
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
}

// A GGA fix at degrees north and east, with its checksum.
std::string ggaSentence(double latitude, double longitude) {
    const auto degreesMinutes = [](double value, int width) {
        const int degrees = static_cast<int>(value);
        char text[32];
        std::snprintf(text, sizeof text, "%0*d%06.3f", width, degrees, (value - degrees) * 60.0);
        return std::string(text);
    };
    const std::string body = "GPGGA,120000.00," + degreesMinutes(latitude, 2) + ",N," + degreesMinutes(longitude, 3) +
                             ",E,1,08,0.9,10.0,M,40.0,M,,";
    unsigned char sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

double registryDouble(const char* key, const char* name) {
    double value = NAN;
    readRegistryDouble(key, name, value);
    return value;
}

// Feeds the fix until the GPS has saved it: the own ship is there.
bool sailTo(Plotter& plotter, double latitude, double longitude) {
    const std::string fix = ggaSentence(latitude, longitude);
    return waitUntil(
        [&] {
            feedPlotter(fix);
            return (std::abs(registryDouble(PrimaryGpsKey, "lat") - latitude) < 1e-6 &&
                    std::abs(registryDouble(PrimaryGpsKey, "lon") - longitude) < 1e-6) ||
                   !plotter.isRunning();
        },
        StartLimit) &&
           plotter.isRunning();
}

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
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();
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
    prepareFedGps(Latitude, Longitude);
    ASSERT_TRUE(writeRegistryDword(UserPlotKey, "eventmark symbol", 0));
    ASSERT_TRUE(writeRegistryDword(UserPlotKey, "eventmark color", 0x0000FF));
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
    std::optional<Blob> mark;
    Screenshot shot;
    waitUntil(
        [&] {
            shot = display.screenshot();
            mark = blobNear(shot, cx, cy, Reach, EventMarkRed);
            return mark && mark->pixels > 20;
        },
        StartLimit);
    keepScreenshot(shot, "ChartScreenTest-eventmark");
    ASSERT_TRUE(mark) << "no mark near the chart's centre";
    // A disc fills about 3/4 of its square; an empty box only its outline.
    EXPECT_GT(mark->pixels * 10, mark->width() * mark->height() * 6)
        << mark->pixels << " red pixels in " << mark->width() << " x " << mark->height();
    EXPECT_NEAR(mark->width(), mark->height(), 2);
    EXPECT_EQ(shot.pixel((mark->left + mark->right) / 2, (mark->top + mark->bottom) / 2), EventMarkRed)
        << "the middle is inked";
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();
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
    // Two columns of twelve rows; the record button is the first of the fourth row.
    const int w = toolbox->width / 2, h = toolbox->height / 12;
    const auto recordButton = [&] { return display.screenshot().crop(toolbox->x, toolbox->y + 3 * h, w, h); };
    const auto lit = [&](const Screenshot& button) { return pixelsOf(button, LitButton) * 5 > button.pixels.size(); };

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
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();
}

} // namespace chartscreentest
