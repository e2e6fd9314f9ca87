#include "Esri/ESRIFile.h"

#include "Esri/ShapefileBuilder.h"
#include "Exceptions/LogFileTestSupport.h"
#include "FastPlot/PlotView.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace zelvo::test;

namespace {

const SHPPolygonZ& polygon(const ESRIFile& file, std::size_t i) {
    return dynamic_cast<const SHPPolygonZ&>(*file.getShapes().at(i));
}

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
    int latToRow(double latitude) const override { return static_cast<int>(100 - latitude); }
};

const QColor Land(204, 255, 217);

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
    ShapeRecord nullShape;
    nullShape.null = true;
    ShapeRecord tooManyPoints = ring;
    tooManyPoints.claimedPoints = 1000000;
    ShapeRecord tooManyParts = ring;
    tooManyParts.claimedParts = 3;
    ShapeRecord partBeyondPoints = twoRings;
    partBeyondPoints.claimedPoints = 4;
    ShapeRecord negativeCount = ring;
    negativeCount.claimedPoints = -5;

    struct Case {
        const char* name;
        std::vector<ShapeRecord> records;
        bool result;
        std::vector<int> pointCounts; // of the shapes kept, in order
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startLogCapture();
        const std::filesystem::path path = freshDir("shp") / "water.shp";
        writeShapefile(path, ESRIFile::PolygonZType, c.records);
        ESRIFile file(path.string());
        EXPECT_EQ(file.wasReadCompletely(), c.result);
        ASSERT_EQ(file.getShapes().size(), c.pointCounts.size());
        for (std::size_t i = 0; i < c.pointCounts.size(); ++i) {
            const SHPPolygonZ& shape = polygon(file, i);
            EXPECT_EQ(shape.numPoints, c.pointCounts[i]);
            // The heights of every kept record are its own: no record started inside another.
            EXPECT_EQ(shape.zValues.back(), c.pointCounts[i] - 1.0);
        }
        const auto messages = loggedMessages("ESRIFile::readPolygonZ");
        if (c.failures == 0) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 3u);
            EXPECT_EQ(messages[1], "   total number of SHPPolygonZ in file: " + std::to_string(c.records.size()));
            EXPECT_EQ(messages[2], "    SHPPolygonZ(s) that failed to read: " + std::to_string(c.failures));
        }
    }
}

TEST(ESRIFileTest, MeasuresAreReadOnlyWhenTheRecordCarriesThem) {
    const std::filesystem::path path = freshDir("shp") / "m.shp";
    writeShapefile(path, 15, {{{squareRing(0, 0, 1, 1)}, true}, {{squareRing(0, 0, 1, 1)}, false}});
    ESRIFile file(path.string());
    ASSERT_EQ(file.getShapes().size(), 2u);
    EXPECT_TRUE(polygon(file, 0).hasMeasures);
    EXPECT_EQ(polygon(file, 0).mValues, std::vector<double>(5, 0.5));
    EXPECT_EQ(polygon(file, 0).mRange[1], 1.0);
    EXPECT_FALSE(polygon(file, 1).hasMeasures);
    EXPECT_EQ(polygon(file, 1).points[2].x, 1.0);
    EXPECT_EQ(polygon(file, 1).points[2].y, 1.0);
    EXPECT_EQ(file.getHeader().fileCode, 9994);
    EXPECT_EQ(file.getHeader().shapeType, 15);
}

TEST(ESRIFileTest, FilesThatGiveNoShapes) {
    startLogCapture();
    const std::filesystem::path folder = freshDir("shp");

    writeShapefile(folder / "lines.shp", 5, {{{squareRing(0, 0, 1, 1)}}});
    ESRIFile otherType((folder / "lines.shp").string());
    EXPECT_TRUE(otherType.wasReadCompletely()) << "another shape type is no failure";
    EXPECT_TRUE(otherType.getShapes().empty());
    EXPECT_EQ(loggedMessages("ESRIFile::readShapeFile"),
              (std::vector<std::string>{"error, unknown header.shapeType: 5",
                                        "                           file: " + (folder / "lines.shp").string()}));

    ESRIFile missing((folder / "none.shp").string());
    EXPECT_FALSE(missing.wasReadCompletely());

    std::ofstream(folder / "short.shp", std::ios::binary) << std::string(60, '\0');
    ESRIFile shortHeader((folder / "short.shp").string());
    EXPECT_FALSE(shortHeader.wasReadCompletely());

    // A file cut inside its last record keeps the records before it.
    std::string bytes = shapefileBytes(15, {{{squareRing(0, 0, 1, 1)}}, {{squareRing(2, 2, 3, 3)}}});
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
    writeShapefile(path, 15,
                   {{{squareRing(10, 10, 50, 50), squareRing(20, 20, 40, 40)}}, {{triangle, lastPart}}});
    ESRIFile file(path.string());
    ASSERT_EQ(file.getShapes().size(), 2u);

    const QImage image = paintShapes(file, 1);
    const QColor blue(0, 0, 255);
    EXPECT_EQ(image.pixelColor(15, 100 - 15), blue) << "inside the ring";
    EXPECT_EQ(image.pixelColor(30, 100 - 30), Land) << "on the island";
    EXPECT_EQ(image.pixelColor(5, 100 - 5), Land) << "outside the lake";
    EXPECT_EQ(image.pixelColor(85, 100 - 70), blue) << "the earlier three-point part is filled";
    EXPECT_EQ(image.pixelColor(20, 100 - 92), Land) << "the last three-point part is skipped";

    // Factor 2 halves the pixels.
    const QImage half = paintShapes(file, 2);
    EXPECT_EQ(half.pixelColor(7, 50 - 7), blue);
    EXPECT_EQ(half.pixelColor(15, 50 - 15), Land);
}

TEST(ESRIFileTest, ShapesDrawOnTheChartAsLines) {
    class View : public PlotView {
    public:
        QPoint geo2Client(const GeoPos& p) const override {
            return QPoint(static_cast<int>(p.getLon() * 10), static_cast<int>(100 - p.getLat() * 10));
        }
        QRect getClientRect() const override { return QRect(0, 0, 100, 100); }
        bool intersectsView(const GeoPosRect&) const override { return true; }
    };
    const std::filesystem::path path = freshDir("shp") / "lake.shp";
    writeShapefile(path, 15, {{{squareRing(1, 1, 5, 5), squareRing(2, 2, 3, 3)}}});
    ESRIFile file(path.string());
    ASSERT_EQ(file.getShapes().size(), 1u);
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        file.getShapes()[0]->drawOnChart(painter, View());
    }
    const QColor outer = image.pixelColor(30, 90), inner = image.pixelColor(25, 80);
    EXPECT_GT(outer.blue(), outer.green()) << "the first part is blue";
    EXPECT_GT(inner.green(), inner.blue()) << "further parts are green";
}
