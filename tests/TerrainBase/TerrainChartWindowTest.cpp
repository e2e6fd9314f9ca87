// The land-based terrain view in a chart window as the kernel builds it (map
// view 4): the window draws the shaded tiles, its library answers heights and
// samples them for contours, and the chart popup menu's download fetches the
// tiles of the view from the tile server.
#include "MDIChildWnd/ChartWindowFixture.h"

#include "DepthDB/DepthRecord.h"
#include "FastPlot/UserPlotSettings.h"
#include "Internet/LocalServer.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/Registry.h"
#include "TerrainBase/TerrainBase.h"
#include "TerrainBase/TerrainDB.h"
#include "TerrainBase/TerrainDBManager.h"
#include "TerrainBase/TerrainTestSupport.h"
#include "TerrainBase/TileServerSupport.h"
#include "TriangleAPI/TriangleAPI.h"
#include "TriangleAPI/TriangleContourCalculator.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "platform/dialogs/PopupMenu.h"

#include <cmath>
#include <fstream>

using namespace zelvo::test;

namespace {

// The constant exists for its initialiser, which hands over the reset during static
// initialisation, before the first test runs, so that no settings object carries over from one
// test into the next.
const bool windowSettingsReset = resetBeforeEachTest([] {
    StaticMovingObjectSettings::destroyInstance();
    UserPlotSettings::releaseAll();
});

class TerrainChartWindow : public charttest::ChartWindowFixture {
protected:
    // The top of the colour scale equals the cone's peak of 1000 m, so the peak gets the white end
    // of the gradient.
    void SetUp() override { KernalSettings::getInstance()->setTbMaxElevation(1000); }

    // The window over the SRTM folder at 1 : 500,000 on 55.5 N 8.5 E.
    void buildTerrain(const std::filesystem::path& folder) {
        window = std::make_unique<MCW>(charttest::kMapViewKey);
        window->setKernal(ChartKernel{&host, &input, &commands});
        auto library = std::make_unique<TerrainBase>(charttest::kMapViewKey, &host, preslibtest::kScreenWidthMm,
                                                     preslibtest::kScreenHeightMm);
        library->createDBManager(SrtmTileKind, folder.string() + "/");
        library->setMapScaleAndCentre(500000.0, GeoPos(55.5, 8.5));
        // Ownership passes to the window once the folder and centre are set; from here on the
        // library is reached through lib().
        window->setPresLib(std::move(library));
        window->setPalette(0);
        // At 1000 x 800 pixels the map centre falls on client point (500, 400), which the contour
        // arithmetic and the menu click rely on.
        window->resize(1000, 800);
        window->show();
    }
    TerrainBase& terrain() { return dynamic_cast<TerrainBase&>(lib()); }
};

// N55E008 as a cone: 1000 m at its centre, falling 1 m per sample.
std::filesystem::path coneFolder() {
    const std::filesystem::path folder = freshDir("srtm");
    writeHgt(folder / "N55E008.hgt", [](int r, int c) {
        // Heights are cut to whole metres: 75 columns east of the centre gives 925, and a corner,
        // about 848.5 samples away, gives 151.
        return static_cast<std::int16_t>(std::max(1.0, 1000.0 - std::hypot(r - 600.0, c - 600.0)));
    });
    // An empty shapefile is enough to count as the cell's water bodies, so building the manager
    // fetches nothing.
    std::ofstream(folder / "e008n55a.shp") << "";
    return folder;
}

} // namespace

TEST_F(TerrainChartWindow, ShowsShadedLandAndItsHeightsAndContours) {
    buildTerrain(coneFolder());
    ASSERT_EQ(terrain().getTileKind(), SrtmTileKind);
    window->grab();
    const QImage& chart = window->getLibraryBitmap();
    const QPoint centre = window->geo2Client(55.5, 8.5);
    const QColor peak = chart.pixelColor(centre);
    EXPECT_GT(peak.red() + peak.green() + peak.blue(), 3 * 240) << "white at the peak";
    // Both points lie 200 samples from the peak at 800 m, so only the hill shading can tell them
    // apart.
    const QColor north = chart.pixelColor(window->geo2Client(55.5 + 200.0 / 1200, 8.5));
    const QColor south = chart.pixelColor(window->geo2Client(55.5 - 200.0 / 1200, 8.5));
    EXPECT_GT(south.green(), north.green()) << "the slopes are shaded apart";
    const QColor outside = chart.pixelColor(window->geo2Client(55.5, 7.9));
    EXPECT_NE(outside, north) << "west of the tile nothing is drawn";

    double height = 0.0;
    EXPECT_TRUE(lib().getDepthAt(window->client2Geo(centre), height));
    EXPECT_NEAR(height, 1000.0, 2.0);
    EXPECT_TRUE(lib().getDepthAt(GeoPos(55.5, 8.5625), height));
    // 0.0625 degree is 75 columns of 1/1200 degree along the centre row: 1000 - 75.
    EXPECT_EQ(height, 925.0);

    // The library's height samples triangulated: the 900 m contour rings the peak.
    std::vector<DepthRecord> samples;
    lib().collectDepthPoints(samples);
    std::vector<Point3D> points;
    for (const DepthRecord& s : samples) {
        const QPoint p = lib().latLon2Client(s.latitude, s.longitude + 1e-9);
        // Pixels become offsets from the window centre with y upwards, and negating the depth
        // makes land heights positive, to match the contour levels.
        points.emplace_back(p.x() - 500, 400 - p.y(), -s.depth);
    }
    Delaunay surface;
    surface.setInputPoints(points);
    const auto contours = traceContours(surface.getTriangleMesh(), {800.0, 900.0});
    // The 900 m line lies 100 samples from the peak. It needs two radii because at 55.5 N a degree
    // of longitude is drawn shorter than one of latitude.
    const double ry = 400 - window->geo2Client(55.5 + 100.0 / 1200, 8.5).y();
    const double rx = window->geo2Client(55.5, 8.5 + 100.0 / 1200).x() - 500;
    int onRing = 0;
    // Dividing by the radii puts the ring at distance 1; the 800 m line lies near 2 and is not
    // counted.
    for (const ContourSegment& s : contours->segments) onRing += std::abs(std::hypot(s.x1 / rx, s.y1 / ry) - 1.0) < 0.05;
    EXPECT_GT(onRing, 20);
}

TEST_F(TerrainChartWindow, PopupDownloadFetchesTheTilesOfTheView) {
    bypassProxies();
    zelvo::test::LocalServer server("Internet/servers/http_server.py", {serverRoot().string()});
    writeRegistryString(TerrainBaseRegistryKey, "server", "http://" + server.address());
    const std::filesystem::path folder = freshDir("srtm");
    buildTerrain(folder);
    window->grab();
    const QPoint inTile = window->geo2Client(55.4, 8.4);
    const QColor before = window->getLibraryBitmap().pixelColor(inTile);

    zelvo::platform::ScriptedPopupMenus menus;
    // The answer is queued before the click, because the menu opens and is answered while the
    // click is handled.
    menus.push(MCW::TerrainDownload);
    click(Qt::MiddleButton, QPoint(500, 400));
    ASSERT_EQ(menus.count(), 1u);
    ASSERT_NE(menus.menus().back().findSubMenu(LanguageManager::getStr("str_MCW_MENU_TERRAIN_BASE")), nullptr);

    EXPECT_TRUE(std::filesystem::exists(folder / "N55E008.hgt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "N55E009.hgt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "e008n55a.shp"));
    window->grab();
    const QColor after = window->getLibraryBitmap().pixelColor(inTile);
    EXPECT_NE(after, before) << "the downloaded tile is drawn";
    // Pure blue is the water fill, so this one pixel shows that both the tile and its shapefile
    // were read.
    EXPECT_EQ(after, QColor(0, 0, 255)) << "inside the lake of its water bodies";
}
