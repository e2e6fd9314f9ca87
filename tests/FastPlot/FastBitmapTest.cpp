// Geo-referenced pictures: corner maths, file names confined to the map folder,
// the plot alpha, hit distances and painting.
#include "FastPlot/FastBitmap.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotTestSupport.h"
#include "support/HostileFiles.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace fastplot_test;
namespace fs = std::filesystem;

namespace {

// Each test starts with renewed plot settings and an empty map folder, writes the pictures it
// needs into it and lays a FastBitmap over them with picture(). The plot transparency is static in
// UserPlotSettings and outlives a bitmap, so the settings are renewed before a test and released
// after it; otherwise one test's alpha would show up in the colours another test compares.
class FastBitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        freshUserPlotSettings();
        folder = zelvo::test::freshDir("map");
    }
    void TearDown() override { UserPlotSettings::releaseAll(); }

    // QImage::save gets no format name here, so the suffix of the path decides the file type. A
    // failed ASSERT leaves only this helper and the calling test runs on. The default RGB32 has no
    // alpha channel, so alpha found in such a picture after loading comes from the plot setting.
    void savePicture(const fs::path& path, int width, int height, QColor color, QImage::Format format = QImage::Format_RGB32) {
        QImage image(width, height, format);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    }

    // An anchor ties a geographic position to a pixel of the picture, x before y. The bitmap is
    // built in memory without the store, so it gets an id by hand: 1 makes it a live object, while
    // -1 would keep paint() from drawing it.
    FastBitmap picture(const std::string& name, BitmapAnchorPoint a, BitmapAnchorPoint b) {
        FastBitmap bitmap;
        bitmap.setMapFolderPath(folder.string() + "/");
        bitmap.setFileName(name);
        bitmap.setAnchorPoint1(a);
        bitmap.setAnchorPoint2(b);
        bitmap.setId(1);
        return bitmap;
    }

    fs::path folder;
};

} // namespace

TEST_F(FastBitmapTest, CornersOfAPictureAnchoredAtItsCorners) {
    savePicture(folder / "kort.png", 1000, 500, Qt::white);
    const FastBitmap bitmap = picture("kort.png", {GeoPos(57.0, 9.0), 0, 0}, {GeoPos(56.0, 11.0), 1000, 500});
    EXPECT_NEAR(bitmap.getTopLeftCorner().getLat(), 57.0, 1e-9);
    EXPECT_NEAR(bitmap.getTopLeftCorner().getLon(), 9.0, 1e-9);
    EXPECT_NEAR(bitmap.getBottomRightCorner().getLat(), 56.0, 1e-9);
    EXPECT_NEAR(bitmap.getBottomRightCorner().getLon(), 11.0, 1e-9);
}

TEST_F(FastBitmapTest, CornersFollowTheMercatorScale) {
    // Anchors inside the picture: the corners are extrapolated in Mercator northing.
    savePicture(folder / "kort.png", 400, 400, Qt::white);
    // Longitude is linear in x: 10 degrees over 200 pixels is 0.05 a pixel, so the 100 pixels left
    // of the first anchor give -5 and the 100 right of the second give 15.
    const FastBitmap bitmap = picture("kort.png", {GeoPos(60.0, 0.0), 100, 100}, {GeoPos(50.0, 10.0), 300, 300});
    // The northing is recomputed here independently of FastBitmap. The factor 6378388 is divided
    // out again on the way back to latitude, so apart from rounding it has no influence on the
    // expected corners.
    const double y1 = std::log(std::tan((60.0 * M_PI / 180.0 + M_PI / 2.0) / 2.0)) * 6378388.0;
    const double y2 = std::log(std::tan((50.0 * M_PI / 180.0 + M_PI / 2.0) / 2.0)) * 6378388.0;
    // Northing per pixel row. It is negative, because y grows downwards while northing grows
    // upwards, so subtracting 100 rows from y1 moves north to the top edge and adding 100 to y2
    // moves south to the bottom edge.
    const double k = (y2 - y1) / 200.0;
    const double top = (2.0 * std::atan(std::exp((y1 - 100 * k) / 6378388.0)) - M_PI / 2.0) * 180.0 / M_PI;
    const double bottom = (2.0 * std::atan(std::exp((y2 + 100 * k) / 6378388.0)) - M_PI / 2.0) * 180.0 / M_PI;
    EXPECT_NEAR(bitmap.getTopLeftCorner().getLat(), top, 1e-9);
    EXPECT_NEAR(bitmap.getBottomRightCorner().getLat(), bottom, 1e-9);
    EXPECT_NEAR(bitmap.getTopLeftCorner().getLon(), -5.0, 1e-9);
    EXPECT_NEAR(bitmap.getBottomRightCorner().getLon(), 15.0, 1e-9);
    // Equal pixel steps span fewer degrees the farther north they lie.
    EXPECT_LT(top - 60.0, 50.0 - bottom);
}

// Two anchors fix a scale only when they differ in both directions. Without that the corners stay
// at 0.0 and the log tells which direction failed, instead of a division by zero reaching the
// callers.
TEST_F(FastBitmapTest, AnchorsWithoutSpanLeaveTheCornersAndLog) {
    savePicture(folder / "kort.png", 100, 100, Qt::white);
    startLogCapture();
    FastBitmap bitmap = picture("kort.png", {GeoPos(56.0, 9.0), 0, 0}, {GeoPos(56.0, 10.0), 100, 100});
    EXPECT_EQ(bitmap.getTopLeftCorner().getLat(), 0.0);
    EXPECT_NE(readLogFile().find("error, anchor points has same latitude or same y value!"), std::string::npos);
    EXPECT_NE(readLogFile().find(" lat 1 = 56.000000"), std::string::npos);
    // The latitudes now differ, 56 and 55, but both longitudes are 9, so this gets past the
    // latitude check and stops at the longitude one.
    bitmap.setAnchorPoint2({GeoPos(55.0, 9.0), 100, 100});
    EXPECT_EQ(bitmap.getTopLeftCorner().getLat(), 0.0);
    EXPECT_NE(readLogFile().find("error, anchor points has same longitude or same x value!"), std::string::npos);
    // Setting an anchor makes the next corner query compute again.
    bitmap.setAnchorPoint1({GeoPos(56.0, 8.0), 0, 0});
    // The first anchor sits on pixel (0, 0), so the top left corner must be the anchor itself.
    EXPECT_NEAR(bitmap.getTopLeftCorner().getLat(), 56.0, 1e-9);
}

TEST_F(FastBitmapTest, FileNamesStayInsideTheMapFolder) {
    // Only what follows the last separator is kept, and a backslash counts as a separator too.
    // When that last part is "..", nothing is left, since it names a folder and not a file.
    const std::pair<std::string, std::string> cases[] = {
        {"billede.png", "billede.png"},       {"../../etc/passwd", "passwd"}, {"C:\\Kort\\havn.bmp", "havn.bmp"},
        {"/tmp/x/../kort.png", "kort.png"}, {"sub/..", ""},                {"..", ""},
        {"", ""},
    };
    for (const auto& [stored, confined] : cases) {
        FastBitmap bitmap;
        bitmap.setFileName(stored);
        EXPECT_EQ(bitmap.getConfinedFileName(), confined) << stored;
        // Confining is done when the name is used. The stored name stays as it was set, so reading
        // it back gives the same text.
        EXPECT_EQ(bitmap.getFileName(), stored);
    }
    // A name pointing out of the folder never loads the picture it points at.
    savePicture(folder.parent_path() / "hemmelig.png", 10, 10, Qt::red);
    // The name is cut to "hemmelig.png" and looked up in the map folder, where no such file exists
    // yet. The red picture one level up must not be found.
    const FastBitmap escape = picture("../hemmelig.png", {GeoPos(57, 9), 0, 0}, {GeoPos(56, 10), 10, 10});
    EXPECT_TRUE(escape.getImage().isNull());
    savePicture(folder / "hemmelig.png", 10, 10, Qt::blue);
    // The same name now finds the blue picture in the map folder. A new object is used, so the
    // result does not depend on what the first one kept from its failed load.
    const FastBitmap inside = picture("../hemmelig.png", {GeoPos(57, 9), 0, 0}, {GeoPos(56, 10), 10, 10});
    ASSERT_FALSE(inside.getImage().isNull());
    EXPECT_EQ(inside.getImage().pixelColor(0, 0), QColor(Qt::blue));
}

// A map's picture file that is a named pipe is not waited for: the picture is
// drawn as missing, with a log line.
TEST_F(FastBitmapTest, APictureThatIsNoRegularFileIsNotWaitedFor) {
    // Opening a named pipe for reading blocks until a writer opens it. A load that did not look at
    // the file type first would hang the drawing thread here.
    const zelvo::test::FifoWithLateWriter fifo(folder / "rør.png");
    startLogCapture();
    const FastBitmap bitmap = picture("rør.png", {GeoPos(57, 9), 0, 0}, {GeoPos(56, 10), 10, 10});
    EXPECT_TRUE(bitmap.getImage().isNull());
    EXPECT_FALSE(fifo.readerWaited());
    EXPECT_NE(readLogFile().find("is not a regular file, it is not loaded"), std::string::npos);
}

TEST_F(FastBitmapTest, ThePlotAlphaReachesEveryPixel) {
    savePicture(folder / "rgb.png", 4, 4, QColor(10, 20, 30));
    UserPlotSettings::setTransparencyPercent(50);
    const FastBitmap faded = picture("rgb.png", {GeoPos(57, 9), 0, 0}, {GeoPos(56, 10), 4, 4});
    // 50 percent of 255 is 127.5, which is cut to 127 and not rounded up. The colour channels must
    // come through unchanged.
    EXPECT_EQ(faded.getImage().pixelColor(1, 1), QColor(10, 20, 30, 127));
    UserPlotSettings::setTransparencyPercent(0);
    const FastBitmap plain = picture("rgb.png", {GeoPos(57, 9), 0, 0}, {GeoPos(56, 10), 4, 4});
    // At 0 percent no alpha channel is added at all, so an opaque picture stays in a format
    // without one.
    EXPECT_FALSE(plain.getImage().hasAlphaChannel());
    EXPECT_EQ(plain.getImage().pixelColor(1, 1), QColor(10, 20, 30));
}

TEST_F(FastBitmapTest, HitDistanceAndPainting) {
    savePicture(folder / "kort.png", 100, 100, QColor(0, 128, 0));
    const FastBitmap bitmap = picture("kort.png", {GeoPos(57.0, 9.0), 0, 0}, {GeoPos(56.0, 10.0), 100, 100});
    // The view starts at 8 E and 58 N with 100 pixels a degree: 9 E gives x = (9 - 8) * 100 = 100
    // and 56 N gives y = (58 - 56) * 100 = 200.
    TestPlotView view(8.0, 58.0, 100.0);  // the picture covers pixels 100..200 both ways
    EXPECT_EQ(bitmap.hitDistanceSq(QPoint(150, 150), view), 0);
    EXPECT_EQ(bitmap.hitDistanceSq(QPoint(100, 100), view), 0);
    // The result is squared pixels to the nearest point of the rectangle, 0 inside and on its
    // edge. Here x is 5 past the right edge and y is within, so 25; the next point lies off the
    // corner by 3 and 4.
    EXPECT_EQ(bitmap.hitDistanceSq(QPoint(205, 150), view), 25);
    EXPECT_EQ(bitmap.hitDistanceSq(QPoint(203, 204), view), 9 + 16);

    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    bitmap.paint(painter, view, true);
    // The copy would cover pixels 0..200 by 150..200 if it were drawn, as its first anchor lies at
    // 8 E, 56.5 N. With id -1 it must leave pixel (50, 150) white.
    FastBitmap deleted = bitmap;
    deleted.setId(-1);
    deleted.setAnchorPoint1({GeoPos(56.5, 8.0), 0, 0});
    deleted.paint(painter, view, false);
    // The painter has to finish before the image is read, so that all drawing has reached the
    // pixels.
    painter.end();
    EXPECT_EQ(image.pixelColor(150, 150), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(50, 150), QColor(Qt::white));
    // The selection handles in the corners.
    EXPECT_EQ(image.pixelColor(96, 96), QColor(200, 0, 0));
    // Both handle pixels lie just outside the 100..200 rectangle, so their red cannot come from
    // the picture.
    EXPECT_EQ(image.pixelColor(203, 203), QColor(200, 0, 0));
}

// These anchors go through the store, because a file can hold values that no user would set on
// screen. The corners must be finite in all cases, either computed or left at 0.0.
TEST_F(FastBitmapTest, ExtremeAnchorsFromAFileGiveCornersOrNone) {
    restartStore();
    const std::string map = FastPlotDB::createNewMap("Billeder", 0);
    savePicture(fs::path(FastPlotDB::getMapFolderPath(map)) / "kort.png", 100, 100, Qt::white);
    // hi - lo is 4294967295, which does not fit in an int; the subtraction has to be done in
    // double.
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    const struct {
        const char* what;
        BitmapAnchorPoint a, b;
        bool corners;
    } cases[] = {
        // Pixel differences beyond the int range: corners from the double maths.
        {"pixels at both ends of the range", {GeoPos(57.0, 9.0), lo, lo}, {GeoPos(56.0, 11.0), hi, hi}, true},
        {"pixels across the range the other way", {GeoPos(57.0, 9.0), hi, hi}, {GeoPos(56.0, 11.0), lo, lo}, true},
        // A pole has no Mercator northing: no corners can be drawn.
        {"anchors at both poles", {GeoPos(90.0, 9.0), 0, 0}, {GeoPos(-90.0, 11.0), 100, 100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FastBitmap stored;
        stored.setFileName("kort.png");
        stored.setAnchorPoint1(c.a);
        stored.setAnchorPoint2(c.b);
        ASSERT_TRUE(FastPlotDB::addFastBitmap(map, stored));
        // addFastBitmap gives the object its id, so stored.getId() is valid only after the call
        // above.
        auto bitmap = FastPlotDB::getFastBitmap(map, stored.getId());
        ASSERT_TRUE(bitmap);
        const GeoPos topLeft = bitmap->getTopLeftCorner();
        const GeoPos bottomRight = bitmap->getBottomRightCorner();
        for (const double v : {topLeft.getLat(), topLeft.getLon(), bottomRight.getLat(), bottomRight.getLon()})
            EXPECT_TRUE(std::isfinite(v));
        if (c.corners) {
            // The 100 pixel picture is tiny against the span of the anchors and lies at its
            // middle: halfway from 9 to 11 E is 10 E. The latitude is halfway in northing, about
            // 0.003 degrees north of 56.5, hence the wider tolerance.
            EXPECT_NEAR(topLeft.getLon(), 10.0, 1e-6);
            EXPECT_NEAR(topLeft.getLat(), 56.5, 0.01);
        } else {
            EXPECT_EQ(topLeft.getLat(), 0.0);
            EXPECT_EQ(bottomRight.getLon(), 0.0);
        }
        TestPlotView view(8.0, 58.0, 100.0);
        // Squares that overflowed would show as a negative distance and make the picture win every
        // hit test.
        EXPECT_GE(bitmap->hitDistanceSq(QPoint(150, 150), view), 0);
    }
}
