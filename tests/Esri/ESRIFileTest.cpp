/*
 * Checks how ESRIFile reads, paints and draws polygon shapefiles, using files written to a fresh
 * folder by the shapefile builder. Most tests follow one path: build records, some with counts or
 * coordinates that lie, write them, construct an ESRIFile, then compare wasReadCompletely, the
 * shapes kept and the log. The log is shared state, so a test that checks messages calls
 * startLogCapture before it constructs the file. The painting tests render into a small QImage and
 * probe single pixels, and two tests also bound the memory that reading may take.
 */
#include "Esri/ESRIFile.h"

#include "Esri/ShapefileBuilder.h"
#include "Exceptions/LogFileTestSupport.h"
#include "FastPlot/PlotView.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>

using namespace zelvo::test;

namespace {

// Both steps throw on a mismatch, at for an index past the end and the reference cast for a shape
// of another type, so a wrong result fails the test instead of reading a foreign object.
const SHPPolygonZ& polygon(const ESRIFile& file, std::size_t i) {
    return dynamic_cast<const SHPPolygonZ&>(*file.getShapes().at(i));
}

// Keeps the order of the log and drops what other functions wrote, so a test can count and index
// the messages of one reader alone.
std::vector<std::string> loggedMessages(const std::string& function) {
    std::vector<std::string> out;
    for (const LogLine& line : readLogLines())
        if (line.function == function) out.push_back(line.message);
    return out;
}

// Column = longitude, row = 100 - latitude: a 100 x 100 picture of the unit square x 100.
class PlainConverter : public ShapeCoordinateConverter {
public:
    int lonToColumn(double longitude) const override { return static_cast<int>(longitude); }
    // Rows grow downwards while latitude grows upwards: latitude 15 lands on row 85.
    int latToRow(double latitude) const override { return static_cast<int>(100 - latitude); }
};

// Serves both as the background and as the land brush, so a pixel of this colour says that no
// water shows there, not whether it was painted.
const QColor Land(204, 255, 217);

// The picture shrinks with the factor, 100 x 100 at factor 1 and 50 x 50 at factor 2, while the
// converter keeps giving full-size columns and rows; the scaling is left to paint.
QImage paintShapes(const ESRIFile& file, int factor) {
    QImage image(100 / factor, 100 / factor, QImage::Format_ARGB32);
    image.fill(Land);
    QPainter painter(&image);
    file.paint(painter, PlainConverter(), factor, QBrush(Land), QBrush(QColor(0, 0, 255)));
    return image;
}

} // namespace

TEST(ESRIFileTest, RecordsAreReadWithinTheirLengths) {
    const ShapeRecord ring{{squareRing(0, 0, 10, 10)}};
    const ShapeRecord measured{{squareRing(20, 20, 30, 30)}, true};
    ShapeRecord twoRings{{squareRing(0, 0, 50, 50), squareRing(10, 10, 20, 20)}};
    // A null record has neither counts nor points, only the shape type 0.
    ShapeRecord nullShape;
    nullShape.null = true;
    // Only the stored count lies. The record still holds five points, so a reader that followed
    // the count would run on into the records after it.
    ShapeRecord tooManyPoints = ring;
    tooManyPoints.claimedPoints = 1000000;
    ShapeRecord tooManyParts = ring;
    // Three parts are claimed where one start index is stored, so whatever is read as the second
    // and third index is really point data.
    tooManyParts.claimedParts = 3;
    // The two rings start at points 0 and 5. With 4 points claimed, the second start lies outside
    // the points although the record is long enough.
    ShapeRecord partBeyondPoints = twoRings;
    partBeyondPoints.claimedPoints = 4;
    ShapeRecord negativeCount = ring;
    negativeCount.claimedPoints = -5;

    struct Case {
        const char* name;
        std::vector<ShapeRecord> records;
        bool result;
        std::vector<int> pointCounts; // of the shapes kept, in order
        // Records expected to fail, which is also the number in the reader's closing summary.
        int failures;
    };
    const Case cases[] = {
        {"with and without measures", {ring, measured, twoRings}, true, {5, 5, 10}, 0},
        {"a null record among polygons", {ring, nullShape, measured}, false, {5, 5}, 1},
        {"more points than the record holds", {tooManyPoints, measured}, false, {5}, 1},
        {"more parts than the record holds", {ring, tooManyParts, ring}, false, {5, 5}, 1},
        {"a part starting beyond the points", {partBeyondPoints, ring}, false, {5}, 1},
        {"a negative count", {negativeCount, measured}, false, {5}, 1},
    };
    // In the failing cases a good record follows the bad one, so the shape count also proves that
    // reading resumes at the right place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startLogCapture();
        const std::filesystem::path path = freshDir("shp") / "water.shp";
        writeShapefile(path, ESRIFile::PolygonZType, c.records);
        ESRIFile file(path.string());
        EXPECT_EQ(file.wasReadCompletely(), c.result);
        // Must stop the test on a mismatch, because the loop below indexes the shapes by the
        // expected count.
        ASSERT_EQ(file.getShapes().size(), c.pointCounts.size());
        for (std::size_t i = 0; i < c.pointCounts.size(); ++i) {
            const SHPPolygonZ& shape = polygon(file, i);
            EXPECT_EQ(shape.numPoints, c.pointCounts[i]);
            // The heights of every kept record are its own: no record started inside another.
            EXPECT_EQ(shape.zValues.back(), c.pointCounts[i] - 1.0);
        }
        // A clean read logs nothing. A failure gives three messages: the first is left unchecked
        // here, the other two are the totals.
        const auto messages = loggedMessages("ESRIFile::readPolygonZ");
        if (c.failures == 0) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 3u);
            // The total counts every record in the file, failed ones included: ring, null and
            // measured give 3 in total with 1 failed.
            EXPECT_EQ(messages[1], "   total number of SHPPolygonZ in file: " + std::to_string(c.records.size()));
            EXPECT_EQ(messages[2], "    SHPPolygonZ(s) that failed to read: " + std::to_string(c.failures));
        }
    }
}

TEST(ESRIFileTest, MeasuresAreReadOnlyWhenTheRecordCarriesThem) {
    const std::filesystem::path path = freshDir("shp") / "m.shp";
    // The same ring with and without measures. The second record simply ends after its heights, so
    // the reader has to tell the two apart by the record's length.
    writeShapefile(path, 15, {{{squareRing(0, 0, 1, 1)}, true}, {{squareRing(0, 0, 1, 1)}, false}});
    ESRIFile file(path.string());
    ASSERT_EQ(file.getShapes().size(), 2u);
    EXPECT_TRUE(polygon(file, 0).hasMeasures);
    // The builder writes 0.5 as the measure of each of the ring's five points and 0 to 1 as their
    // range.
    EXPECT_EQ(polygon(file, 0).mValues, std::vector<double>(5, 0.5));
    EXPECT_EQ(polygon(file, 0).mRange[1], 1.0);
    EXPECT_FALSE(polygon(file, 1).hasMeasures);
    // Point 2 is the corner opposite the start, (1, 1) in this ring, which shows that the points
    // are intact in a record without measures.
    EXPECT_EQ(polygon(file, 1).points[2].x, 1.0);
    EXPECT_EQ(polygon(file, 1).points[2].y, 1.0);
    EXPECT_EQ(file.getHeader().fileCode, 9994);
    EXPECT_EQ(file.getHeader().shapeType, 15);
}

TEST(ESRIFileTest, FilesThatGiveNoShapes) {
    startLogCapture();
    const std::filesystem::path folder = freshDir("shp");

    // Only the header says type 5, the record itself is still written as type 15, so the header's
    // type alone must turn the file away.
    writeShapefile(folder / "lines.shp", 5, {{{squareRing(0, 0, 1, 1)}}});
    ESRIFile otherType((folder / "lines.shp").string());
    EXPECT_TRUE(otherType.wasReadCompletely()) << "another shape type is no failure";
    EXPECT_TRUE(otherType.getShapes().empty());
    EXPECT_EQ(loggedMessages("ESRIFile::readShapeFile"),
              (std::vector<std::string>{"error, unknown header.shapeType: 5",
                                        "                           file: " + (folder / "lines.shp").string()}));

    ESRIFile missing((folder / "none.shp").string());
    EXPECT_FALSE(missing.wasReadCompletely());

    // 60 bytes are fewer than the 100 of a shapefile header.
    std::ofstream(folder / "short.shp", std::ios::binary) << std::string(60, '\0');
    ESRIFile shortHeader((folder / "short.shp").string());
    EXPECT_FALSE(shortHeader.wasReadCompletely());

    // A file cut inside its last record keeps the records before it.
    std::string bytes = shapefileBytes(15, {{{squareRing(0, 0, 1, 1)}}, {{squareRing(2, 2, 3, 3)}}});
    // The last record ends with its heights, so this removes the final one and two bytes of the
    // one before it. Header and record lengths still promise the full size.
    bytes.resize(bytes.size() - 10);
    std::ofstream(folder / "cut.shp", std::ios::binary) << bytes;
    ESRIFile cut((folder / "cut.shp").string());
    EXPECT_FALSE(cut.wasReadCompletely());
    EXPECT_EQ(cut.getShapes().size(), 1u);
}

TEST(ESRIFileTest, RingIsFilledAndItsIslandLeftOpen) {
    const std::filesystem::path path = freshDir("shp") / "lake.shp";
    // The lake's ring and an island in it, as one shape, and a second shape of
    // two parts: a triangle (filled: it is not the last part) and a last part
    // of three points (skipped: its last point is not painted, so two remain).
    const std::vector<ShapePoint> triangle = {{60, 60}, {90, 60}, {90, 90}};
    const std::vector<ShapePoint> lastPart = {{0, 90}, {30, 90}, {30, 99}};
    // Both squares run in the same direction, so the island cannot be recognised by its
    // orientation, only by its place in the shape.
    writeShapefile(path, 15,
                   {{{squareRing(10, 10, 50, 50), squareRing(20, 20, 40, 40)}}, {{triangle, lastPart}}});
    ESRIFile file(path.string());
    ASSERT_EQ(file.getShapes().size(), 2u);

    // At factor 1 the point (longitude, latitude) is probed at column longitude, row 100 -
    // latitude. The point (20, 92) lies within the last part, whose slanted side passes latitude
    // 96 there, so the missing blue really shows that the part was skipped.
    const QImage image = paintShapes(file, 1);
    const QColor blue(0, 0, 255);
    EXPECT_EQ(image.pixelColor(15, 100 - 15), blue) << "inside the ring";
    EXPECT_EQ(image.pixelColor(30, 100 - 30), Land) << "on the island";
    EXPECT_EQ(image.pixelColor(5, 100 - 5), Land) << "outside the lake";
    EXPECT_EQ(image.pixelColor(85, 100 - 70), blue) << "the earlier three-point part is filled";
    EXPECT_EQ(image.pixelColor(20, 100 - 92), Land) << "the last three-point part is skipped";

    // Factor 2 halves the pixels.
    const QImage half = paintShapes(file, 2);
    // (7, 43) corresponds to about (15, 85) in the full picture, in the ring, and (15, 35) to (30,
    // 70), on the island.
    EXPECT_EQ(half.pixelColor(7, 50 - 7), blue);
    EXPECT_EQ(half.pixelColor(15, 50 - 15), Land);
}

TEST(ESRIFileTest, ShapesDrawOnTheChartAsLines) {
    class View : public PlotView {
    public:
        // Ten pixels to a degree with north up: the outer ring covers columns 10 to 50 and rows 50
        // to 90, the inner one columns 20 to 30 and rows 70 to 80.
        QPoint geo2Client(const GeoPos& p) const override {
            return QPoint(static_cast<int>(p.getLon() * 10), static_cast<int>(100 - p.getLat() * 10));
        }
        QRect getClientRect() const override { return QRect(0, 0, 100, 100); }
        // Accepts every rectangle, so no shape is left out as lying off the view.
        bool intersectsView(const GeoPosRect&) const override { return true; }
    };
    const std::filesystem::path path = freshDir("shp") / "lake.shp";
    writeShapefile(path, 15, {{{squareRing(1, 1, 5, 5), squareRing(2, 2, 3, 3)}}});
    ESRIFile file(path.string());
    ASSERT_EQ(file.getShapes().size(), 1u);
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&image);
        file.getShapes()[0]->drawOnChart(painter, View());
    }
    // Both probes sit on the lower edge of a ring. Comparing channels leaves the exact shade open,
    // yet still fails on the white background, where they are equal.
    const QColor outer = image.pixelColor(30, 90), inner = image.pixelColor(25, 80);
    EXPECT_GT(outer.blue(), outer.green()) << "the first part is blue";
    EXPECT_GT(inner.green(), inner.blue()) << "further parts are green";
}

TEST(ESRIFileTest, ReadingStopsAtTheHeadersLengthAndAtARecordThatCannotBe) {
    const std::filesystem::path folder = freshDir("shp");
    const ShapeRecord ring{{squareRing(0, 0, 1, 1)}};
    const std::string two = shapefileBytes(15, {ring, ring});
    const std::string one = shapefileBytes(15, {ring});
    // Overwrites bytes 24 to 27, where the header keeps the file length in 16-bit words, highest
    // byte first. The file with one ring has 292 bytes, so 146 is stored.
    const auto withDeclaredLength = [](std::string bytes, std::int64_t length) {
        for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<char>(((length / 2) >> (24 - 8 * i)) & 0xFF);
        return bytes;
    };
    ShapeRecord nan = ring;
    nan.rings[0][2].x = std::numeric_limits<double>::quiet_NaN();
    ShapeRecord infinite = ring;
    infinite.rings[0][1].y = -std::numeric_limits<double>::infinity();

    struct Case {
        const char* what;
        std::string bytes;
        std::uintmax_t zerosAfter;
        bool result;
        std::size_t shapes;
        const char* logged; // the first reader's message, empty when none
    };
    // A declared length may hide records, as in the first case, where the second ring lies past
    // the end and is ignored without a failure. After a point that is no number reading goes on
    // with the next record, but a record without a shape ends it.
    const Case cases[] = {
        {"bytes past the declared length belong to no record", withDeclaredLength(two, static_cast<std::int64_t>(one.size())),
         0, true, 1, ""},
        {"a declared length shorter than the header", withDeclaredLength(two, 60), 0, false, 0,
         "error, the header gives a file length of 60 bytes, less than the header itself: "},
        // Sparse: 32 MB of zeros after the records, inside the declared length.
        {"a tail of zeros", withDeclaredLength(one, static_cast<std::int64_t>(one.size()) + 32 * 1024 * 1024),
         32 * 1024 * 1024, false, 1, "error, record 0 holds no shape, the rest of the file is not read"},
        {"a point that is no number", shapefileBytes(15, {ring, nan, ring}), 0, false, 2,
         "error, record 2 has a point that is no number"},
        {"an infinite point", shapefileBytes(15, {infinite, ring}), 0, false, 1,
         "error, record 1 has a point that is no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startLogCapture();
        const std::filesystem::path path = folder / "water.shp";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        // Growing the file this way adds zeros without building them in memory, which would spoil
        // the measurement below.
        if (c.zerosAfter) std::filesystem::resize_file(path, c.bytes.size() + c.zerosAfter);
        // Starts after the file is on disk, so that it spans the reading and not the writing.
        const PeakMemoryGrowth memory;
        ESRIFile file(path.string());
        EXPECT_EQ(file.wasReadCompletely(), c.result);
        EXPECT_EQ(file.getShapes().size(), c.shapes);
        std::vector<std::string> messages;
        // Messages are grouped by function in this order, not by time, so messages[0] comes from
        // the innermost reader that logged anything.
        for (const char* function : {"SHPShapeType::read", "SHPPolygonZ::readContent", "ESRIFile::readPolygonZ"})
            for (const std::string& m : loggedMessages(function)) messages.push_back(m);
        if (*c.logged == '\0') {
            EXPECT_TRUE(messages.empty());
        } else if (messages.empty()) {
            ADD_FAILURE() << "nothing logged";
        } else {
            // Compares only the beginning, as the expected texts leave out what follows, such as
            // the path.
            EXPECT_EQ(messages[0].rfind(c.logged, 0), 0u) << messages[0];
        }
        EXPECT_LT(memory.bytes(), RefusalMemoryBound);
    }
}

TEST(ESRIFileTest, WhatIsNoShapefileAtAllIsRefusedWhole) {
    const std::filesystem::path folder = freshDir("shp");
    // Despite its name this is a complete file with one ring, so the content handed to
    // placeHostileFile starts like a real shapefile.
    const std::string header = shapefileBytes(15, {{{squareRing(0, 0, 1, 1)}}});
    const PeakMemoryGrowth memory;
    for (const HostileKind kind : allHostileKinds()) {
        SCOPED_TRACE(hostileName(kind));
        startLogCapture();
        const std::filesystem::path path = placeHostileFile(kind, folder / "water.shp", header);
        ESRIFile file(path.string());
        EXPECT_FALSE(file.wasReadCompletely());
        EXPECT_TRUE(file.getShapes().empty());
        const auto messages = loggedMessages("ESRIFile::readShapeFile");
        // Exactly one message means that the file was refused up front and no later check added
        // its own.
        ASSERT_EQ(messages.size(), 1u);
        // 67108864 bytes are 64 MiB. The sparse file is refused for its size, each other kind for
        // not being a regular file.
        EXPECT_EQ(messages[0], kind == HostileKind::SparseZeros
                                   ? "error, file is larger than 67108864 bytes, it is not read: " + path.string()
                                   : "error, file is not a regular file: " + path.string());
    }
    EXPECT_LT(memory.bytes(), RefusalMemoryBound);
}
