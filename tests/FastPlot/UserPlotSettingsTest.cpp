// The display settings of user plots: their registry values, derived sizes and
// alpha, the symbol offsets and the depth text.
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotTestSupport.h"
#include "Registry/Registry.h"
#include "Vector2D/PlotAlpha.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Exercises UserPlotSettings through its static functions: a test writes registry values or calls
// setters, then reads getters, derived sizes, pens, texts and painted pixels. getInstance() loads
// the registry values, so a test that writes the registry itself does so before that call.
// releaseAll() drops the loaded state, and the next getInstance() reads the registry again. The
// arrow test stands outside the fixture and compares two pictures pixel by pixel.
const std::string k1 = UserPlotSettings::registryKey;

class UserPlotSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fastplot_test::freshUserPlotSettings();
        // The settings are static and shared by all tests of the process; an instance left loaded
        // would hide the registry values a test writes before getInstance().
        UserPlotSettings::releaseAll();
    }
    void TearDown() override { UserPlotSettings::releaseAll(); }
};

// Font heights are passed negative here, and the size getters give them back without the sign: -13
// reads as 13.
LogFont fontOfHeight(int height) {
    LogFont font = defaultRegistryFont();
    font.lfHeight = height;
    return font;
}

} // namespace

TEST_F(UserPlotSettingsTest, TransparencyIsCappedAndGivesThePlotAlpha) {
    // 80 is above the limit, so reading it gives 50, and the alpha follows the capped value, not
    // the stored one.
    writeRegistryDword(k1, "alpha percent", 80);
    UserPlotSettings::getInstance();
    EXPECT_EQ(UserPlotSettings::getTransparencyPercent(), 50);
    EXPECT_EQ(UserPlotSettings::getPlotAlpha(), 127);
    EXPECT_EQ(currentPlotAlpha(), 127);
    // Two exact halves round different ways: 255 less 10 percent is 229.5 and gives 230, 255 less
    // 50 percent is 127.5 and gives 127. Plain truncation or plain rounding up would fail one of
    // them. 99 gives the alpha of 50, so the setter caps as well.
    const std::pair<int, int> cases[] = {{0, 255}, {10, 230}, {33, 171}, {50, 127}, {99, 127}};
    for (const auto& [percent, alpha] : cases) {
        UserPlotSettings::setTransparencyPercent(percent);
        EXPECT_EQ(UserPlotSettings::getPlotAlpha(), alpha) << percent;
    }
}

TEST_F(UserPlotSettingsTest, TextSizesComeFromTheTextFont) {
    UserPlotSettings::getInstance();
    UserPlotSettings::setTextFont(fontOfHeight(-13));
    EXPECT_EQ(UserPlotSettings::getTextSize(), 13);
    // The small and large sizes lie 6 below and 6 above the text size, and 6 is 13 / 2 cut to a
    // whole number: 7 and 19.
    EXPECT_EQ(UserPlotSettings::getSmallTextSize(), 7);
    EXPECT_EQ(UserPlotSettings::getLargeTextSize(), 19);
    EXPECT_EQ(UserPlotSettings::getLargeTextGdiFont().pixelSize(), 19);
    UserPlotSettings::setSymbolSize(-21);
    EXPECT_EQ(UserPlotSettings::getSymbolSize(), 21);
    EXPECT_EQ(UserPlotSettings::getSymbolGdiFont().pixelSize(), 21);
}

TEST_F(UserPlotSettingsTest, ValuesReadWithTheirRules) {
    // A mode out of range falls back to 0 instead of the nearest valid mode, while the smoothing
    // distance below is cut to its limit, 250 to 100.
    writeRegistryDword(k1, "track color mode", 7);
    writeRegistryDouble(k1, "line smoothing dist", 250.0);
    // Entries end with a semicolon and hold code, x and y. Code 300 lands on 44, which is 300 -
    // 256, and "7,5" lacks its y, so symbol 7 keeps the offset 0, 0.
    writeRegistryString(k1, "offset", "65,2,-3;300,1,1;7,5;x,1,2;");
    writeRegistryString(k1, "depth display unit", "F");
    // The value name itself is this whole path-like text, stored under k1; a shortened name would
    // be a different value.
    writeRegistryBool(k1, "SOFTWARE\\Zelvo\\Zelvo-C III\\allow moving trackpts", true);
    UserPlotSettings::getInstance();
    EXPECT_EQ(UserPlotSettings::getTrackColorMode(), 0);
    EXPECT_EQ(UserPlotSettings::getLineSmoothingDistance(), 100.0);
    EXPECT_EQ(UserPlotSettings::getSymbolOffset(65), SymbolOffset(2, -3));
    EXPECT_EQ(UserPlotSettings::getSymbolOffset(44), SymbolOffset(1, 1));
    EXPECT_EQ(UserPlotSettings::getSymbolOffset(7), SymbolOffset(0, 0));
    EXPECT_EQ(UserPlotSettings::getDepthDisplayUnit(), 2);
    EXPECT_TRUE(UserPlotSettings::getAllowMovingTrackPoints());
    // Nothing wrote these two values, so they show the defaults: all type bits set and symbol 35.
    EXPECT_EQ(UserPlotSettings::getShownPlotTypes(), 0xFFFFFFFFu);
    EXPECT_EQ(UserPlotSettings::getEventMarkSymbol(), 35);
}

TEST_F(UserPlotSettingsTest, WrittenSettingsReadBackAlike) {
    UserPlotSettings::getInstance();
    UserPlotSettings::setTrackColorMode(2);
    UserPlotSettings::setEventMarkSymbol(90);
    UserPlotSettings::setEventMarkColor(0x00102030);
    UserPlotSettings::setTextFont(fontOfHeight(-15));
    UserPlotSettings::setShowTextBackgroundBox(true);
    UserPlotSettings::setTransparencyPercent(20);
    // The types are bits, so one call hides both texts and depths and leaves the other types as
    // they were.
    UserPlotSettings::setUserPlotTypeShown(UPT_TEXTS | UPT_DEPTHS, false);
    SymbolOffsetTable offsets{};
    offsets[255] = {-4, 9};
    UserPlotSettings::setSymbolOffsets(offsets);
    UserPlotSettings::setLineSmoothingDistance(12.5);
    UserPlotSettings::setDepthDisplayUnit(1);
    ASSERT_TRUE(UserPlotSettings::writeToRegistry());
    // Without this release the getters could answer from memory, and the test would not show that
    // the registry holds the values.
    UserPlotSettings::releaseAll();
    UserPlotSettings::getInstance();
    EXPECT_EQ(UserPlotSettings::getTrackColorMode(), 2);
    EXPECT_EQ(UserPlotSettings::getEventMarkSymbol(), 90);
    EXPECT_EQ(UserPlotSettings::getEventMarkColor(), 0x00102030u);
    EXPECT_EQ(UserPlotSettings::getTextSize(), 15);
    EXPECT_TRUE(UserPlotSettings::getShowTextBackgroundBox());
    EXPECT_EQ(UserPlotSettings::getTransparencyPercent(), 20);
    EXPECT_FALSE(UserPlotSettings::isUserPlotTypeShown(UPT_TEXTS));
    // A mask of several types counts as shown only if all of them are: symbols are shown, but the
    // hidden depths make the answer false.
    EXPECT_FALSE(UserPlotSettings::isUserPlotTypeShown(UPT_SYMBOLS | UPT_DEPTHS));
    EXPECT_TRUE(UserPlotSettings::isUserPlotTypeShown(UPT_SYMBOLS));
    EXPECT_EQ(UserPlotSettings::getSymbolOffset(255), SymbolOffset(-4, 9));
    EXPECT_EQ(UserPlotSettings::getLineSmoothingDistance(), 12.5);
    EXPECT_EQ(UserPlotSettings::getDepthDisplayUnit(), 1);
}

TEST_F(UserPlotSettingsTest, TheSelectionPenKeepsItsFirstAlpha) {
    UserPlotSettings::getInstance();
    UserPlotSettings::setTransparencyPercent(10);
    // This first request fixes the pen's alpha at 230, the value for 10 percent, so it has to come
    // before the change to 50 percent.
    EXPECT_EQ(UserPlotSettings::getSelectionPen().color().alpha(), 230);
    UserPlotSettings::setTransparencyPercent(50);
    // The plot alpha for 50 percent is 127, yet the pen still has 230.
    EXPECT_EQ(UserPlotSettings::getSelectionPen().color().alpha(), 230);
    EXPECT_EQ(UserPlotSettings::getSelectionPen().width(), 3);
}

TEST_F(UserPlotSettingsTest, DepthTexts) {
    UserPlotSettings::getInstance();
    // Two decimals below 10, one from 10, none at 100. The unrounded depth picks the count: 9.999
    // is below 10, so it keeps two decimals and reads 10.00, not 10.0.
    const std::pair<double, const char*> metres[] = {{9.999, "10.00"}, {9.994, "9.99"}, {12.5, "12.5"}, {100.0, "100"},
                                                     {-3.25, "-3.25"}};
    for (const auto& [depth, text] : metres) EXPECT_EQ(UserPlotSettings::formatDepthText(depth, false), text) << depth;
    EXPECT_EQ(UserPlotSettings::formatDepthText(5.25, true), "5.25 m");
    UserPlotSettings::setDepthDisplayUnit(1);
    // 3.6576 / 0.3048 is 12 feet. The single decimal fits the converted 12, not the 3.6576 metres
    // passed in.
    EXPECT_EQ(UserPlotSettings::formatDepthText(3.6576, true), "12.0 f");
}

TEST_F(UserPlotSettingsTest, SelectionFrameAndNoteMarker) {
    UserPlotSettings::getInstance();
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    UserPlotSettings::paintSelectionFrameAt(painter, QPoint(50, 50), false);
    UserPlotSettings::paintNoteMarker(painter, QPoint(5, 5));
    painter.end();
    // The frame's left side passes 12 pixels left of the centre, 50 - 12 = 38, and the next check
    // shows that the frame is not filled.
    EXPECT_EQ(image.pixelColor(38, 50), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white));
    const QImage& marker = UserPlotSettings::getNoteMarkerBitmap();
    EXPECT_FALSE(marker.isNull());
    // Magenta is transparent: the marker's empty corner shows the picture under it.
    EXPECT_EQ(marker.pixelColor(marker.width() - 1, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(5 + marker.width() - 1, 5), QColor(Qt::white));
    // The lower left corner is part of the marker's drawing, so this pixel proves that the marker
    // was painted at all.
    EXPECT_NE(image.pixelColor(5, 5 + marker.height() - 1), QColor(Qt::white));
}

// Drawing the arrows of a long selected line in one go gives the very pixels
// that drawing them one by one gives, overlaps included.
TEST(UserPlotSettingsArrows, AllArrowsAtOnceDrawWhatEachArrowAloneDraws) {
    std::vector<std::pair<QPointF, QPointF>> segments;
    // Starts are only 3 pixels apart while the heights jump with i % 7 and (i + 3) % 5, so
    // neighbouring arrows cross. The first runs from 10, 20 to 14, 63.
    for (int i = 0; i < 60; ++i)
        segments.emplace_back(QPointF(10 + i * 3, 20 + (i % 7) * 9), QPointF(14 + i * 3, 30 + ((i + 3) % 5) * 11));
    // A segment of no length has no direction for an arrow; both ways of drawing must treat it
    // alike.
    segments.emplace_back(QPointF(50, 50), QPointF(50, 50));
    QImage one(240, 120, QImage::Format_ARGB32_Premultiplied), all(240, 120, QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::white);
    all.fill(Qt::white);
    {
        QPainter painter(&one);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const auto& [from, to] : segments) UserPlotSettings::paintSelectionArrow(painter, from, to);
    }
    {
        QPainter painter(&all);
        // Antialiasing makes the comparison strict: an edge pixel partly covered by two arrows is
        // blended twice when they are drawn singly, so merging the arrows into one fill would give
        // other colours where they overlap.
        painter.setRenderHint(QPainter::Antialiasing, true);
        UserPlotSettings::paintSelectionArrows(painter, segments);
    }
    EXPECT_EQ(one, all);
}
