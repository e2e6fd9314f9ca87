/*
 * Checks the terrain view from its projection up to the drawn picture. The tests set scale and
 * centre on a view of fixed screen geometry, so pixel results can be worked out by hand, and most
 * height checks read a synthetic cone tile whose height follows from the distance to its peak.
 * Scale also decides which kind of tile database is in use, so a test that installs its own folder
 * has to stay on the matching side of the limit.
 */
#include "TerrainBase/TerrainBase.h"

#include "DepthDB/DepthRecord.h"
#include "PresLib/FrozenCopyChecks.h"
#include "Registry/SettingsPaths.h"
#include "TerrainBase/TerrainDB.h"
#include "TerrainBase/TerrainDBManager.h"
#include "TerrainBase/TerrainTestSupport.h"
#include "TriangleAPI/TriangleAPI.h"
#include "Utility/FileUtility.h"
#include "TriangleAPI/TriangleContourCalculator.h"
#include "platform/ScreenMetrics.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using namespace zelvo::test;

namespace {

// A 1000 x 800 pixel screen of 250 x 200 mm: 4000 pixels per metre both ways.
struct TerrainView {
    // Members are built in declaration order, so the screen override is in force before the
    // terrain is constructed and outlives it on destruction. Keep screen declared first.
    explicit TerrainView(int width = 600, int height = 600) : screen(1000, 800), terrain("Terrain Test", nullptr, 250, 200) {
        terrain.setClientRect(RECT{0, 0, width, height});
    }
    zelvo::platform::ScopedScreenPixelsOverride screen;
    TerrainBase terrain;
};

std::string folderText(const std::filesystem::path& folder) { return folder.string() + "/"; }

// N55E008 as a cone: 1000 m at 55.5 N 8.5 E, falling 1 m per sample row or
// column of distance, never below 1 m.
std::filesystem::path coneTileFolder() {
    const std::filesystem::path folder = freshDir("srtm");
    writeHgt(folder / "N55E008.hgt", [](int r, int c) {
        const double d = std::hypot(r - 600.0, c - 600.0);
        // The cast drops the fraction: 100 rows and 100 columns from the peak d is 141.42, so
        // 858.58 is stored as 858. Along the peak's own row and column the heights are exact,
        // which the height tests rely on.
        return static_cast<std::int16_t>(std::max(1.0, 1000.0 - d));
    });
    std::ofstream(folder / "e008n55a.shp") << ""; // water bodies "present": nothing is fetched
    return folder;
}

} // namespace

TEST(TerrainBaseTest, ScaleChoosesTheTileKind) {
    TerrainView view;
    TerrainBase& terrain = view.terrain;
    const std::filesystem::path global = freshDir("global");
    terrain.createDBManager(GlobalTileKind, folderText(global));
    ASSERT_EQ(terrain.getTileKind(), GlobalTileKind);

    std::string system;
    getSystemPath(system);
    struct Step {
        double scale;
        double stored;
        int kind;
    };
    // The steps run on one terrain, so each starts from the kind the previous one left. The limit
    // itself belongs to SRTM: 1000000 switches, 1000001 does not. Scales outside 2000 to 20000000
    // are stored as the nearer end, as 1500 and 3e7 show.
    const Step steps[] = {{1000001, 1000001, GlobalTileKind}, {1000000, 1000000, SrtmTileKind},
                          {1500, 2000, SrtmTileKind},         {1000001, 1000001, GlobalTileKind},
                          {3e7, 2e7, GlobalTileKind},         {500000, 500000, SrtmTileKind}};
    for (const Step& s : steps) {
        terrain.setMapScale(s.scale);
        EXPECT_EQ(terrain.getMapScale(), s.stored) << s.scale;
        EXPECT_EQ(terrain.getTileKind(), s.kind) << s.scale;
        EXPECT_EQ(terrain.getDBManager()->getKind(), s.kind) << s.scale;
    }
    // Without settings the program folder's own subfolders were made and stored.
    std::string srtm, topology;
    EXPECT_TRUE(getSrtmTopologyPath(srtm));
    EXPECT_EQ(srtm, system + "SRTM/");
    EXPECT_TRUE(std::filesystem::is_directory(toNativePath(srtm)));
    EXPECT_TRUE(getTopologyPath(topology));
    EXPECT_EQ(topology, system + "Topology/");
    // Holds because the last step ends at 500000, on the SRTM side; a global step added at the end
    // would break it.
    EXPECT_EQ(terrain.getDBManager()->getFolder(), srtm);
}

TEST(TerrainBaseTest, ProjectionIsMercatorTrueAtTheCentre) {
    // Odd sizes give a true middle pixel: 300 columns and 200 rows lie on either side of (300,
    // 200).
    TerrainView view(601, 401);
    TerrainBase& terrain = view.terrain;
    terrain.setMapCentre(GeoPos(60.0, 10.0));
    terrain.setMapScale(500000);
    EXPECT_NEAR(terrain.getCosineFactor(), 0.5, 1e-12);
    EXPECT_EQ(terrain.latLon2Client(60.0, 10.0), QPoint(300, 200));
    const GeoPos centre = terrain.client2Geo(QPoint(300, 200));
    EXPECT_NEAR(centre.getLat(), 60.0, 1e-9);
    EXPECT_NEAR(centre.getLon(), 10.0, 1e-9);
    // One degree of longitude: 4000 px/m x 0.5 x 6378388 m x pi/180 / 500000 = 445.25 px.
    EXPECT_EQ(terrain.latLon2Client(60.0, 11.0).x(), 300 + 445);
    // The fraction is dropped from the offset to the centre, not from the finished coordinate.
    // Cutting 300 minus 445 and a fraction would give 154, while cutting the offset first gives
    // 155, so east and west stay symmetrical.
    EXPECT_EQ(terrain.latLon2Client(60.0, 9.0).x(), 300 - 445) << "truncated toward zero";
    // Back and forth within the pixel that truncation toward the centre allows.
    for (const QPoint p : {QPoint(0, 0), QPoint(600, 400), QPoint(123, 321), QPoint(450, 17)}) {
        const GeoPos g = terrain.client2Geo(p);
        const QPoint back = terrain.latLon2Client(g.getLat(), g.getLon());
        EXPECT_LE(std::abs(back.x() - p.x()), 1) << p.x() << "," << p.y();
        EXPECT_LE(std::abs(back.y() - p.y()), 1) << p.x() << "," << p.y();
    }
    // North up only.
    EXPECT_FALSE(terrain.isPresentationModeSupported(1));
    EXPECT_FALSE(terrain.setPresentationMode(1));
}

TEST(TerrainBaseTest, AFrozenCopyPlacesPositionsAsTheViewDidWhenItWasMade) {
    const std::vector<preslibtest::FrozenCopyCase> rows = preslibtest::frozenCopyCases(20000000, 2000);
    for (const preslibtest::FrozenCopyCase& row : rows) {
        TerrainView view;
        TerrainBase& terrain = view.terrain;
        terrain.setClientRect(row.client);
        terrain.setMapScaleAndCentre(row.scale, GeoPos(row.latitude, row.longitude));
        // A scale outside the permitted range would be stored clamped, and the row would then test
        // another view than it describes.
        ASSERT_EQ(terrain.getMapScale(), row.scale) << row.what;
        preslibtest::expectFrozenCopyHolds(
            terrain,
            [&] {
                // Scale, centre and window size all change here, so a copy that still read any of
                // them from the view would place positions elsewhere. A row at scale 2000 keeps
                // its scale, since 1500 is clamped back, and there the centre and size make the
                // difference.
                terrain.setMapScaleAndCentre(row.scale * 0.75, GeoPos(row.latitude + 0.01, row.longitude - 0.02));
                terrain.setClientRect(RECT{0, 0, 500, 700});
            },
            row.what);
    }
}

TEST(TerrainBaseTest, HeightsAreSampledEverySixPixels) {
    TerrainView view(601, 13);
    TerrainBase& terrain = view.terrain;
    terrain.setMapCentre(GeoPos(55.5, 8.5));
    terrain.setMapScale(500000);
    terrain.createDBManager(SrtmTileKind, folderText(coneTileFolder()));
    std::vector<DepthRecord> points;
    terrain.collectDepthPoints(points);
    ASSERT_EQ(points.size(), 101u * 3u);
    // Columns 0, 6, ..., 600; rows 0, 6, 12; down each column first.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const DepthRecord& p = points[i];
        // Three points per column: i = 4 gives column 4 / 3 = 1 and row 4 % 3 = 1, hence pixel (6,
        // 6). The coordinates are compared exactly because the same pixel must go through the same
        // conversion.
        const GeoPos sampled = terrain.client2Geo(QPoint(static_cast<int>(i / 3) * 6, static_cast<int>(i % 3) * 6));
        EXPECT_EQ(p.latitude, sampled.getLat()) << i;
        EXPECT_EQ(p.longitude, sampled.getLon()) << i;
        EXPECT_EQ(p.type, 0);
        double height = 0;
        terrain.getDepthAt(sampled, height);
        // Depths count downwards, so land is negative: the 1000 m peak is a depth of -1000.
        EXPECT_EQ(p.depth, -height) << i;
    }
}

TEST(TerrainBaseTest, HeightsAndObjectInformation) {
    TerrainView view;
    TerrainBase& terrain = view.terrain;
    // Starts at -1 so that the 0 expected below proves the call wrote a value; success is reported
    // even without tiles.
    double height = -1;
    EXPECT_TRUE(terrain.getDepthAt(GeoPos(55.5, 8.5), height));
    EXPECT_EQ(height, 0.0) << "no tiles yet";
    terrain.createDBManager(SrtmTileKind, folderText(coneTileFolder()));
    EXPECT_TRUE(terrain.getDepthAt(GeoPos(55.5, 8.5), height));
    EXPECT_EQ(height, 1000.0);
    // 0.0625 degrees x 1200 samples per degree = 75 samples, each costing 1 m: 1000 - 75 = 925.
    EXPECT_TRUE(terrain.getDepthAt(GeoPos(55.5, 8.5625), height));
    EXPECT_EQ(height, 925.0) << "75 samples east of the peak";
    EXPECT_TRUE(terrain.getDepthAt(GeoPos(20, 20), height));
    EXPECT_EQ(height, 0.0) << "outside every tile: sea level";

    MapObjectInfoNode expected("", "");
    expected.addChild(MapObjectInfoNode("Presentation Library", "Global Terrain Topology"));
    EXPECT_EQ(terrain.getMapObjectInfo(GeoPos(55.5, 8.5)), expected);
    // Far outside the tile the answer is the same, so the information does not depend on the
    // position.
    EXPECT_EQ(terrain.getMapObjectInfo(GeoPos(-30, 100)), expected);
    EXPECT_TRUE(terrain.isTerrainBase());
    EXPECT_TRUE(terrain.createLogoBitmap().isNull());
}

TEST(TerrainBaseTest, TerrainViewShowsShadedLandAndContoursOfTheTile) {
    // Equal to the height of the cone, which puts the peak at the top of the configured range.
    KernalSettings::getInstance()->setTbMaxElevation(1000);
    TerrainView view(600, 600);
    TerrainBase& terrain = view.terrain;
    terrain.setMapCentre(GeoPos(55.5, 8.5));
    terrain.createDBManager(SrtmTileKind, folderText(coneTileFolder()));
    // 500000 lies on the SRTM side of the limit, so setting the scale after installing the cone
    // folder does not change the tile kind; the assertion below guards this.
    terrain.setMapScale(500000);
    ASSERT_EQ(terrain.getTileKind(), SrtmTileKind);

    QImage chart(600, 600, QImage::Format_ARGB32);
    chart.fill(Qt::white);
    {
        // The inner scope ends this painter before pixels are read and before a second painter
        // opens on the same image, as QPainter allows only one at a time per image.
        QPainter painter(&chart);
        terrain.draw(painter);
    }
    // Land colours from the peak (white) down the slopes, lit on one side and
    // shaded on the other.
    const QColor peak = chart.pixelColor(300, 300);
    EXPECT_GT(peak.red() + peak.green() + peak.blue(), 3 * 240);
    // 200 samples are 1/6 degree, so both points lie at about 800 m. With equal heights, a
    // difference in colour between them has to come from the shading.
    const QPoint north = terrain.latLon2Client(55.5 + 200.0 / 1200, 8.5);
    const QPoint south = terrain.latLon2Client(55.5 - 200.0 / 1200, 8.5);
    const QColor facingNorth = chart.pixelColor(north), facingSouth = chart.pixelColor(south);
    EXPECT_NE(facingNorth, QColor(Qt::white));
    EXPECT_GT(facingSouth.green(), facingNorth.green()) << "the slopes differ in shading";

    // The contours of the sampled heights: rings around the peak.
    std::vector<DepthRecord> records;
    terrain.collectDepthPoints(records);
    std::vector<Point3D> points;
    for (const DepthRecord& r : records) {
        const QPoint p = terrain.latLon2Client(r.latitude, r.longitude + 1e-9);
        // Chart pixels become coordinates around the peak with y pointing up, and depth is turned
        // back into height. Pixel (300, 152) on the 800 m ring becomes (0, 148, about 800).
        points.emplace_back(p.x() - 300, 300 - p.y(), -r.depth);
    }
    Delaunay surface;
    surface.setInputPoints(points);
    EXPECT_GE(surface.getMaxZ(), 990.0);
    const auto contours = traceContours(surface.getTriangleMesh(), {700.0, 800.0, 900.0});
    // Without this the loop over the segments would pass on an empty result.
    ASSERT_FALSE(contours->segments.empty());
    // 800 m lies 200 samples from the peak; samples are square in degrees, so
    // the ring is an ellipse on the chart.
    const double ry = std::abs(terrain.latLon2Client(55.5 + 200.0 / 1200, 8.5).y() - 300);
    const double rx = std::abs(terrain.latLon2Client(55.5, 8.5 + 200.0 / 1200).x() - 300);
    QPainter painter(&chart);
    painter.setPen(QPen(Qt::black, 1));
    for (const ContourSegment& s : contours->segments) {
        // The 900, 800 and 700 m rings lie 100, 200 and 300 samples out.
        const double r = std::hypot(s.x1 / rx, s.y1 / ry);
        // Dividing by the half axes of the 800 m ring turns the ellipses into circles: 900 m at
        // 0.5, 800 m at 1.0, 700 m at 1.5. The tolerance of 0.05 is 10 samples, or 10 m of height
        // on this slope.
        EXPECT_LT(std::min({std::abs(r - 0.5), std::abs(r - 1.0), std::abs(r - 1.5)}), 0.05) << r;
        // The y axis is flipped back here, so the lines land on the chart pixels the points came
        // from.
        painter.drawLine(QPointF(300 + s.x1, 300 - s.y1), QPointF(300 + s.x2, 300 - s.y2));
    }
    painter.end();
    int black = 0;
    // Straight north of the peak the 800 m ring crosses column 300 at ry pixels above the centre.
    // Three pixels either way allow for whole-pixel positions and for heights interpolated between
    // samples six pixels apart.
    for (int y = 300 - static_cast<int>(ry) - 3; y <= 300 - static_cast<int>(ry) + 3; ++y)
        black += chart.pixelColor(300, y) == QColor(Qt::black);
    EXPECT_GE(black, 1) << "the contour north of the peak";
}
