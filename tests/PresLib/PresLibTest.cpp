// The view the library keeps: scale bounds, the centre gate, the settings under
// the window's key, the home area and autohome, the tidal-stream grid and the
// caches that follow the view.
#include "PresLib/PresLibTestSupport.h"
#include "Registry/Registry.h"
#include "TriangleAPI/TriangleAPI.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace preslibtest;

namespace {

// Exercises the view state that PresLib keeps, through a Mercator on a fixed screen. Changes go in
// through the setters or the registry, and the tests look for them in the getters, in the values
// stored under the window's key, and in what the recording host and window were told. Time matters
// to the centre gate and to autohome, so those tests move a clock of their own. The later tests
// ask for results derived from the view, such as the tidal grid, the view polygon and the contour
// grades, and check that they follow its changes.
double storedDouble(const char* name) {
    double value = -1.0;
    readRegistryDouble(kMapViewKey, name, value);
    return value;
}

struct ScaleCase {
    double asked;
    double kept;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.asked; }

class PresLibScale : public ::testing::TestWithParam<ScaleCase> {};

// The scale is held between 1000 and 40000000: 999.9 is kept as 1000 and 50000000 as 40000000. The
// getter, the host and the registry must all show the clamped value, not the one asked for.
TEST_P(PresLibScale, IsClampedStoredAndToldToTheKernel) {
    MercatorFixture f;
    f.library->setMapScale(GetParam().asked);
    EXPECT_EQ(f.library->getMapScale(), GetParam().kept);
    // Comparing with a list of one element also demands that building the fixture told the host
    // nothing and that the setter told it just once.
    EXPECT_EQ(f.host.scaleChanges, std::vector<double>{GetParam().kept});
    EXPECT_EQ(storedDouble("map scale"), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Table, PresLibScale,
                         ::testing::Values(ScaleCase{500.0, 1000.0}, ScaleCase{999.9, 1000.0},
                                           ScaleCase{1000.0, 1000.0}, ScaleCase{35000.0, 35000.0},
                                           ScaleCase{40000000.0, 40000000.0},
                                           ScaleCase{50000000.0, 40000000.0}));

TEST(PresLibCentreGate, CountsFromTheLastAcceptedCentreOnly) {
    zelvo::platform::ScopedClockOverride clock(0);
    MercatorFixture f;
    // Right after construction: nothing was accepted yet, so it applies.
    EXPECT_TRUE(f.library->setMapCentre(GeoPos(10.0, 20.0)));
    EXPECT_EQ(storedDouble("map centre lat"), 10.0);
    clock.advance(50);
    EXPECT_FALSE(f.library->setMapCentre(GeoPos(11.0, 21.0)));
    EXPECT_EQ(f.library->getMapCentre().getLat(), 10.0);
    EXPECT_EQ(storedDouble("map centre lat"), 10.0) << "a dropped centre writes nothing";
    clock.advance(50);
    // By now 100 ms have passed since the accepted centre but only 50 since the dropped one. A
    // dropped request must not restart the wait, or a steady stream of requests could hold the
    // view still.
    EXPECT_TRUE(f.library->setMapCentre(12.0, 22.0, true));
    EXPECT_EQ(f.library->getMapCentre().getLon(), 22.0);
    EXPECT_EQ(storedDouble("map centre lon"), 22.0);
}

TEST(PresLibCentreGate, ZoomAppliesCentreAndScaleTogether) {
    zelvo::platform::ScopedClockOverride clock(0);
    MercatorFixture f;
    ASSERT_TRUE(f.library->setMapCentre(GeoPos(10.0, 20.0)));
    clock.advance(10);
    // Only 10 ms after an accepted centre, a plain setMapCentre would be dropped. The combined
    // call must get through, otherwise the new scale would apply about the old centre.
    f.library->setMapScaleAndCentre(20000.0, GeoPos(10.5, 20.5));
    EXPECT_EQ(f.library->getMapCentre().getLat(), 10.5);
    EXPECT_EQ(f.library->getMapScale(), 20000.0);
    clock.advance(10);
    EXPECT_FALSE(f.library->setMapCentre(GeoPos(1.0, 1.0))) << "the zoom's centre restarts the gate";
}

TEST(PresLibSettings, RestoreRightAfterConstructionKeepsTheStoredView) {
    zelvo::platform::ScopedClockOverride clock(0);
    {
        MercatorFixture writer;
        writer.library->setMapScaleAndCentre(125000.0, GeoPos(57.25, 9.5));
        writer.library->setAutoHome(true);
        writer.library->setAutoHomeForeOffset(60);
        writer.library->setAutoHomeAftOffset(40);
        writer.library->writeSettingsToRegistry();
    }
    MercatorFixture reader;
    // The clock still stands at 0, so a gate that counted from construction would drop the
    // restored centre and leave the constructor's view. The writer is already gone, which leaves
    // the registry as the only link between the two.
    reader.library->readSettingsFromRegistry();
    EXPECT_EQ(reader.library->getMapCentre().getLat(), 57.25);
    EXPECT_EQ(reader.library->getMapCentre().getLon(), 9.5);
    EXPECT_EQ(reader.library->getMapScale(), 125000.0);
    EXPECT_TRUE(reader.library->getAutoHome());
    EXPECT_EQ(reader.library->getAutoHomeForeOffset(), 60);
    EXPECT_EQ(reader.library->getAutoHomeAftOffset(), 40);
}

TEST(PresLibSettings, MissingValuesGiveTheStoredDefaultsNotTheConstructorView) {
    MercatorFixture f;
    EXPECT_EQ(f.library->getMapScale(), 35000.0);
    // This needs a key without stored values. The defaults used on reading differ from the
    // constructor's view: the scale goes from 35000 to 3000000.
    f.library->readSettingsFromRegistry();
    EXPECT_EQ(f.library->getMapCentre().getLat(), 56.7);
    EXPECT_EQ(f.library->getMapCentre().getLon(), 8.22);
    EXPECT_EQ(f.library->getMapScale(), 3000000.0);
    EXPECT_FALSE(f.library->getAutoHome());
    EXPECT_EQ(f.window.repaints, 1) << "north up repaints; no details level stored";
}

TEST(PresLibSettings, WritesTheViewUnderTheWindowKey) {
    MercatorFixture f;
    f.library->writeSettingsToRegistry();
    std::string mode;
    ASSERT_TRUE(readRegistryString(kMapViewKey, "presentation mode", mode));
    EXPECT_EQ(mode, "north up");
    EXPECT_EQ(storedDouble("map rotation"), 0.0);
    EXPECT_EQ(storedDouble("map scale"), 35000.0);
    // The start value of -1 shows that the 0 checked below was really read from the registry.
    int level = -1;
    EXPECT_TRUE(readRegistryInt(kMapViewKey, "details level", level));
    EXPECT_EQ(level, 0);
}

TEST(PresLibSettings, OnlyExactHeadUpTextAsksForHeadUp) {
    for (const char* text : {"head up", "Head Up"}) {
        MercatorFixture f;
        writeRegistryString(kMapViewKey, "presentation mode", text);
        f.library->readSettingsFromRegistry();
        // Mercator refuses mode 1, so the mode stays 0 whatever text is stored.
        EXPECT_EQ(f.library->getPresentationMode(), 0) << text << ": this view cannot turn";
    }
    EXPECT_STREQ(PresLib::presentationModeName(1), "head up");
    // A number that is no known mode falls back to north up.
    EXPECT_STREQ(PresLib::presentationModeName(7), "north up");
}

TEST(PresLibAutohome, OffsetsAreKeptWithinZeroToNinety) {
    MercatorFixture f;
    f.library->setAutoHomeForeOffset(120);
    f.library->setAutoHomeAftOffset(-5);
    EXPECT_EQ(f.library->getAutoHomeForeOffset(), 90);
    EXPECT_EQ(f.library->getAutoHomeAftOffset(), 0);
    // The value goes straight into the registry, past the setter, so the limit must hold on
    // reading too: 95 becomes 90.
    writeRegistryInt(kMapViewKey, "auto home fore offset percentage", 95);
    f.library->readSettingsFromRegistry();
    EXPECT_EQ(f.library->getAutoHomeForeOffset(), 90);
}

TEST(PresLibAutohome, HomeRectangleIsTheClientLessATenthEachSide) {
    MercatorFixture f(1000, 800);
    EXPECT_EQ(f.library->getHomeRect(), (RECT{100, 80, 900, 720}));
    // The tenth is taken in whole pixels: 19 / 10 gives a margin of 1 and 9 / 10 gives none, so
    // the rectangle keeps the full height.
    f.library->setClientRect(RECT{0, 0, 19, 9});
    EXPECT_EQ(f.library->getHomeRect(), (RECT{1, 0, 18, 9}));
}

// The test's clock, taken over before the library's stopwatches start.
struct ClockAtZero {
    zelvo::platform::ScopedClockOverride clock{0};
};

// A ship heading north in a 1000 x 800 view; the view is then moved so that the
// ship lies at the given client point.
struct AutohomeFixture : ClockAtZero, MercatorFixture {
    AutohomeFixture() {
        // The ship is declared last but is already built when this body runs, so the host can be
        // given its address. The host only points to it and does not own it.
        host.vessel = &ship;
        ship.setHeading(0.0);
        library->setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
        library->setAutoHome(true);
    }
    // The ship is moved to the position under the client point while the view stays put. The home
    // rectangle therefore keeps its pixels, from (100, 80) to (900, 720).
    void shipAt(const QPoint& p) { ship.place(library->client2Geo(p)); }
    // The library looks at the ship only when asked, so time has to advance first and the check
    // has to follow.
    void check(long afterMs) {
        clock.advance(afterMs);
        library->checkAutohome();
    }

    TestShip ship;
};

TEST(PresLibAutohome, RequestRisesWhenTheShipLeavesItsHomeAreaAtMostOnceASecond) {
    AutohomeFixture f;
    f.shipAt(QPoint(500, 600));
    f.check(1000);
    EXPECT_FALSE(f.library->isAutohomeRequested()) << "the zoom moved the view; the ship is home: quiet";
    f.shipAt(QPoint(500, 750));  // below the home rectangle
    // This check comes 500 ms after the last one that counted and changes nothing. It does not
    // restart the second either, so the next check, 500 ms later, does count.
    f.check(500);
    EXPECT_FALSE(f.library->isAutohomeRequested()) << "within the second";
    f.check(500);
    EXPECT_TRUE(f.library->isAutohomeRequested());
    // Back in the home area, the request falls at the next check without anyone having to clear
    // it.
    f.shipAt(QPoint(500, 500));
    f.check(1000);
    EXPECT_FALSE(f.library->isAutohomeRequested());
}

TEST(PresLibAutohome, PausedUntilTheShipWasHomeOnce) {
    AutohomeFixture f;
    f.shipAt(QPoint(500, 600));
    f.check(1000);
    // At y 790 the ship is below the home rectangle, which ends at 720. Without the pause the next
    // check would raise the request, as it does at the end of this test.
    f.library->pauseAutoHome();
    f.shipAt(QPoint(500, 790));
    f.check(1000);
    f.check(1000);
    EXPECT_FALSE(f.library->isAutohomeRequested());
    f.shipAt(QPoint(500, 600));
    // This check must run while the ship is home, because it is what ends the pause. Leaving the
    // area then counts again.
    f.check(1000);
    f.shipAt(QPoint(500, 790));
    f.check(1000);
    EXPECT_TRUE(f.library->isAutohomeRequested());
}

TEST(PresLibAutohome, ShipPastTheHomePointOrUnderAPanelIsNotHome) {
    AutohomeFixture f;
    f.shipAt(QPoint(500, 600));
    EXPECT_TRUE(f.library->isOwnShipInHomeArea());
    // Fore offset 75 puts the home point 300 px ahead of the centre (y 100).
    f.shipAt(QPoint(500, 95));
    // The home rectangle starts at y 80, so a ship at y 95 is still inside it; it is the home
    // point at y 100 that rules it out. The 5 pixels to either side leave room for rounding to
    // whole pixels.
    EXPECT_FALSE(f.library->isOwnShipInHomeArea());
    f.shipAt(QPoint(500, 105));
    EXPECT_TRUE(f.library->isOwnShipInHomeArea());
    QPoint asked;
    // The hook reports the point as covered and keeps it, so that the coordinates the library
    // asked about can be checked afterwards.
    f.host.behindWindow = [&asked](const QPoint& screen) {
        asked = screen;
        return true;
    };
    EXPECT_FALSE(f.library->isOwnShipInHomeArea());
    // The window shifts client points by (100, 50) to get screen points. Passing client points
    // unchanged would test the wrong spot.
    EXPECT_EQ(asked, f.library->geo2Client(f.ship.getPosition()) + QPoint(100, 50)) << "asked in screen pixels";
    // Without an own vessel the answer is a plain no.
    f.host.vessel = nullptr;
    EXPECT_FALSE(f.library->isOwnShipInHomeArea());
}

struct GridCase {
    int width;
    int density;
    int step;
    int columns;
};

void PrintTo(const GridCase& c, std::ostream* os) { *os << c.width << "px density " << c.density; }

class PresLibTidalGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(PresLibTidalGrid, StepFollowsTheDensity) {
    const GridCase& c = GetParam();
    MercatorFixture f(c.width, 300);
    f.library->setTidalGridDensity(c.density);
    const std::vector<TidalStreamGridPoint>& grid = f.library->getTidalStreamGrid();
    // Rounds up, so a last partial step still gets a row. A step of 166 over 300 pixels gives 2
    // rows, and with 4 columns that makes 8 points.
    const int rows = (300 + c.step - 1) / c.step;
    ASSERT_EQ(static_cast<int>(grid.size()), c.columns * rows);
    // The second entry lies one step below the first, not beside it. Code that indexes the grid
    // must run down a column before moving to the next.
    const GeoPos second = f.library->client2Geo(QPoint(0, c.step));
    EXPECT_EQ(grid[1].latitude, second.getLat()) << "column by column";
    for (const TidalStreamGridPoint& p : grid) EXPECT_EQ(p.valid, 0) << "no tidal-stream areas";
}

// At density 0 the step of 166 is a third of 500 in whole pixels. For a view 2 pixels wide a third
// would be 0, and a grid cannot advance by 0; there the step is 100, which leaves one column.
INSTANTIATE_TEST_SUITE_P(Table, PresLibTidalGrid,
                         ::testing::Values(GridCase{500, 1, 100, 5}, GridCase{500, 0, 166, 4},
                                           GridCase{500, 2, 50, 10}, GridCase{2, 0, 100, 1}));

TEST(PresLibTidalGrid, WithoutTheLibraryNoAreaCanBeAdded) {
    MercatorFixture f;
    EXPECT_EQ(f.library->addTidalArea("POL HYDRO 1", "/nowhere/data", "/nowhere/area"), 1);
    // The area that was refused must leave no coverage behind.
    EXPECT_TRUE(f.library->getTidalStreamManager().getCoverageRects().empty());
}

TEST(PresLibView, PolygonRunsTopLeftBottomLeftBottomRightTopRight) {
    MercatorFixture f(200, 100);
    const std::vector<GeoPos>& corners = f.library->getViewPolygon().getPoints();
    ASSERT_EQ(corners.size(), 4u);
    // The corners lie at the full width and height, (200, 100) here, not at the last pixel inside.
    EXPECT_EQ(corners[0], f.library->client2Geo(QPoint(0, 0)));
    EXPECT_EQ(corners[1], f.library->client2Geo(QPoint(0, 100)));
    EXPECT_EQ(corners[2], f.library->client2Geo(QPoint(200, 100)));
    EXPECT_EQ(corners[3], f.library->client2Geo(QPoint(200, 0)));
    f.library->setMapScale(70000.0);
    // The polygon is asked for again because the earlier reference is tied to the view before the
    // zoom.
    EXPECT_EQ(f.library->getViewPolygon().getPoints()[0], f.library->client2Geo(QPoint(0, 0)))
        << "rebuilt after the view changed";
}

TEST(PresLibView, MetresPerPixelFollowsScaleAndStoredScreenSize) {
    MercatorFixture f;
    const double diagonalMm = std::sqrt(520.0 * 520.0 + 320.0 * 320.0);
    const double diagonalPixels = std::sqrt(1920.0 * 1920.0 + 1080.0 * 1080.0);
    // The diagonals are about 610.6 mm and 2202.9 pixels, which at 1:35000 makes roughly 9.70 m
    // per pixel.
    EXPECT_NEAR(f.library->getMetresPerPixel(), diagonalMm * 35000.0 * 0.001 / diagonalPixels, 1e-9);
    writeRegistryInt("SOFTWARE\\Zelvo\\Zelvo-C III\\", "screen width", 0);
    writeRegistryInt("SOFTWARE\\Zelvo\\Zelvo-C III\\", "screen height", 0);
    // The scale is the same as before, so only the stored screen size can change the result. Zero
    // millimetres count as 96 dots per inch, and 25.4 / 96 mm at 1:35000 gives about 9.26 m per
    // pixel.
    f.library->setMapScale(35000.0);
    const double guardedMm = diagonalPixels * 25.4 / 96.0;
    EXPECT_NEAR(f.library->getMetresPerPixel(), guardedMm * 35000.0 * 0.001 / diagonalPixels, 1e-9);
}

TEST(PresLibView, LatitudeRowsInterpolateWithinTheStep) {
    MercatorFixture f(400, 800);
    f.library->setMapScaleAndCentre(20000000.0, GeoPos(40.0, 0.0));
    const auto rows = f.library->getLatitudeRows(80.0, 0.0, 4);
    ASSERT_GE(rows.size(), 2u);
    // Each pair holds a latitude and its client row. Ends that fall outside the view are cut to
    // its edges, 0 at the top and 800 at the bottom.
    EXPECT_EQ(rows.front().second, std::max(0, f.library->latLon2Client(80.0, 0.0).y()));
    EXPECT_EQ(rows.back().second, std::min(800, f.library->latLon2Client(0.0, 0.0).y()));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // Rows must grow strictly, as the interpolation below divides by the gap between
        // neighbours; two equal rows would make that gap zero.
        EXPECT_GT(rows[i].second, rows[i - 1].second);
        EXPECT_LT(rows[i].first, rows[i - 1].first);
    }
    // Any row between two pairs maps to a latitude whose true row is within the step.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const int y = (rows[i - 1].second + rows[i].second) / 2;
        const double t = double(y - rows[i - 1].second) / (rows[i].second - rows[i - 1].second);
        const double latitude = rows[i - 1].first + t * (rows[i].first - rows[i - 1].first);
        // Four pixels are the step that was asked for, and one more allows for rounding to whole
        // rows.
        EXPECT_LE(std::abs(f.library->latLon2Client(latitude, 0.0).y() - y), 4 + 1) << y;
    }
}

TEST(PresLibView, ViewChangesDropTheDepthCaches) {
    auto depths = std::make_unique<Delaunay>();
    depths->setInputPoints({{0, 0, -12.0}, {10, 0, -2.0}, {0, 10, -7.0}});
    MercatorFixture f;
    // The library takes over the triangulation, and the local pointer is empty afterwards.
    f.library->setTriangulation(std::move(depths));
    const ColorGradeParams& params = f.library->getAutoContourColorGradeParams();
    // Heights below the surface are negative in the input and turn into positive depths: -2 and
    // -12 give a range from 2 to 12, here graded in steps of 2.
    EXPECT_FLOAT_EQ(params.min, 2.0f);
    EXPECT_FLOAT_EQ(params.max, 12.0f);
    EXPECT_FLOAT_EQ(params.step, 2.0f);
    f.library->setDepthDBEditInfos({DepthDBEditInfo{QPoint(1, 2), 28, 5.5}});
    // Changing the client area alone is enough to drop the triangulation and the list set by hand.
    f.library->setClientRect(RECT{0, 0, 10, 10});
    EXPECT_EQ(f.library->getTriangulation(), nullptr);
    EXPECT_TRUE(f.library->getDepthDBEditInfos().empty());
    const ColorGradeParams& none = f.library->getAutoContourColorGradeParams();
    // With no triangulation left, the grades return to fixed values instead of keeping the old
    // range.
    EXPECT_FLOAT_EQ(none.min, 0.01f);
    EXPECT_FLOAT_EQ(none.step, 5.0f);
}

} // namespace
