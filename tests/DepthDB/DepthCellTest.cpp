/*
 * Checks the grid of depth bins laid over a latitude/longitude rectangle: how a position maps to a
 * bin, how soundings add up there, how the nearest one is found and how the bins are painted. A
 * cell is built from the bins per side, south, west, height and width, filled with addDepth and
 * then queried or painted. The painting tests show one degree by one degree on 100 by 100 pixels,
 * so a position (lat, lon) lands on pixel (100 lon, 100 - 100 lat).
 */
#include "DepthDB/DepthCell.h"

#include "ColorGrades/ColorGradient.h"
#include "DepthDB/DepthDB.h"
#include "Exceptions/ZelvoCException.h"
#include "Registry/SettingsPaths.h"
#include "TestChartView.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using zelvo::platform::RGB;

namespace {

QImage blank(int w = 100, int h = 100) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

bool isRed(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 0, 0); }
bool isWhite(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }

} // namespace

// The index is column times 4 plus row, with rows counted from the south and columns from the
// west. For (50.0, 10.6) the column is 0.6 / 2 * 4 = 1.2, cut to 1, and the row is 0, which gives
// 4. The south and west edges belong to the grid, the north and east edges give -1.
TEST(DepthCellTest, BinIndexTable) {
    DepthCell cell(4, 50.0, 10.0, 1.0, 2.0);
    EXPECT_EQ(cell.binCount, 16);
    EXPECT_DOUBLE_EQ(cell.north, 51.0);
    EXPECT_DOUBLE_EQ(cell.east, 12.0);
    const struct {
        double lat, lon;
        int index;
    } cases[] = {
        {50.0, 10.0, 0}, {50.3, 10.0, 1}, {50.0, 10.6, 4}, {50.99, 11.99, 15},
        {51.0, 10.0, -1}, {50.0, 12.0, -1}, {49.99, 11.0, -1}, {50.5, 9.99, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(cell.getBinIndex(c.lat, c.lon), c.index) << c.lat << " " << c.lon;
}

TEST(DepthCellTest, AGridTooLargeToCountIsRefusedLikeAFailedAllocation) {
    try {
        // 70000 * 70000 is 4,900,000,000, more than a 32-bit int holds. Cut to 32 bits it would be
        // 605,032,704, a positive count that looks usable, so testing the product for a negative
        // sign would not catch it.
        DepthCell cell(70000, 50.0, 10.0, 1.0, 2.0);
        FAIL() << "a grid of 70000 x 70000 bins was made";
    } catch (const ZelvoCException& e) {
        EXPECT_EQ(e.getMessage(), "fatal error, could not allocate space for depth data");
        EXPECT_EQ(e.getFunction(), "DepthCell::allocateRAM");
    }
}

TEST(DepthCellTest, SoundingsAverageInTheirBinAndOutsidersAreRefused) {
    DepthCell cell(4, 50.0, 10.0, 1.0, 2.0);
    EXPECT_TRUE(cell.addDepth(DepthRecord(50.1, 10.1, 10.0)));
    EXPECT_TRUE(cell.addDepth(DepthRecord(50.2, 10.2, 20.0)));
    EXPECT_TRUE(cell.getBin(0).valid);
    EXPECT_EQ(cell.getBin(0).count, 2);
    EXPECT_DOUBLE_EQ(cell.getBin(0).getAverage().depth, 15.0);
    // Latitude 52 lies beyond the north edge at 51, so the sounding is refused and the count below
    // must still find bin 0 alone.
    EXPECT_FALSE(cell.addDepth(DepthRecord(52.0, 10.1, 99.0)));
    int valid = 0;
    for (int i = 0; i < cell.binCount; ++i) valid += cell.getBin(i).valid ? 1 : 0;
    EXPECT_EQ(valid, 1);
    // A deleted record lands in its bin but is not counted.
    EXPECT_TRUE(cell.addDepth(DepthRecord(50.9, 11.9, DeletedDepth)));
    EXPECT_FALSE(cell.getBin(15).valid);
}

TEST(DepthCellTest, NearestSounding) {
    DepthCell empty(4, 50.0, 10.0, 1.0, 2.0);
    // -7 is no bin index, so it shows that a search without a result leaves the caller's variable
    // untouched.
    int index = -7;
    EXPECT_FALSE(empty.findNearestDepth(GeoPos(50.5, 11.0), index));
    EXPECT_EQ(index, -7);

    DepthCell cell(4, 50.0, 10.0, 1.0, 2.0);
    cell.addDepth(DepthRecord(50.1, 10.1, 5.0));  // bin 0
    cell.addDepth(DepthRecord(50.9, 11.9, 6.0));  // bin 15
    cell.addDepth(DepthRecord(50.6, 11.1, 7.0));  // bin 10
    ASSERT_TRUE(cell.findNearestDepth(GeoPos(50.85, 11.8), index));
    EXPECT_EQ(index, 15);
    ASSERT_TRUE(cell.findNearestDepth(GeoPos(50.55, 11.0), index));
    EXPECT_EQ(index, 10);

    // Two soundings at the same distance: the lower index wins.
    DepthCell tie(4, 50.0, 10.0, 1.0, 2.0);
    tie.addDepth(DepthRecord(50.1, 10.5, 5.0)); // bin 4
    tie.addDepth(DepthRecord(50.1, 11.5, 6.0)); // bin 12
    // Both lie half a degree of longitude from the query on the same latitude, one in column 1 and
    // one in column 3.
    ASSERT_TRUE(tie.findNearestDepth(GeoPos(50.1, 11.0), index));
    EXPECT_EQ(index, 4);
}

TEST(DepthCellTest, MarksAreACrossWithACircleOnlyForASingleSounding) {
    DepthCell cell(4, 0.0, 0.0, 1.0, 1.0);
    cell.addDepth(DepthRecord(0.2, 0.2, 5.0));   // one sounding, pixel (20, 80)
    cell.addDepth(DepthRecord(0.8, 0.8, 5.0));   // two soundings, pixel (80, 20)
    cell.addDepth(DepthRecord(0.8, 0.8, 7.0));
    TestChartView view(0, 0, 1, 1, 100, 100);
    QImage image = blank();
    {
        // The inner scope ends the painter, and with it the drawing, before the pixels are read.
        QPainter painter(&image);
        cell.paintDepthMarks(painter, view);
    }
    for (const auto& [x, y] : {std::pair{20, 80}, std::pair{80, 20}}) {
        EXPECT_TRUE(isRed(image, x, y));
        EXPECT_TRUE(isRed(image, x - 2, y));
        EXPECT_TRUE(isRed(image, x + 2, y));
        EXPECT_TRUE(isRed(image, x, y - 2));
        EXPECT_TRUE(isRed(image, x, y + 2));
    }
    // The circle's outline passes the diagonal corners of the cross's box.
    int ringSingle = 0, ringDouble = 0;
    for (int dx : {-2, 2})
        for (int dy : {-1, 1}) {
            // These points lie two pixels sideways and one up or down, off both arms of the cross,
            // so only a circle can colour them.
            ringSingle += isWhite(image, 20 + dx, 80 + dy) ? 0 : 1;
            ringDouble += isWhite(image, 80 + dx, 20 + dy) ? 0 : 1;
        }
    EXPECT_GT(ringSingle, 0);
    EXPECT_EQ(ringDouble, 0);
}

TEST(DepthCellTest, CirclesOnlyInsideTheClientAreaInTheGradientColour) {
    ColorGradient gradient;
    gradient.setColorStop(ColorStop(RGB(255, 0, 0), 0.0f));
    gradient.setColorStop(ColorStop(RGB(0, 0, 255), 100.0f));
    // The grid is 1.2 degrees wide while the view shows one, so the sounding at 1.01 enters the
    // grid and it is the painting that has to drop it.
    DepthCell cell(8, 0.0, 0.0, 1.0, 1.2);
    cell.addDepth(DepthRecord(0.5, 0.5, 0.0));    // pixel (50, 50)
    cell.addDepth(DepthRecord(0.5, 1.01, 100.0)); // pixel (101, 50): one outside
    TestChartView view(0, 0, 1, 1, 100, 100);
    QImage image = blank(130, 100);
    {
        QPainter painter(&image);
        cell.paintDepthCircles(painter, gradient, view);
    }
    EXPECT_EQ(image.pixel(50, 50), qRgb(255, 0, 0));
    // This pixel is about 7.1 from the centre and still filled; (62, 50) is 12 away and white, so
    // the circle's edge falls between the two.
    EXPECT_EQ(image.pixel(45, 55), qRgb(255, 0, 0));
    EXPECT_TRUE(isWhite(image, 62, 50));
    EXPECT_TRUE(isWhite(image, 101, 50)); // not drawn although the picture is wider
}

TEST(DepthCellTest, FiguresStandAtTheAveragedPositionsWithTheAveragedDepths) {
    zelvo::test::freshDir();
    setDepthPath((zelvo::test::freshDir("depths") / "").string());
    // Font and colour are static settings that are loaded when the instance starts, so it must run
    // before they are compared below.
    DepthDB::getInstance();
    DepthCell cell(4, 0.0, 0.0, 1.0, 1.0);
    cell.addDepth(DepthRecord(0.1, 0.1, 10.0));
    cell.addDepth(DepthRecord(0.2, 0.2, 20.0));
    TestChartView view(0, 0, 1, 1, 100, 100);
    QImage image = blank();
    {
        QPainter painter(&image);
        cell.paintDepthValues(painter, view);
    }
    ASSERT_EQ(view.labels.size(), 1u);
    EXPECT_DOUBLE_EQ(view.labels[0].depth, 15.0);
    // Both soundings fall into bin 0. Their mean position (0.15, 0.15) gives x = 15 and y = 100 -
    // 15 = 85.
    EXPECT_EQ(view.labels[0].point, QPointF(15, 85));
    EXPECT_EQ(view.labels[0].alpha, 255);
    EXPECT_EQ(view.labels[0].color, DepthDB::getDepthValueFontColor());
    EXPECT_EQ(view.labels[0].size, std::abs(DepthDB::getDepthValueLogFont().lfHeight / 4));
    DepthDB::nukeInstance();
}
