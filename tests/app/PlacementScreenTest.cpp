// Where the real ZelvoC puts the windows it places itself while a long search
// route is the active route, judged from the X server's geometry and pixels:
// the route information panel that opens with the route never hides the target
// list, neither at the start nor when the main window leaves maximised and
// comes back; and a window that opens by itself while the pattern fills the
// chart keeps off the own ship, the leg it sails and the next leg.
#include "MenuDriving.h"
#include "PlotterProcess.h"
#include "ProgramStoreKeys.h"
#include "SerialLineInstruments.h"

#include "ComPort/PtyPair.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Named: the program tests are built as one unit.
namespace placementscreentest {

using namespace zelvo::test::storekeys;
using namespace std::chrono_literals;
using zelvo::test::Desktop;
using zelvo::test::degreesMinutes;
using zelvo::test::describe;
using zelvo::test::desktopName;
using zelvo::test::frameOf;
using zelvo::test::isFrame;
using zelvo::test::isInstalled;
using zelvo::test::keepScreenshot;
using zelvo::test::named;
using zelvo::test::nmeaSentence;
using zelvo::test::Plotter;
using zelvo::test::settledWindows;
using zelvo::test::Screenshot;
using zelvo::test::waitUntil;
using zelvo::test::XDisplay;
using zelvo::test::XWindow;

namespace {

constexpr auto StartLimit = 60s;
constexpr auto EndLimit = 30s;
constexpr int ScreenWidth = 1920, ScreenHeight = 1080;
constexpr int PortNo = 3;
constexpr char TargetList[] = "ARPA / AIS";
constexpr char RoutePanel[] = "Route information";
constexpr char Alarm[] = "ALARM";
constexpr char CpaTcpaDialog[] = "CPA/TCPA limits";
// The Targets menu's CPA/TCPA item's place among the items the menu lets be chosen.
constexpr int CpaTcpaItem = 4;
constexpr char RouteManagerKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager";
constexpr char RouteDetailsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Route Manager\\Route Details";
constexpr char GridKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\grid settings";
// The search's datum, and its expanding square: 100 loops at 0.1 nm track spacing.
constexpr double Latitude = 55.5, Longitude = 11.25;
constexpr int Loops = 100;
constexpr double SpacingNm = 0.1;
// The chart's screen is stored as 4 pixels a millimetre, so that a position's
// pixel follows from the scale.
constexpr double PixelsPerMetre = 4000.0;
// The own ship's symbol and its heading line's start lie within this many
// pixels of its position.
constexpr int OwnShipSymbol = 40;
// A leg's line and the mark of its waypoint lie within this many pixels of
// the line between the waypoints.
constexpr int LegReach = 6;

struct Point {
    double x = 0.0, y = 0.0;
};

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom excluded
};

Box boxOf(const XWindow& w) { return {w.x, w.y, w.right(), w.bottom()}; }

long long overlapArea(const Box& a, const Box& b) {
    const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

// The turning points of an expanding square from the datum, the first leg
// north: legs of s, s, 2s, 2s, ... each turning right, `loops` times round.
std::vector<GeoPos> expandingSquare() {
    std::vector<GeoPos> points{GeoPos(Latitude, Longitude)};
    double north = 0.0, east = 0.0;
    const double directions[4][2] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};
    const double cosine = std::cos(Latitude * std::numbers::pi / 180.0);
    for (int leg = 0; leg < 4 * Loops; ++leg) {
        const double length = SpacingNm * (leg / 2 + 1);
        north += directions[leg % 4][0] * length;
        east += directions[leg % 4][1] * length;
        points.emplace_back(Latitude + north / 60.0, Longitude + east / (60.0 * cosine));
    }
    return points;
}

// A position as a sentence carries it: on a thousandth of a minute.
double onSentence(double degrees) { return std::round(degrees * 60000.0) / 60000.0; }


// The own ship at the position heading `course` at 10 knots.
std::string ownShipSentences(const GeoPos& at, int course) {
    char motion[32];
    std::snprintf(motion, sizeof motion, "10.0,%d.0", course);
    char heading[32];
    std::snprintf(heading, sizeof heading, "HEHDT,%d.0,T", course);
    return nmeaSentence("GPRMC,120000.00,A," + degreesMinutes(at.getLat(), 2) + ",N," +
                        degreesMinutes(at.getLon(), 3) + ",E," + motion + ",141226,,") +
           nmeaSentence(heading);
}

// A radar target 2 nm off the bow, 10 degrees to port, coming the other way at
// 10 knots: it passes within the alarm's distance (1 nm) within its time (12
// minutes).
std::string collisionTarget(int course) {
    char body[96];
    std::snprintf(body, sizeof body, "RATTM,01,2.00,%.1f,T,10.0,%.1f,T,,,N,FERRY,T,,120000.00,A",
                  std::fmod(course + 350.0, 360.0), std::fmod(course + 180.0, 360.0));
    return nmeaSentence(body);
}

// The own ship's GPS, gyro and, once a target has come up, the radar, on their
// serial line twice a second while it lives.
class Instruments {
public:
    Instruments(porttest::PtyPair& line, const GeoPos& at, int course)
        : m_thread([this, &line, at, course] {
              const std::string ship = ownShipSentences(at, course), target = collisionTarget(course);
              while (!m_stop) {
                  const std::string picture = m_target ? ship + target : ship;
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

    void targetComesUp() { m_target = true; }

private:
    std::atomic<bool> m_target{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The chart at the scale round the centre, on a screen of known pixel size,
// without grid lines and staying where it is; the instruments on the line;
// the pattern the active route, drawn blue. sailing: the waypoint the ship
// sails to (none: the program chooses). The screen's size in pixels: 4 a millimetre.
void prepare(const porttest::PtyPair& line, double scale, const GeoPos& centre, std::optional<int> sailingTo,
             bool alarms, int screenWidth = ScreenWidth, int screenHeight = ScreenHeight) {
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "SkipAnoyingQuestion", 1));
    ASSERT_TRUE(writeRegistryInt(MapViewKey, "MapViewType", 1));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lat", centre.getLat()));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map centre lon", centre.getLon()));
    ASSERT_TRUE(writeRegistryDouble(MapViewKey, "map scale", scale));
    ASSERT_TRUE(writeRegistryBool(MapViewKey, "auto home", false));
    ASSERT_TRUE(writeRegistryBool(GridKey, "show lines", false));
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "screen width", screenWidth / 4));
    ASSERT_TRUE(writeRegistryInt(ProductRegistryKey, "screen height", screenHeight / 4));
    ASSERT_TRUE(zelvo::test::writeInstrumentsOnSerialLine(PortNo, line.slaveName, true));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "Ignore Alarms", !alarms));
    ASSERT_TRUE(writeRegistryBool(KernalSettingsKey, "own ship blink status", false));

    FastPlotDB::initialize();
    FastLine route;
    route.setLineType(LINE_TYPE_ROUTE);
    route.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Medium, ColorRGBA(0, 0, 255)));
    const std::vector<GeoPos> square = expandingSquare();
    for (const GeoPos& point : square) route.appendPoint(point);
    const bool added = FastPlotDB::addFastLine(FastPlotDB::routeMapName, route);
    FastPlotDB::release();
    ASSERT_TRUE(added);
    ASSERT_TRUE(writeRegistryDword(RouteDetailsKey, "active route", static_cast<DWORD>(route.getId())));
    if (sailingTo) {
        // The waypoint counts as reached 0.05 nm off, not half a mile: the
        // ship in the middle of an inner loop's leg still sails to its end.
        ASSERT_TRUE(writeRegistryDouble(RouteManagerKey, "wp alarm dist", 0.05));
        const int next = *sailingTo;
        ASSERT_TRUE(writeRegistryBool(RouteDetailsKey, "data valid", true));
        ASSERT_TRUE(writeRegistryInt(RouteDetailsKey, "next wp", next));
        ASSERT_TRUE(writeRegistryInt(RouteDetailsKey, "prev wp", next - 1));
        ASSERT_TRUE(writeRegistryInt(RouteDetailsKey, "next next wp", next + 1));
        ASSERT_TRUE(writeRegistryDouble(RouteDetailsKey, "next wp lat", square[static_cast<std::size_t>(next)].getLat()));
        ASSERT_TRUE(writeRegistryDouble(RouteDetailsKey, "next wp lon", square[static_cast<std::size_t>(next)].getLon()));
    }
}

void endPlotter(Plotter& plotter) {
    plotter.signal(SIGTERM);
    EXPECT_EQ(plotter.waitForExit(EndLimit), 0) << plotter.output();
}

// --- the chart's pixels ---------------------------------------------------------------------

// The Mercator chart of that centre and scale as the screen shows it: the
// pixel offset of a position from the chart's centre (x east, y south).
struct Projection {
    GeoPos centre;
    double scale;

    Point offsetOf(const GeoPos& p) const {
        constexpr double R = 6378388.0;
        const double toRadians = std::numbers::pi / 180.0;
        const double metresPerPixel = scale / (PixelsPerMetre * std::cos(centre.getLat() * toRadians));
        const auto northing = [&](double latitude) {
            return R * std::log(std::tan(std::numbers::pi / 4.0 + latitude * toRadians / 2.0));
        };
        return {R * (p.getLon() - centre.getLon()) * toRadians / metresPerPixel,
                -(northing(p.getLat()) - northing(centre.getLat())) / metresPerPixel};
    }
};

// Where the chart's centre lies on the screen: the middle of the chart window,
// which fills the main window below its menu bar, as high as the desktop's font
// makes the bar (the chart's first rows are no guide: the route's lines and
// labels may cross them anywhere); bar: the height once read.
std::optional<Point> chartCentre(const Screenshot& shot, const XWindow& frame, const std::vector<XWindow>& windows,
                                 std::optional<int>& bar) {
    // The bar keeps its height: read where most of it shows.
    if (!bar) bar = zelvo::test::menuBarHeight(shot, frame, windows);
    if (!bar) return std::nullopt;
    const int top = frame.y + *bar;
    return Point{frame.x + frame.width / 2.0, top + (frame.bottom() - top) / 2.0};
}

bool isRouteBlue(std::uint32_t c) {
    return (c & 0xFF) > 200 && (c >> 16 & 0xFF) < 40 && (c >> 8 & 0xFF) < 40;
}

// Whether the screen shows the route's blue within the reach of the point.
bool blueNear(const Screenshot& shot, const Point& p, int reach) {
    for (int y = static_cast<int>(p.y) - reach; y <= static_cast<int>(p.y) + reach; ++y)
        for (int x = static_cast<int>(p.x) - reach; x <= static_cast<int>(p.x) + reach; ++x)
            if (x >= 0 && y >= 0 && x < shot.width && y < shot.height && isRouteBlue(shot.pixel(x, y))) return true;
    return false;
}

bool inside(const Box& box, const Point& p) { return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom; }

// Whether the line from a to b passes within `reach` pixels of the box: a point
// of the line, taken every pixel, lies in the box grown by reach.
bool crosses(const Box& box, const Point& a, const Point& b, int reach) {
    const Box grown{box.left - reach, box.top - reach, box.right + reach, box.bottom + reach};
    const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y))));
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        if (inside(grown, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)})) return true;
    }
    return false;
}

// Where the own ship, the waypoint it sails to and the one after lie on the screen.
struct WatchedWater {
    Point ship, next, afterNext;
};

// The window's frame lies off the own ship's symbol, the leg it sails and the next leg.
void expectOffTheWatchedWater(const XWindow& outer, const WatchedWater& water) {
    const Box box = boxOf(outer);
    const Point& ship = water.ship;
    const Box symbol{static_cast<int>(ship.x) - OwnShipSymbol, static_cast<int>(ship.y) - OwnShipSymbol,
                     static_cast<int>(ship.x) + OwnShipSymbol, static_cast<int>(ship.y) + OwnShipSymbol};
    EXPECT_EQ(overlapArea(box, symbol), 0) << describe(outer) << " over the own ship at " << ship.x << "," << ship.y;
    EXPECT_FALSE(crosses(box, ship, water.next, LegReach))
        << describe(outer) << " over the leg sailed, " << ship.x << "," << ship.y << " to " << water.next.x << ","
        << water.next.y;
    EXPECT_FALSE(crosses(box, water.next, water.afterNext, LegReach))
        << describe(outer) << " over the next leg, " << water.next.x << "," << water.next.y << " to "
        << water.afterNext.x << "," << water.afterNext.y;
}

// The ship in the middle of a leg of the pattern, the chart at the scale centred on it.
struct Sailing {
    GeoPos ship;
    double scale;
    int leg;
};

// Where the ship and the legs it watches lie on the screen now, the chart
// centred on the ship in the main window below its menu bar: the legs beyond
// are drawn blue where the projection puts them, wherever no window lies
// over them (the screenshot kept by that name). None, with the failure, when
// they are not.
std::optional<WatchedWater> watchedWaterDrawn(const XDisplay& display, const std::vector<XWindow>& windows,
                                              const Sailing& sailing, std::optional<int>& menuBar,
                                              const std::string& shotName, std::string& failure) {
    const std::vector<GeoPos> square = expandingSquare();
    const std::optional<XWindow> frame = frameOf(windows);
    // The menu bar is read beside the other windows, their frames and, under
    // a compositing manager (kwin), the shadows round them; such a manager
    // may paint the screen well after the windows stand still.
    constexpr int Shadow = 48;
    std::vector<XWindow> covering;
    for (const XWindow& window : windows) {
        XWindow outer = isFrame(window) ? window : display.framed(window);
        if (!isFrame(window)) {
            outer.x -= Shadow;
            outer.y -= Shadow;
            outer.width += 2 * Shadow;
            outer.height += 2 * Shadow;
        }
        covering.push_back(outer);
    }
    Screenshot first;
    std::optional<Point> centre;
    waitUntil(
        [&] {
            first = display.screenshot();
            centre = frame ? chartCentre(first, *frame, covering, menuBar) : std::nullopt;
            return centre.has_value();
        },
        StartLimit);
    if (!centre) {
        keepScreenshot(first, shotName);
        failure = "no chart below the menu bar: " + describe(windows);
        return std::nullopt;
    }
    const Projection projection{sailing.ship, sailing.scale};
    const auto onScreen = [&](int waypoint) {
        const Point o = projection.offsetOf(square[static_cast<std::size_t>(waypoint)]);
        return Point{centre->x + o.x, centre->y + o.y};
    };
    const Point ship{centre->x, centre->y};
    const WatchedWater water{ship, onScreen(sailing.leg + 1), onScreen(sailing.leg + 2)};
    const auto shownOnChart = [&](const Point& p) {
        return p.x > frame->x + 10 && p.x < frame->right() - 10 && p.y > frame->y + 60 && p.y < frame->bottom() - 10 &&
               std::none_of(windows.begin(), windows.end(), [&](const XWindow& w) {
                   return !isFrame(w) && inside(boxOf(display.framed(w)), p);
               });
    };
    std::vector<Point> samples;
    for (int k = sailing.leg + 1; k < sailing.leg + 5; ++k)
        for (const double t : {0.3, 0.5, 0.7}) {
            const Point a = onScreen(k), b = onScreen(k + 1);
            const Point p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            if (shownOnChart(p)) samples.push_back(p);
        }
    if (samples.size() < 4) {
        failure = "the legs ahead are not on the chart: " + describe(windows);
        return std::nullopt;
    }
    Screenshot shot;
    const bool drawn = waitUntil(
        [&] {
            shot = display.screenshot();
            return std::all_of(samples.begin(), samples.end(), [&](const Point& p) { return blueNear(shot, p, 4); });
        },
        StartLimit);
    keepScreenshot(shot, shotName);
    if (drawn) return water;
    failure = "no leg drawn at";
    for (const Point& p : samples)
        if (!blueNear(shot, p, 4)) failure += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    return std::nullopt;
}

} // namespace

// --- the target list and the route information panel ------------------------------------------

// Each case runs under each desktop's window manager.
class TargetListAndRoutePanelScreenTest : public testing::TestWithParam<Desktop> {
protected:
    void SetUp() override {
        if (!isInstalled(GetParam())) GTEST_SKIP() << desktopName(GetParam()) << " is not installed";
    }
};

// The target list open at the start, the pattern the active route at
// 1:200,000, the whole of it on the chart: the route information panel opens
// by itself after the list, and both are placed anew when the main window
// leaves maximised and when it comes back. At each step the panel's frame lies
// off the list's: on a 3840x2160 screen the chart has room for both clear of
// the own ship and the water ahead even out of maximised (on 1920x1080 it has
// not, and the ship's water comes first).
TEST_P(TargetListAndRoutePanelScreenTest, ThePanelNeverHidesTheTargetList) {
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    ASSERT_NO_FATAL_FAILURE(
        prepare(line, 200000.0, GeoPos(Latitude, Longitude), std::nullopt, false, 2 * ScreenWidth, 2 * ScreenHeight));
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", true));
    Instruments instruments(line, GeoPos(Latitude, Longitude), 0);
    XDisplay display(2 * ScreenWidth, 2 * ScreenHeight, GetParam());
    Plotter plotter(&display);
    const std::string name = "Placement-" + desktopName(GetParam());

    const auto expectListInSight = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const std::vector<XWindow> windows = settledWindows(display, {TargetList, RoutePanel, "Draw"});
        keepScreenshot(display.screenshot(), name + "-" + step);
        const std::optional<XWindow> list = named(windows, TargetList), panel = named(windows, RoutePanel);
        ASSERT_TRUE(list && panel && frameOf(windows)) << describe(windows) << plotter.output();
        const XWindow listOuter = display.framed(*list), panelOuter = display.framed(*panel);
        EXPECT_EQ(overlapArea(boxOf(listOuter), boxOf(panelOuter)), 0)
            << "the panel " << describe(panelOuter) << " over the list " << describe(listOuter);
    };
    ASSERT_NO_FATAL_FAILURE(expectListInSight("start"));

    for (const bool maximised : {false, true}) {
        ASSERT_TRUE(zelvo::test::maximiseMainWindow(display, maximised, StartLimit))
            << "the main window did not go " << (maximised ? "into" : "out of") << " maximised";
        ASSERT_NO_FATAL_FAILURE(expectListInSight(maximised ? "maximised-again" : "unmaximised"));
    }
    endPlotter(plotter);
}

// The ship sails a leg of the pattern at 1:20,000 with the target list and the
// route information panel open, on a 3840x2160 screen: out of maximised the
// chart still has room for both clear of the ship, the leg it sails and the
// next leg (on 1920x1080, with the larger windows some fonts make, it has not,
// and a window then covers whichever of them and the other windows it covers
// least of). Out of maximised, the windows are placed against the chart as it
// is drawn then, off the ship, the leg it sails and the next leg; a move of
// the main window takes every window along by as much; maximised again, the
// list and the panel stand where they stood, apart.
TEST_P(TargetListAndRoutePanelScreenTest, TheWindowsFollowTheChartAsItIsDrawn) {
    constexpr int Leg = 11;
    constexpr double Scale = 20000.0;
    const std::vector<GeoPos> square = expandingSquare();
    const GeoPos& from = square[Leg];
    const GeoPos& to = square[Leg + 1];
    const Sailing sailing{
        GeoPos(onSentence((from.getLat() + to.getLat()) / 2.0), onSentence((from.getLon() + to.getLon()) / 2.0)),
        Scale, Leg};
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    constexpr int Width = 2 * ScreenWidth, Height = 2 * ScreenHeight;
    ASSERT_NO_FATAL_FAILURE(prepare(line, Scale, sailing.ship, Leg + 1, false, Width, Height));
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", true));
    Instruments instruments(line, sailing.ship, 90 * (Leg % 4));
    XDisplay display(Width, Height, GetParam());
    Plotter plotter(&display);
    const std::string name = "Placement-" + desktopName(GetParam()) + "-follow";
    const std::vector<std::string> watchers = {TargetList, RoutePanel};
    // The menu bar's height, read at the start.
    std::optional<int> menuBar;

    // The windows at a step, each off the watched water, and apart when asked.
    const auto windowsAt = [&](const std::string& step, std::vector<XWindow>& windows, bool apart) {
        SCOPED_TRACE(step);
        windows = settledWindows(display, {TargetList, RoutePanel, "Draw"});
        ASSERT_TRUE(frameOf(windows) && named(windows, TargetList) && named(windows, RoutePanel))
            << describe(windows) << plotter.output();
        std::string failure;
        const std::optional<WatchedWater> water = watchedWaterDrawn(display, windows, sailing, menuBar, name + "-" + step, failure);
        ASSERT_TRUE(water) << failure;
        for (const std::string& watcher : watchers) {
            SCOPED_TRACE(watcher);
            expectOffTheWatchedWater(display.framed(*named(windows, watcher)), *water);
        }
        const XWindow list = display.framed(*named(windows, TargetList)), panel = display.framed(*named(windows, RoutePanel));
        if (apart) {
            EXPECT_EQ(overlapArea(boxOf(list), boxOf(panel)), 0)
                << "the panel " << describe(panel) << " over the list " << describe(list);
        }
    };
    const auto maximise = [&](bool maximised) {
        ASSERT_TRUE(zelvo::test::maximiseMainWindow(display, maximised, StartLimit))
            << "the main window did not go " << (maximised ? "into" : "out of") << " maximised";
    };
    // Each window but the main one, framed, by its name.
    const auto outers = [&](const std::vector<XWindow>& windows) {
        std::map<std::string, XWindow> byName;
        for (const XWindow& window : windows)
            if (!isFrame(window) && !window.name.empty()) byName.emplace(window.name, display.framed(window));
        return byName;
    };

    // Every window lies in the main window, maximised or not as asked: on a
    // busy machine the windows first look settled on their way there.
    const auto allInTheMainWindow = [&](bool maximised) {
        waitUntil(
            [&] {
                const std::vector<XWindow> now = display.windows();
                const std::optional<XWindow> frame = frameOf(now);
                if (!frame) return false;
                const std::vector<std::string> states = display.atoms(*frame, "_NET_WM_STATE");
                if ((std::find(states.begin(), states.end(), "_NET_WM_STATE_MAXIMIZED_HORZ") != states.end()) !=
                    maximised)
                    return false;
                const XWindow mainOuter = display.framed(*frame);
                const auto owned = outers(now);
                return std::all_of(owned.begin(), owned.end(), [&](const auto& window) {
                    const XWindow& w = window.second;
                    return w.x >= mainOuter.x && w.y >= mainOuter.y && w.right() <= mainOuter.right() &&
                           w.bottom() <= mainOuter.bottom();
                });
            },
            StartLimit);
    };

    std::vector<XWindow> started, restored, moved, again;
    allInTheMainWindow(true);
    ASSERT_NO_FATAL_FAILURE(windowsAt("start", started, true));
    ASSERT_NO_FATAL_FAILURE(maximise(false));
    allInTheMainWindow(false);
    ASSERT_NO_FATAL_FAILURE(windowsAt("unmaximised", restored, false));

    const XWindow main = *frameOf(restored);
    constexpr int Right = 60, Down = 40;
    ASSERT_TRUE(display.moveThroughTheManager(main, main.x + Right, main.y + Down));
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<XWindow> now = frameOf(display.windows());
            return now && (now->x != main.x || now->y != main.y);
        },
        StartLimit))
        << "the main window " << describe(main) << " did not move";
    // On a busy machine the windows go along late, after they first looked settled.
    const auto before = outers(restored);
    waitUntil(
        [&] {
            const std::vector<XWindow> now = display.windows();
            const std::optional<XWindow> frame = frameOf(now);
            if (!frame) return false;
            const auto after = outers(now);
            return std::all_of(before.begin(), before.end(), [&](const auto& was) {
                const auto is = after.find(was.first);
                return is != after.end() && is->second.x - was.second.x == frame->x - main.x &&
                       is->second.y - was.second.y == frame->y - main.y;
            });
        },
        StartLimit);
    ASSERT_NO_FATAL_FAILURE(windowsAt("moved", moved, false));
    // As far as the manager moved the main window (it may count the place
    // asked for as its frame's).
    const int right = frameOf(moved)->x - main.x, down = frameOf(moved)->y - main.y;
    EXPECT_TRUE(right > 0 && down > 0)
        << describe(*frameOf(moved)) << " from " << describe(main);
    const auto after = outers(moved);
    for (const auto& [window, outer] : before) {
        SCOPED_TRACE(window);
        const auto now = after.find(window);
        ASSERT_NE(now, after.end()) << "gone: " << describe(moved);
        EXPECT_TRUE(now->second.x == outer.x + right && now->second.y == outer.y + down)
            << describe(now->second) << ", before the main window moved by " << right << "," << down << " "
            << describe(outer);
    }

    ASSERT_NO_FATAL_FAILURE(maximise(true));
    const auto first = outers(started);
    constexpr int Few = 4;
    const auto backWhereTheyStarted = [&](const std::map<std::string, XWindow>& now) {
        return std::all_of(watchers.begin(), watchers.end(), [&](const std::string& watcher) {
            const auto is = now.find(watcher);
            const XWindow& was = first.at(watcher);
            return is != now.end() && std::abs(is->second.x - was.x) <= Few && std::abs(is->second.y - was.y) <= Few;
        });
    };
    waitUntil([&] { return backWhereTheyStarted(outers(display.windows())); }, StartLimit);
    ASSERT_NO_FATAL_FAILURE(windowsAt("maximised-again", again, true));
    const auto last = outers(again);
    for (const std::string& watcher : watchers) {
        SCOPED_TRACE(watcher);
        const XWindow& was = first.at(watcher);
        const XWindow& is = last.at(watcher);
        EXPECT_TRUE(std::abs(is.x - was.x) <= Few && std::abs(is.y - was.y) <= Few)
            << describe(is) << ", at the start " << describe(was);
    }
    endPlotter(plotter);
}

INSTANTIATE_TEST_SUITE_P(Desktops, TargetListAndRoutePanelScreenTest,
                         testing::Values(Desktop::Openbox, Desktop::Mutter, Desktop::Metacity, Desktop::Xfwm,
                                         Desktop::KWin),
                         [](const testing::TestParamInfo<Desktop>& info) { return desktopName(info.param); });

// --- a window that opens by itself over the pattern -------------------------------------------------

// The pattern fills the chart at 1:20,000; the ship sails one of its legs, its
// inner loops behind it, the chart centred on it.
class WindowOffTheNextLegsScreenTest : public testing::TestWithParam<int> {};

// A collision target comes up: the ALARM opens by itself; then the CPA/TCPA
// dialog is opened from the menu. Neither window's frame covers the own ship,
// the leg it sails (from the ship to the next waypoint) or the next leg.
TEST_P(WindowOffTheNextLegsScreenTest, AWindowThatOpensKeepsOffTheShipAndTheNextLegs) {
    const int leg = GetParam();
    constexpr double Scale = 20000.0;
    const std::vector<GeoPos> square = expandingSquare();
    const GeoPos& from = square[static_cast<std::size_t>(leg)];
    const GeoPos& to = square[static_cast<std::size_t>(leg + 1)];
    const GeoPos ship(onSentence((from.getLat() + to.getLat()) / 2.0), onSentence((from.getLon() + to.getLon()) / 2.0));
    const int course = 90 * (leg % 4);
    porttest::PtyPair line;
    ASSERT_TRUE(line.ok());
    ASSERT_NO_FATAL_FAILURE(prepare(line, Scale, ship, leg + 1, true));
    ASSERT_TRUE(writeRegistryBool(ProductRegistryKey, "ARPA Dialog open", false));
    Instruments instruments(line, ship, course);
    XDisplay display(ScreenWidth, ScreenHeight, Desktop::Openbox);
    Plotter plotter(&display);
    std::vector<XWindow> windows = settledWindows(display, {RoutePanel, "Draw"});
    const std::optional<XWindow> frame = frameOf(windows);
    ASSERT_TRUE(frame && named(windows, RoutePanel)) << describe(windows) << plotter.output();
    ASSERT_FALSE(named(windows, Alarm)) << "an alarm stands before the target came up";
    ASSERT_TRUE(display.movePointer(frame->x + 1, frame->bottom() - 2));

    std::string failure;
    std::optional<int> menuBar;
    const std::optional<WatchedWater> water = watchedWaterDrawn(
        display, windows, {ship, Scale, leg}, menuBar, "Placement-leg-" + std::to_string(leg + 1) + "-start", failure);
    ASSERT_TRUE(water) << failure;

    const auto expectOffTheShipAndTheNextLegs = [&](const std::string& window) {
        SCOPED_TRACE(window);
        const std::optional<XWindow> shown = named(display.windows(), window);
        ASSERT_TRUE(shown);
        expectOffTheWatchedWater(display.framed(*shown), *water);
    };

    instruments.targetComesUp();
    windows = settledWindows(display, {RoutePanel, "Draw", Alarm});
    keepScreenshot(display.screenshot(), "Placement-leg-" + std::to_string(leg + 1) + "-alarm");
    ASSERT_TRUE(named(windows, Alarm)) << "no alarm: " << describe(windows) << plotter.output();
    ASSERT_NO_FATAL_FAILURE(expectOffTheShipAndTheNextLegs(Alarm));

    const std::optional<XWindow> main = frameOf(windows);
    ASSERT_TRUE(main);
    ASSERT_TRUE(zelvo::test::openMenu(display, *main, zelvo::test::menuBarPlace("Targets")));
    ASSERT_TRUE(zelvo::test::runMenuItem(display, CpaTcpaItem));
    windows = settledWindows(display, {RoutePanel, "Draw", Alarm, CpaTcpaDialog});
    keepScreenshot(display.screenshot(), "Placement-leg-" + std::to_string(leg + 1) + "-cpa-tcpa");
    ASSERT_TRUE(named(windows, CpaTcpaDialog)) << describe(windows);
    ASSERT_NO_FATAL_FAILURE(expectOffTheShipAndTheNextLegs(CpaTcpaDialog));
    EXPECT_TRUE(display.close(*named(windows, CpaTcpaDialog), StartLimit));
    endPlotter(plotter);
}

// A leg of the inner loops in each direction: the water the loops sailed leave
// beside the ship is too small for the window.
INSTANTIATE_TEST_SUITE_P(InnerLoops, WindowOffTheNextLegsScreenTest, testing::Values(10, 11, 12, 13),
                         [](const testing::TestParamInfo<int>& info) { return "Leg" + std::to_string(info.param + 1); });

} // namespace placementscreentest
