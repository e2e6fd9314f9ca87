/*
 * Covers a single terrain tile from its file to its pixels on a view. Most tests write a small
 * synthetic tile whose heights follow a formula, load it, and compare samples, interpolated
 * heights or the rendered picture with values worked out from that formula. TerrainDB reads the
 * samples when it is constructed and takes water bodies from a shapefile beside the tile, so the
 * files have to exist first. Pictures are written to disk under a name that carries the reduction
 * factor and are read back from there. TerrainLimit wraps the same tile and loads it only when a
 * draw or a height needs it.
 */
#include "TerrainBase/TerrainDB.h"
#include "TerrainBase/TerrainLimit.h"

#include "ColorGrades/ColorGradient.h"
#include "Esri/ESRIFile.h"
#include "Esri/ShapefileBuilder.h"
#include "Exceptions/LogFileTestSupport.h"
#include "Exceptions/ZelvoCException.h"
#include "TerrainBase/TerrainTestSupport.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

using namespace zelvo::test;
using zelvo::platform::RGB;

namespace {

// The N55E008 tile of a fresh folder.
std::filesystem::path srtmTile(const SampleFunction& sample, std::size_t keepBytes = SIZE_MAX) {
    // The name has to agree with the limits that loadSrtm passes, 56 N 8 E to 55 N 9 E. A fresh
    // folder also keeps pictures and shapefiles of other tests away from the tile.
    const std::filesystem::path path = freshDir("srtm") / "N55E008.hgt";
    writeHgt(path, sample, keepBytes);
    return path;
}

// The limits go in the order north, west, south, east.
TerrainDB loadSrtm(const std::filesystem::path& path) { return TerrainDB(SrtmTileKind, path.string(), 56, 8, 55, 9); }

// One step of tolerance in each channel allows for rounding in the gradient; the alpha has to be
// fully opaque.
void expectColour(const QImage& image, int x, int y, COLORREF expected, const char* what) {
    const QColor c = image.pixelColor(x, y);
    EXPECT_NEAR(c.red(), GetRValue(expected), 1) << what;
    EXPECT_NEAR(c.green(), GetGValue(expected), 1) << what;
    EXPECT_NEAR(c.blue(), GetBValue(expected), 1) << what;
    EXPECT_EQ(c.alpha(), 255) << what;
}

} // namespace

TEST(TerrainDBTest, VoidsAndMissingSamplesBecomeTheMeanOfTheRest) {
    // Values -3..3 with a void on every diagonal sample.
    const SampleFunction withVoids = [](int r, int c) -> std::int16_t {
        // Any sample with equal row and column is a void, which is why (5, 5) and (1200, 1200) are
        // checked for the mean below.
        return r == c ? TerrainDB::Void : static_cast<std::int16_t>((r * 3 + c) % 7 - 3);
    };
    struct Case {
        const char* name;
        SampleFunction sample;
        std::size_t keepBytes;
    };
    const Case cases[] = {
        {"voids on the diagonal", withVoids, SIZE_MAX},
        {"only voids", constant(TerrainDB::Void), SIZE_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long long sum = 0, count = 0;
        // The expected mean is worked out independently of the reader, over whole two-byte samples
        // only and at most one full grid.
        const long long present = static_cast<long long>(std::min<std::size_t>(c.keepBytes / 2, 1201 * 1201));
        for (long long i = 0; i < present; ++i) {
            const std::int16_t v = c.sample(static_cast<int>(i / 1201), static_cast<int>(i % 1201));
            if (v != TerrainDB::Void) {
                sum += v;
                ++count;
            }
        }
        // Without a single real sample there is nothing to average; the tile then counts as loaded
        // and is 0 throughout.
        const long long mean = count ? sum / count : 0; // truncated toward zero
        TerrainDB tile = loadSrtm(srtmTile(c.sample, c.keepBytes));
        ASSERT_TRUE(tile.hasSamples());
        EXPECT_EQ(tile.sample(5, 5), mean) << "a void";
        EXPECT_EQ(tile.sample(1200, 1200), mean) << "the last sample, a void";
        // A real sample next to a void has to keep its own value. With only voids there is no such
        // sample, so the check is left out.
        if (c.keepBytes == SIZE_MAX && count) {
            EXPECT_EQ(tile.sample(5, 6), c.sample(5, 6));
        }
    }
}

TEST(TerrainDBTest, ElevationIsInterpolatedUpToTheSouthernAndEasternEdges) {
    // The height is twice the row plus the column, so an exchange of rows and columns would show
    // in the result.
    TerrainDB tile = loadSrtm(srtmTile([](int r, int c) { return static_cast<std::int16_t>(2 * r + c); }));
    struct Case {
        const char* name;
        double lat, lon;
        int expected;
    };
    // A degree spans 1200 steps: 55.75 N is row 300 and 8.25 E column 300, giving 900. Between
    // samples the exact height would be about 901.2, but the truncated steps give 900. On the
    // southern and eastern edges the last row or column is used, with no neighbour beyond it to
    // interpolate with.
    const Case cases[] = {
        {"north-west corner", 56.0, 8.0, 0},
        {"a sample inside", 55.75, 8.25, 2 * 300 + 300},
        // 0.29 of a row down and 0.59 of a column east: each step of the interpolation truncates.
        {"between samples", 55.75 - 1.0 / 4096, 8.25 + 1.0 / 2048, 900},
        {"southern edge: row 1200", 55.0, 8.5, 2 * 1200 + 600},
        {"eastern edge: column 1200", 55.5, 9.0, 2 * 600 + 1200},
        {"south-east corner", 55.0, 9.0, 2 * 1200 + 1200},
    };
    for (const Case& c : cases) EXPECT_EQ(tile.getElevation(c.lat, c.lon), c.expected) << c.name;
    EXPECT_EQ(tile.lonToColumn(8.5), 600);
    EXPECT_EQ(tile.latToRow(55.75), 300);
}

// SRTM1 tiles hold 3601 x 3601 samples, 3600 a degree: their nodes are read
// where they are, not as the first 1201 x 1201 samples of the file.
TEST(TerrainDBTest, TheGridIsTakenFromTheFileSize) {
    // The largest value is 3600 + 2 * 3600 = 10800, well inside 16 bits, and the unequal weights
    // tell rows from columns.
    const SampleFunction ramp = [](int r, int c) { return static_cast<std::int16_t>((r + 2 * c) % 30000); };
    const std::filesystem::path path = freshDir("srtm1") / "N55E008.hgt";
    writeHgt(path, ramp, SIZE_MAX, 3601);
    TerrainDB tile = loadSrtm(path);
    ASSERT_TRUE(tile.hasSamples());
    EXPECT_EQ(tile.getRows(), 3601);
    EXPECT_EQ(tile.getColumns(), 3601);
    // With 3600 steps a degree, 55.5 N 8.9 E is row 1800, column 3240 and so 1800 + 6480 = 8280.
    const struct {
        double lat, lon;
        int row, column;
    } nodes[] = {{56.0, 8.0, 0, 0}, {55.75, 8.25, 900, 900}, {55.5, 8.9, 1800, 3240}, {55.0, 9.0, 3600, 3600}};
    for (const auto& n : nodes)
        EXPECT_EQ(tile.getElevation(n.lat, n.lon), ramp(n.row, n.column)) << n.lat << " " << n.lon;
    // Half a degree is 1800 columns here, against 600 in the smaller grid.
    EXPECT_EQ(tile.lonToColumn(8.5), 1800);
    EXPECT_EQ(tile.latToRow(55.25), 2700);
    ASSERT_TRUE(tile.renderToPng(4));
    // The picture size follows the grid: 3601 / 4 gives 900 pixels a side, where a 1201 tile gives
    // 300.
    EXPECT_EQ(QImage(QString::fromStdString(tile.getCachedImageName(4))).size(), QSize(900, 900));
}

TEST(TerrainDBTest, ATileOfNeitherSrtmSizeIsRefusedWithALogLine) {
    const std::filesystem::path folder = freshDir("srtm");
    // The smaller grid takes 1201 * 1201 samples of two bytes, 2,884,802 bytes. The size alone
    // decides, so a single byte either way is enough to refuse the file.
    const std::size_t srtm3 = 1201u * 1201 * 2;
    const struct {
        const char* what;
        std::size_t bytes;
    } cases[] = {{"a file cut after 700 rows", 700u * 1201 * 2 + 1}, {"one byte short", srtm3 - 1},
                 {"one byte more", srtm3 + 1}, {"empty", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startLogCapture();
        writeHgt(folder / "N55E008.hgt", constant(5), c.bytes);
        // The sample writer can only cut a full grid short, so the extra byte is added by
        // enlarging the file afterwards.
        if (c.bytes > srtm3) std::filesystem::resize_file(folder / "N55E008.hgt", c.bytes);
        TerrainDB tile = loadSrtm(folder / "N55E008.hgt");
        EXPECT_FALSE(tile.hasSamples());
        // A refused tile answers 0 although its samples were written as 5, so no part of the file
        // has been used.
        EXPECT_EQ(tile.getElevation(55.5, 8.5), 0);
        int lines = 0;
        // Other functions may log as well, so only the reader's own lines are counted; exactly one
        // is expected, with the true size and path.
        for (const LogLine& line : readLogLines())
            if (line.function == "TerrainDB::readLandBasedFile") {
                ++lines;
                EXPECT_EQ(line.message, "error, tile file of " + std::to_string(c.bytes) +
                                            " bytes holds neither 1201 x 1201 nor 3601 x 3601 samples, it is not read: " +
                                            (folder / "N55E008.hgt").string());
            }
        EXPECT_EQ(lines, 1);
    }
}

// A picture cached from an earlier reading of the tile at another grid is
// rendered again rather than stretched over the tile.
TEST(TerrainDBTest, ACachedPictureOfAnotherSizeIsRenderedAgain) {
    const std::filesystem::path path = freshDir("srtm1") / "N55E008.hgt";
    writeHgt(path, constant(100), SIZE_MAX, 3601);
    TerrainDB tile = loadSrtm(path);
    // 300 x 300 is what a 1201 grid would leave behind at reduction 4; the 3601 grid needs 900 x
    // 900.
    QImage stale(300, 300, QImage::Format_RGB32);
    // Magenta is no terrain colour, so a stale picture that was merely scaled up would give itself
    // away.
    stale.fill(Qt::magenta);
    // It is saved under the very name the tile looks for, before the picture is first requested.
    ASSERT_TRUE(stale.save(QString::fromStdString(tile.getCachedImageName(4)), "PNG"));
    const QImage image = tile.getTileImage(4);
    ASSERT_EQ(image.size(), QSize(900, 900));
    EXPECT_NE(image.pixelColor(450, 450), QColor(Qt::magenta));
    // The file on disk has to be replaced too, or the stale picture would be met again at the next
    // request.
    EXPECT_EQ(QImage(QString::fromStdString(tile.getCachedImageName(4))).size(), QSize(900, 900));
}

// Water bodies come from the tile server: a point far off the tile, or no
// number at all, becomes a pixel at a bounded distance, never an overflow.
TEST(TerrainDBTest, FarOffCoordinatesBecomeBoundedPixels) {
    TerrainDB tile = loadSrtm(srtmTile(constant(1)));
    const double huge = 1e300, inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // The bound is 1,048,576 pixels in either direction, far outside the tile yet small enough for
    // integer pixel arithmetic.
    const int limit = 1 << 20;
    EXPECT_EQ(tile.lonToColumn(huge), limit);
    EXPECT_EQ(tile.lonToColumn(-huge), -limit);
    EXPECT_EQ(tile.lonToColumn(inf), limit);
    // Rows count southwards from the northern edge, so the signs are the reverse of those for
    // latitudes.
    EXPECT_EQ(tile.latToRow(-huge), limit) << "south of the tile is below it";
    EXPECT_EQ(tile.latToRow(huge), -limit);
    // A NaN compares false with everything, so it has no natural side; it has to end on the lower
    // bound for both axes.
    EXPECT_EQ(tile.lonToColumn(nan), -limit);
    EXPECT_EQ(tile.latToRow(nan), -limit);
    // 500 degrees at 1200 columns each are 600,000, still below the bound, so the value is not
    // clamped.
    EXPECT_EQ(tile.lonToColumn(8.0 + 500.0), 1200 * 500) << "within the bound the scale holds";

    // A lake with one corner a world away still paints its part of the tile.
    KernalSettings::getInstance()->setTbMaxElevation(100);
    const std::filesystem::path path = srtmTile(constant(51));
    writeShapefile(path.parent_path() / "e008n55a.shp", 15,
                   {{{{{8.2, 55.2}, {1e300, 55.2}, {8.6, 55.6}, {8.2, 55.6}, {8.2, 55.2}}}}});
    // The tile is loaded after the shapefile is written, since the water bodies are looked for
    // beside it while it loads.
    TerrainDB withLake = loadSrtm(path);
    ASSERT_NE(withLake.getWaterBodies(), nullptr);
    ASSERT_TRUE(withLake.renderToPng(4));
    const QImage image(QString::fromStdString(withLake.getCachedImageName(4)));
    // Positions are computed in samples and divided by 4 to suit the reduced picture: 8.3 E is
    // about column 360 and so pixel 90.
    expectColour(image, withLake.lonToColumn(8.3) / 4, withLake.latToRow(55.5) / 4, RGB(0, 0, 255), "inside the lake");
}

TEST(TerrainDBTest, TileFilesThatAreNoTilesAreRefused) {
    const std::filesystem::path folder = freshDir("hostile");
    const PeakMemoryGrowth memory;
    // None of these can be read to its end as a tile: a FIFO can block and /dev/zero never ends.
    // Both readers have to give up without an exception and leave a tile with no samples.
    for (const HostileKind kind : {HostileKind::Fifo, HostileKind::LinkToDevZero, HostileKind::SparseZeros}) {
        SCOPED_TRACE(hostileName(kind));
        const std::filesystem::path hgt = placeHostileFile(kind, folder / "N55E008.hgt");
        EXPECT_FALSE(TerrainDB(SrtmTileKind, hgt.string(), 56, 8, 55, 9).hasSamples());
        const std::filesystem::path daz = placeHostileFile(kind, folder / "N6E9T5Ea.daz");
        EXPECT_FALSE(TerrainDB(GlobalTileKind, daz.string(), 60, 0, 50, 10).hasSamples());
    }
    // The bound covers all six attempts, so neither reader may take up such a file in bulk before
    // refusing it.
    EXPECT_LT(memory.bytes(), RefusalMemoryBound);
}

TEST(TerrainDBTest, GlobalTileGoldenFileInflatesInMemory) {
    // 10 per row down, minus 1 per column east, over 60..50 N, 0..10 E.
    const std::filesystem::path folder = freshDir("global");
    std::filesystem::copy_file(fixture("terrain/N6E9T5Ea.daz"), folder / "N6E9T5Ea.daz");
    TerrainDB tile(GlobalTileKind, (folder / "N6E9T5Ea.daz").string(), 60, 0, 50, 10);
    ASSERT_TRUE(tile.hasSamples());
    EXPECT_EQ(tile.getRows(), 300);
    // Row 299 is the last of 300, so 299 * 10 = 2990; the next check gives 7 * 10 - 12 = 58.
    EXPECT_EQ(tile.sample(299, 0), 2990);
    EXPECT_EQ(tile.sample(7, 12), 58);
    EXPECT_EQ(tile.getElevation(59.5, 0.5), 15 * 10 - 15);
    // The copied file has to remain the only entry in the folder, so the unpacked samples may not
    // pass through a file there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file is left";

    // A stream that ends early: what it did not supply is the mean of what it did.
    writeDaz(folder / "short.daz", [](int r, int) { return static_cast<std::int16_t>(r < 100 ? 10 : 0); }, 300 * 2 * 200);
    TerrainDB cut(GlobalTileKind, (folder / "short.daz").string(), 60, 0, 50, 10);
    ASSERT_TRUE(cut.hasSamples());
    // The stream supplies 200 of the 300 rows, 100 of them at 10 and 100 at 0, so the last row is
    // filled with their mean of 5.
    EXPECT_EQ(cut.sample(299, 299), 5);
    std::ofstream(folder / "garbage.daz", std::ios::binary) << "not a zlib stream";
    TerrainDB garbage(GlobalTileKind, (folder / "garbage.daz").string(), 60, 0, 50, 10);
    // A file that does not inflate leaves the tile without samples and its heights at 0, rather
    // than raising an exception.
    EXPECT_FALSE(garbage.hasSamples());
    EXPECT_EQ(garbage.getElevation(55, 5), 0);
}

TEST(TerrainDBTest, DrawnSizeChoosesThePictureReduction) {
    struct Case {
        int width, height, factor;
    };
    // Reductions are powers of two from 1 to 128. 1201 / 100 is about 12 and gives 16, 1201 / 5 is
    // about 240 and stops at 128, and a tile drawn larger than its grid stays at 1. With unequal
    // sides the smaller decides: 900 x 100 gives 16.
    const Case cases[] = {{300, 300, 4}, {100, 100, 16}, {5, 5, 128}, {1201, 1201, 1}, {1300, 1300, 1},
                          {600, 600, 2}, {900, 100, 16}, {1, 1, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(TerrainDB::factorForDrawnSize(1201, 1201, c.width, c.height), c.factor) << c.width << " x " << c.height;
}

TEST(TerrainDBTest, LandColourStopsFollowTheElevationSettings) {
    ColorGradient land = TerrainDB::makeLandGradient(0, 100);
    land.buildTable();
    std::vector<float> values;
    for (const ColorStop& s : land.getColorStops()) values.push_back(s.value);
    // Eleven stops divide the range into tenths, so the colours stretch with the settings instead
    // of sitting at fixed heights.
    EXPECT_EQ(values, (std::vector<float>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    // Reversed settings are swapped.
    ColorGradient reversed = TerrainDB::makeLandGradient(100, 0);
    EXPECT_EQ(reversed.getColor(100.0f), RGB(255, 255, 255));
    EXPECT_EQ(reversed.getColor(0.0f), RGB(204, 255, 217));
}

TEST(TerrainDBTest, PictureColoursStopsAndKeepsLowlandPlain) {
    KernalSettings::getInstance()->setTbMaxElevation(256);
    KernalSettings::getInstance()->setTbMinElevation(0);
    // Bands of rows at one height each: every band is flat inside, so unshaded.
    const std::int16_t heights[] = {-50, 0, 25, 51, 128, 230, 256, 3000};
    // The integer division maps rows 0 to 1200 onto bands 0 to 7; the last row gives 9600 / 1201 =
    // 7, so the index stays in range.
    const std::filesystem::path path = srtmTile([&](int r, int) { return heights[r * 8 / 1201]; });
    TerrainDB tile = loadSrtm(path);
    ASSERT_TRUE(tile.renderToPng(4));
    const QImage image(QString::fromStdString(tile.getCachedImageName(4)));
    ASSERT_EQ(image.size(), QSize(300, 300));
    EXPECT_EQ(tile.getCachedImageName(4), (path.parent_path() / "N55E008-4.png").string());
    const COLORREF expected[] = {RGB(204, 255, 217), RGB(204, 255, 217), RGB(153, 255, 166), RGB(128, 204, 115),
                                 RGB(255, 222, 154), RGB(115, 51, 51),   RGB(255, 255, 255), RGB(255, 255, 255)};
    // A band is 37.5 picture rows high and 18 steps in lands near its middle, away from the edges
    // where the height jump causes shading.
    for (int band = 0; band < 8; ++band)
        expectColour(image, 150, band * 300 / 8 + 18, expected[band], std::to_string(heights[band]).c_str());

    // Below sea level a global tile is blue.
    const std::filesystem::path daz = freshDir("global") / "N6E9T5Ea.daz";
    writeDaz(daz, constant(-10000));
    TerrainDB sea(GlobalTileKind, daz.string(), 60, 0, 50, 10);
    ASSERT_TRUE(sea.renderToPng(1));
    expectColour(QImage(QString::fromStdString(sea.getCachedImageName(1))), 100, 100, RGB(0, 0, 50), "-10000 m");
}

TEST(TerrainDBTest, HillShadingBrightensAndDarkensBy4PerNeighbour) {
    // The range has to reach well above the tile's heights of up to 1600 m, so that no sample sits
    // at the white end, where brightening could not show.
    KernalSettings::getInstance()->setTbMaxElevation(5000);
    // Rising to the east in the western half, falling to the east in the eastern half.
    TerrainDB tile = loadSrtm(srtmTile([](int, int c) { return static_cast<std::int16_t>(c < 600 ? 1000 + c : 2200 - c); }));
    ASSERT_TRUE(tile.renderToPng(4));
    const QImage image(QString::fromStdString(tile.getCachedImageName(4)));
    ColorGradient land = TerrainDB::makeLandGradient(0, 5000);
    // The sum is clamped before the cast, because a channel above 255 or below 0 would wrap round
    // in a BYTE.
    auto shifted = [](COLORREF c, int d) {
        return RGB(static_cast<BYTE>(std::clamp(GetRValue(c) + d, 0, 255)), static_cast<BYTE>(std::clamp(GetGValue(c) + d, 0, 255)),
                   static_cast<BYTE>(std::clamp(GetBValue(c) + d, 0, 255)));
    };
    // Two of the three north-western neighbours lie lower: darker by 8.
    expectColour(image, 50, 50, shifted(land.getColor(1200), -8), "rising eastwards");
    // Two lie higher: brighter by 8.
    expectColour(image, 200, 50, shifted(land.getColor(2200 - 800), 8), "falling eastwards");
    // The first row and column are never shaded.
    expectColour(image, 50, 0, land.getColor(1200), "top row");
    expectColour(image, 0, 50, land.getColor(1000), "left column");
}

TEST(TerrainDBTest, WaterBodiesAreFilledWithTheirIslandsLeftOpen) {
    KernalSettings::getInstance()->setTbMaxElevation(100);
    const std::filesystem::path path = srtmTile(constant(51));
    // Both rings belong to one shape: the outer is the shore, the inner an island that has to stay
    // unpainted.
    writeShapefile(path.parent_path() / "e008n55a.shp", 15,
                   {{{squareRing(8.2, 55.2, 8.6, 55.6), squareRing(8.35, 55.35, 8.45, 55.45)}}});
    TerrainDB tile = loadSrtm(path);
    ASSERT_NE(tile.getWaterBodies(), nullptr);
    ASSERT_TRUE(tile.renderToPng(4));
    const QImage image(QString::fromStdString(tile.getCachedImageName(4)));
    ColorGradient land = TerrainDB::makeLandGradient(0, 100);
    // The tile is flat at 51 m, so no shading is added and any dry pixel has exactly this colour.
    const COLORREF landColour = land.getColor(51);
    // Samples are divided by 4 to give picture pixels: 8.25 E is column 300 and so pixel 75.
    auto pixel = [&](double lat, double lon) { return std::pair(tile.lonToColumn(lon) / 4, tile.latToRow(lat) / 4); };
    auto [lakeX, lakeY] = pixel(55.25, 8.25);
    expectColour(image, lakeX, lakeY, RGB(0, 0, 255), "the lake");
    auto [islandX, islandY] = pixel(55.4, 8.4);
    expectColour(image, islandX, islandY, landColour, "the island");
    auto [dryX, dryY] = pixel(55.8, 8.8);
    expectColour(image, dryX, dryY, landColour, "outside the lake");

    // Two matching shapefiles: no water bodies at all.
    writeShapefile(path.parent_path() / "e008n55e.shp", 15, {{{squareRing(8.1, 55.1, 8.2, 55.2)}}});
    // The tile is loaded anew because the matching shapefiles are looked for during loading; with
    // two candidates neither is taken.
    EXPECT_EQ(loadSrtm(path).getWaterBodies(), nullptr);
}

TEST(TerrainDBTest, TileIsStretchedOntoTheViewWithoutGaps) {
    // 51 m is about a fifth of 256 m, which gives the flat colour (128, 204, 115) that the pixel
    // loop looks for.
    KernalSettings::getInstance()->setTbMaxElevation(256);
    const std::filesystem::path path = srtmTile(constant(51));
    // One limit serves both cases, so the second draw has to change to another reduction on a tile
    // that is already loaded.
    TerrainLimit limit(SrtmTileKind, path.string(), 56, 8, 55, 9);
    struct Case {
        const char* name;
        double pixelsPerDegree;
        const char* picture;
    };
    // At 20000 pixels a degree the tile is drawn far larger than its grid, so the full picture is
    // used. At 300 its width gives 1201 / 300, reduction 4; its height on the Mercator view is
    // larger, so the width decides.
    const Case cases[] = {
        {"zoomed far in: the tile covers the view", 20000, "N55E008-1.png"},
        {"about 300 pixels across", 300, "N55E008-4.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(400, 400, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        const MercatorTestView view(55.5, 8.5, c.pixelsPerDegree, image.rect());
        {
            QPainter painter(&image);
            limit.draw(painter, view);
        }
        EXPECT_TRUE(limit.isUsed());
        EXPECT_TRUE(std::filesystem::exists(path.parent_path() / c.picture));
        // These corners are where the view itself places the tile; in the zoomed case they lie far
        // outside the image.
        const QPoint nw = view.latLon2Client(56, 8), se = view.latLon2Client(55, 9);
        // Only the part of the tile inside the image can be checked, so the rectangle is cut to
        // the image before the loop.
        const QRect tile = QRect(nw, se).intersected(image.rect().adjusted(0, 0, -1, -1));
        int unpainted = 0;
        // The outermost pixels are left out, as rounding of the tile's edge may fall on either
        // side there.
        for (int y = tile.top() + 1; y < tile.bottom(); ++y)
            for (int x = tile.left() + 1; x < tile.right(); ++x)
                unpainted += image.pixelColor(x, y) != QColor(128, 204, 115);
        EXPECT_EQ(unpainted, 0);
        // Only when the tile leaves a margin is there background to check: drawing may not spill
        // over into the corner.
        if (tile != image.rect().adjusted(0, 0, -1, -1)) {
            EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::magenta));
        }
    }
    // Out of view: not used, nothing loaded.
    TerrainLimit away(SrtmTileKind, path.string(), 56, 8, 55, 9);
    QImage image(100, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    away.draw(painter, MercatorTestView(10, 10, 300, image.rect()));
    EXPECT_FALSE(away.isUsed());
    EXPECT_FALSE(away.isLoaded());
}

TEST(TerrainDBTest, MissingTileFileIsLoggedOnceAndDrawsNothing) {
    startLogCapture();
    const std::filesystem::path path = freshDir("srtm") / "N10E010.hgt";
    TerrainLimit limit(SrtmTileKind, path.string(), 11, 10, 10, 11);
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    const MercatorTestView view(10.5, 10.5, 50, image.rect());
    {
        // The painter lives in its own block, so that it has finished with the image before pixels
        // are read.
        QPainter painter(&image);
        limit.draw(painter, view);
        limit.draw(painter, view);
    }
    // The third attempt on the missing file, after two draws: it answers 0 and adds no second log
    // line.
    EXPECT_EQ(limit.getElevation(10.5, 10.5), 0);
    EXPECT_FALSE(limit.isLoaded());
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::magenta));
    int lines = 0;
    for (const LogLine& line : readLogLines()) lines += line.function == "TerrainLimit::loadTile";
    EXPECT_EQ(lines, 1);
    // The direct reader still reports the missing file as the program's exception.
    EXPECT_THROW({ TerrainDB tile(SrtmTileKind, path.string(), 11, 10, 10, 11); }, ZelvoCException);
    // Once the file is there the tile loads.
    writeHgt(path, constant(7));
    // The same limit object tries again and now loads the tile, so the earlier failure silences
    // only the log line and not the loading.
    EXPECT_EQ(limit.getElevation(10.5, 10.5), 7);
}
