// Painting of points, lines, tracks and routes into a chart picture.
#include "ColorGrades/ColorGradesManager.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/RoutePicture.h"
#include "FastPlot/RouteDrawing.h"
#include "FastPlot/UserPlotSettings.h"
#include "FastPlotTestSupport.h"
#include "Registry/Registry.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

using namespace fastplot_test;

namespace {

// Each test sets attributes on a point, line or route, paints it through paint() onto a white 400
// by 400 picture and then probes single pixels or the extent of a colour. Positions become pixels
// through the fixture's view, and the shown types, transparency and text sizes come from the
// global UserPlotSettings, which SetUp resets so that no test sees what another one set. Routes
// also read a RouteDrawingSource, which a test registers before painting and may go on changing
// afterwards. The last tests hand RoutePictures to the painting and compare the kept pictures with
// fresh drawings, or count how often they are redrawn.
class PaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        freshUserPlotSettings();
        LogFont font = defaultRegistryFont();
        // A negative height asks for a character height of 16 pixels, not a cell height. The depth
        // test relies on it, as the 4 pixels it expects between decimals and whole digits belong
        // to this size.
        font.lfHeight = -16;
        UserPlotSettings::setTextFont(font);
        UserPlotSettings::setSymbolSize(20);
    }
    void TearDown() override {
        UserPlotSettings::releaseAll();
        // The sources are locals of the tests, so the registered pointer must not outlive the test
        // that set it.
        setRouteDrawingSource(nullptr);
    }

    // Paints into a fresh picture on each call, so two calls can be compared without traces of the
    // first. The painter is ended before the image is returned, as a picture should not be handed
    // on while a painter is still active on it.
    QImage paint(const std::function<void(QPainter&)>& draw) const {
        QImage image(400, 400, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        draw(painter);
        painter.end();
        return image;
    }

    // Rows and columns that hold any pixel of the colour.
    static QRect extentOf(const QImage& image, const std::function<bool(QColor)>& match) {
        // A default QRect is null, and uniting it with the first matching pixel gives just that
        // pixel's 1 by 1 box. With no match the box stays null, which the callers test with
        // isNull() to tell that nothing was painted.
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (match(image.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
        return box;
    }

    // The comparison is exact, so even a faint antialiased tint counts as painted.
    static bool isWhite(QColor c) { return c == QColor(Qt::white); }

    // 100 pixels a degree; 60 N, 10 E is pixel (200, 200).
    TestPlotView view{8.0, 62.0, 100.0, 400, 400};
};

// Makes a point with nothing but its symbol switched on. The id must be something other than -1,
// since a point with that id is not painted. With the symbol size of 20 from SetUp the circle
// reaches about 10 pixels from the position, so the pixel at the position itself has the full
// symbol colour.
FastPoint symbolPoint(const GeoPos& at, ColorRGBA color) {
    FastPoint p;
    p.setId(1);
    p.setPosition(at);
    p.attributes.symbolActive = true;
    p.attributes.symbol = 0;  // a filled circle
    p.attributes.symbolColor = color;
    return p;
}

// Hands out whatever its public fields hold at the moment of the call. A test can therefore
// register it once and steer later paintings by changing state and settings in place.
class FixedRoute : public RouteDrawingSource {
public:
    RouteDrawingState state;
    RouteDrawingSettings settings;
    RouteDrawingState getNavigationState() const override { return state; }
    RouteDrawingSettings getDrawingSettings() const override { return settings; }
};

} // namespace

TEST_F(PaintTest, SymbolsTakeTheirColourWithThePlotAlpha) {
    // The colour's own alpha of 10 must have no effect: at the default transparency the symbol
    // comes out fully blue. An alpha of 10 that did count would leave the pixel almost white.
    const FastPoint p = symbolPoint(GeoPos(60, 10), ColorRGBA(0, 0, 255, 10));
    EXPECT_EQ(paint([&](QPainter& g) { p.paint(g, view, false); }).pixelColor(200, 200), QColor(0, 0, 255));
    UserPlotSettings::setTransparencyPercent(50);
    const QColor faded = paint([&](QPainter& g) { p.paint(g, view, false); }).pixelColor(200, 200);
    // Half of blue (0, 0, 255) over white gives red 255 * 0.5, about 128, while blue stays at 255
    // in both colours. The tolerances allow for rounding in the alpha and in the blending.
    EXPECT_NEAR(faded.red(), 128, 2);
    EXPECT_NEAR(faded.blue(), 255, 1);
    UserPlotSettings::setUserPlotTypeShown(UPT_SYMBOLS, false);
    EXPECT_TRUE(isWhite(paint([&](QPainter& g) { p.paint(g, view, false); }).pixelColor(200, 200)));
}

TEST_F(PaintTest, SymbolOffsetsMoveTheSymbol) {
    SymbolOffsetTable offsets{};
    // The offset for symbol 0 counts x to the right and y upwards, against the picture's rows:
    // (200 + 40, 200 - 30) is the pixel (240, 170) probed below. With y taken downwards the symbol
    // would land at (240, 230).
    offsets[0] = {40, 30};
    UserPlotSettings::setSymbolOffsets(offsets);
    const QImage image = paint([&](QPainter& g) { symbolPoint(GeoPos(60, 10), ColorRGBA(0, 0, 255)).paint(g, view, false); });
    EXPECT_TRUE(isWhite(image.pixelColor(200, 200)));
    EXPECT_EQ(image.pixelColor(240, 170), QColor(0, 0, 255));
}

TEST_F(PaintTest, PointsJustOutsideTheWindowAreNotPainted) {
    // One pixel left of the client area: the symbol would reach into it.
    const FastPoint p = symbolPoint(view.at(-1, 200), ColorRGBA(0, 0, 255));
    // The position alone decides, not the reach of the symbol. With a radius of about 10 pixels
    // the circle would cover columns up to about 9, yet the whole picture must stay white.
    EXPECT_TRUE(extentOf(paint([&](QPainter& g) { p.paint(g, view, false); }), [](QColor c) { return !isWhite(c); }).isNull());
    FastPoint deleted = symbolPoint(GeoPos(60, 10), ColorRGBA(0, 0, 255));
    // An id of -1 marks a point as deleted. This one stands in the middle of the window with its
    // symbol active, so the id is all that keeps it from being painted.
    deleted.setId(-1);
    EXPECT_TRUE(isWhite(paint([&](QPainter& g) { deleted.paint(g, view, false); }).pixelColor(200, 200)));
}

TEST_F(PaintTest, TextAlignments) {
    struct Case {
        int horizontal;
        bool leftOfPoint;
        bool rightOfPoint;
    };
    // Alignment 0 puts the text to the left of the point, 1 centres it and 2 puts it to the right.
    // Both flags are true for the centred text because it reaches past the point on either side.
    for (const Case c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, true}}) {
        FastPoint p;
        p.setId(1);
        p.setPosition(GeoPos(60, 10));
        p.attributes.textActive = true;
        p.setText("MMMM");
        p.attributes.textColor = ColorRGBA(0, 160, 0);
        p.attributes.horizontalAlignment = c.horizontal;
        const QRect text = extentOf(paint([&](QPainter& g) { p.paint(g, view, false); }), [](QColor col) {
            // The text colour (0, 160, 0) laid over white with coverage a gives green 255 - 95a
            // and red 255 - 255a, which differ by 160a. Pixels covered by more than a quarter
            // therefore count as text, and fainter edge pixels are left out.
            return col.green() > col.red() + 40;
        });
        ASSERT_FALSE(text.isNull()) << c.horizontal;
        // The limits 198 and 202 leave 2 pixels of slack around the point at column 200, so that
        // an edge of a glyph touching the point does not count as text on the other side.
        EXPECT_EQ(text.left() < 198, c.leftOfPoint) << c.horizontal;
        EXPECT_EQ(text.right() > 202, c.rightOfPoint) << c.horizontal;
    }
}

TEST_F(PaintTest, DepthDecimalsStandLower) {
    // Finds the lowest row that holds dark pixels of the black figures. Red under 128 means a
    // pixel at least about half covered, so faint antialiasing below the digits does not shift the
    // result.
    auto lowestRow = [&](double depth) {
        FastPoint p;
        p.setId(1);
        p.setPosition(GeoPos(60, 10));
        p.attributes.depthActive = true;
        p.attributes.depth = depth;
        p.attributes.depthColor = ColorRGBA(0, 0, 0);
        return extentOf(paint([&](QPainter& g) { p.paint(g, view, false); }), [](QColor c) { return c.red() < 128; }).bottom();
    };
    // The text size 16 lowers the decimals by 4 pixels.
    EXPECT_EQ(lowestRow(12.5), lowestRow(123.0) + 4);
    // Fewer whole digits and another fraction must give the same lowering, so the drop depends on
    // the text size and not on the length of the number.
    EXPECT_EQ(lowestRow(5.25), lowestRow(123.0) + 4);
}

TEST_F(PaintTest, NoteMarkersAndSelectionFrame) {
    FastPoint p = symbolPoint(GeoPos(60, 10), ColorRGBA(0, 0, 255));
    p.attributes.noteId = 3;
    const QImage image = paint([&](QPainter& g) { p.paint(g, view, true); });
    const int small = UserPlotSettings::getSmallTextSize();
    const QImage& marker = UserPlotSettings::getNoteMarkerBitmap();
    // The marker's top left corner stands one small text size right of and below the point. Its
    // bottom left pixel is therefore at column 200 + small and row 200 + small + height - 1, and
    // it must have the marker's own colour there.
    EXPECT_EQ(image.pixelColor(200 + small, 200 + small + marker.height() - 1), marker.pixelColor(0, marker.height() - 1));
    // The selection frame runs 12 pixels left of the point, clear of the symbol of about 10
    // pixels' radius. The last argument of p.paint asks for the frame, so this red cannot come
    // from the blue symbol.
    EXPECT_EQ(image.pixelColor(188, 200), QColor(255, 0, 0));
    UserPlotSettings::setUserPlotTypeShown(UPT_NOTE_MARKERS, false);
    const QImage without = paint([&](QPainter& g) { p.paint(g, view, false); });
    EXPECT_TRUE(isWhite(without.pixelColor(200 + small, 200 + small + marker.height() - 1)));
}

TEST_F(PaintTest, LinesFollowTheShownTypes) {
    // At 100 pixels a degree this line runs level from (100, 200) to (300, 200), so the probed
    // pixel (200, 200) is its middle. As with symbols, the alpha of 10 in the line colour must not
    // make it translucent.
    FastLine line = makeLine({{60, 9}, {60, 11}});
    line.setId(1);
    line.setLineAttributes(UserLineAttributes(0, 2, ColorRGBA(0, 0, 255, 10)));
    EXPECT_EQ(paint([&](QPainter& g) { line.paint(g, view, false, false); }).pixelColor(200, 200), QColor(0, 0, 255));
    // Pairs each line type with the settings bit that hides it. Type 7 has no bit of its own and
    // must fall back to the one for plain lines.
    const std::pair<std::int32_t, std::uint32_t> types[] = {
        {LINE_TYPE_LINE, UPT_LINES}, {LINE_TYPE_TRACK, UPT_TRACKS}, {LINE_TYPE_ARPA_TRACK, UPT_ARPA_TRACKS},
        {LINE_TYPE_AIS_TRACK, UPT_AIS_TRACKS}, {7, UPT_LINES}};
    // Each type is painted twice, with its bit off and then on again, so both directions are
    // checked. The bit has to be set back before the second painting, and this also leaves all
    // types shown for the checks after the loop.
    for (const auto& [type, bit] : types) {
        line.setLineType(type);
        UserPlotSettings::setUserPlotTypeShown(bit, false);
        EXPECT_TRUE(isWhite(paint([&](QPainter& g) { line.paint(g, view, false, false); }).pixelColor(200, 200))) << type;
        UserPlotSettings::setUserPlotTypeShown(bit, true);
        EXPECT_FALSE(isWhite(paint([&](QPainter& g) { line.paint(g, view, false, false); }).pixelColor(200, 200))) << type;
    }
    // A line with id -1 counts as deleted and is skipped in normal painting, but the last argument
    // forces it to be drawn all the same.
    line.setId(-1);
    EXPECT_TRUE(isWhite(paint([&](QPainter& g) { line.paint(g, view, false, false); }).pixelColor(200, 200)));
    EXPECT_FALSE(isWhite(paint([&](QPainter& g) { line.paint(g, view, false, true); }).pixelColor(200, 200)));
}

TEST_F(PaintTest, ClosedAreasAreFilled) {
    // The corners fall on (100, 100), (300, 100), (300, 300) and (100, 300). The centre (200, 200)
    // is thus 100 pixels from the outline, and its colour can come from the fill alone.
    FastLine area = makeLine({{61, 9}, {61, 11}, {59, 11}, {59, 9}});
    area.setId(1);
    area.setCloseLine(true);
    area.setLineAttributes(UserLineAttributes(0, 0, ColorRGBA(0, 0, 0)));
    // Brush style -1 fills solidly with the first colour, so the second one has no part in the
    // result. Style 0 below is a hatch and uses both.
    area.setBrushAttributes(UserLineBrushAttributes(-1, ColorRGBA(0, 200, 0), ColorRGBA(0, 0, 0)));
    EXPECT_EQ(paint([&](QPainter& g) { area.paint(g, view, false, false); }).pixelColor(200, 200), QColor(0, 200, 0));
    // A hatch: fore colour on the background colour with alpha 32.
    area.setBrushAttributes(UserLineBrushAttributes(0, ColorRGBA(0, 200, 0), ColorRGBA(255, 0, 0)));
    const QImage hatched = paint([&](QPainter& g) { area.paint(g, view, false, false); });
    bool fore = false, back = false;
    // A column of 20 pixels is scanned because whether a given pixel lies on a hatch line or
    // between two of them depends on the pattern. It is enough that both kinds turn up.
    for (int y = 190; y < 210; ++y) {
        const QColor c = hatched.pixelColor(200, y);
        fore |= c == QColor(0, 200, 0);
        // Red with alpha 32 over white gives red 255 and green and blue 255 - 32 = 223. The test
        // on blue excludes plain white (255), and the test on red excludes the hatch lines (0,
        // 200, 0).
        back |= c.red() > 200 && c.green() > 200 && c.blue() < 240;
    }
    EXPECT_TRUE(fore);
    EXPECT_TRUE(back);
}

TEST_F(PaintTest, AnAreaOutsideTheClipDrawsNothingNotEvenItsNote) {
    // Far north-west of the window, beyond the 100-pixel margin.
    FastLine area = makeLine({{64, 2}, {64, 4}, {63.5, 4}});
    area.setId(1);
    area.setCloseLine(true);
    area.setNoteId(5);
    // The last argument is true here, so even a forced painting must leave out an area beyond the
    // margin, together with its note marker.
    EXPECT_TRUE(extentOf(paint([&](QPainter& g) { area.paint(g, view, false, true); }), [](QColor c) { return !isWhite(c); }).isNull());
}

TEST_F(PaintTest, TheNoteMarkerOfALineStaysInsideTheWindow) {
    // These two points fall on (0, 0) and (100, 100).
    FastLine line = makeLine({{62, 8}, {61, 9}});
    line.setId(1);
    line.setNoteId(5);
    line.setLineAttributes(UserLineAttributes(0, 0, ColorRGBA(0, 0, 255)));
    const QImage image = paint([&](QPainter& g) { line.paint(g, view, false, false); });
    const QImage& marker = UserPlotSettings::getNoteMarkerBitmap();
    // The first point lies at the window's corner: the marker is held 16 pixels in.
    EXPECT_EQ(image.pixelColor(16, 16 + marker.height() - 1), marker.pixelColor(0, marker.height() - 1));
}

TEST_F(PaintTest, TracksColouredByDepth) {
    // Mode 2 takes the track's colour from the depths of its points instead of from its pen, whose
    // black must not show at either end.
    UserPlotSettings::setTrackColorMode(2);
    FastLine track;
    track.setId(1);
    track.setLineType(LINE_TYPE_TRACK);
    track.setLineAttributes(UserLineAttributes(0, 2, ColorRGBA(0, 0, 0)));
    FastLinePointData a(GeoPos(60, 9));
    a.setDepth(0.0);
    FastLinePointData b(GeoPos(60, 11));
    b.setDepth(20.0);
    track.appendPointData(a);
    track.appendPointData(b);
    const QImage image = paint([&](QPainter& g) { track.paint(g, view, false, false); });
    ColorGradesManager::getInstance();
    const COLORREF shallow = trackSoundingGradient.getColor(0.0f);
    const COLORREF deep = trackSoundingGradient.getColor(20.0f);
    // Allows each channel to be off by 8, as the probes lie one pixel inside the ends at columns
    // 100 and 300 and not on the points themselves.
    auto near = [](QColor c, COLORREF ref) {
        return std::abs(c.red() - GetRValue(ref)) <= 8 && std::abs(c.green() - GetGValue(ref)) <= 8 &&
               std::abs(c.blue() - GetBValue(ref)) <= 8;
    };
    EXPECT_TRUE(near(image.pixelColor(101, 200), shallow)) << image.pixelColor(101, 200).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(299, 200), deep)) << image.pixelColor(299, 200).name().toStdString();
    // If both depths had the same colour, the two checks above would pass without showing that
    // depth matters.
    EXPECT_NE(shallow, deep);
}

TEST_F(PaintTest, RoutesAreDrawnWhenActiveOrForced) {
    FastLine route = makeLine({{60, 9}, {60, 11}});
    route.setId(4);
    route.setLineType(LINE_TYPE_ROUTE);
    route.setLineAttributes(UserLineAttributes(0, 2, ColorRGBA(0, 0, 255)));
    // No source is set yet, so the route cannot be the active one and is left out unless the last
    // argument forces it.
    EXPECT_TRUE(isWhite(paint([&](QPainter& g) { route.paint(g, view, false, false); }).pixelColor(150, 200)));
    EXPECT_EQ(paint([&](QPainter& g) { route.paint(g, view, false, true); }).pixelColor(150, 200), QColor(0, 0, 255));

    FixedRoute source;
    // Must equal the route's id of 4, as this match is what makes the route active and has it
    // drawn without being forced.
    source.state.activeRoute = 4;
    source.state.nextWp = 1;
    source.state.prevWp = 0;
    // Course and distance as well as the cross-track limits are turned off, so they cannot cover
    // the pixels probed below.
    source.settings.showDirDist = false;
    source.settings.showXteLimits = false;
    source.settings.alarmDistPen = QPen(QColor(0, 200, 0), 3);
    source.settings.wpAlarmDist = 30.0;  // half a degree of latitude: 50 pixels
    setRouteDrawingSource(&source);
    EXPECT_TRUE(route.isActiveRoute());
    const QImage image = paint([&](QPainter& g) { route.paint(g, view, false, false); });
    // The line itself runs from (100, 200) to (300, 200). Column 150 is on it, yet away from both
    // waypoints with their numbers and from the circle of 50 pixels around the second.
    EXPECT_EQ(image.pixelColor(150, 200), QColor(0, 0, 255));
    // The arrival circle around the next waypoint (300, 200), none around the first.
    EXPECT_EQ(image.pixelColor(300, 150), QColor(0, 200, 0));
    EXPECT_TRUE(isWhite(image.pixelColor(100, 150)));
    // Waypoint numbers on their boxes.
    EXPECT_FALSE(extentOf(image, [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }).isNull());
}

// Points drawn by the painter itself (clipped to the whole picture, which
// changes no pixel) and through the blended glyph pictures put the same pixels:
// every alignment and size of text, depths with decimals, symbols of many
// kinds and colours, opaque and translucent, over a varied chart, across the
// picture's edges.
TEST_F(PaintTest, PointsPaintTheSamePixelsWhicheverWayTheirGlyphsAreDrawn) {
    std::vector<FastPoint> points;
    // The remainders mix the parts of a point: even i have a symbol, i % 3 of 0 or 1 a text and i
    // % 4 of 1 a depth. So point 0 has symbol and text, point 1 text and depth, and point 2 a
    // symbol alone.
    for (int i = 0; i < 120; ++i) {
        FastPoint p;
        p.setId(i + 1);
        // From just outside the top left to just outside the bottom right, off the grid of whole pixels.
        p.setPosition(view.at(-6 + (i * 37) % 412, -6 + (i * 53) % 412));
        p.attributes.symbolActive = i % 2 == 0;
        p.attributes.symbol = static_cast<std::uint8_t>((i * 29) % 256);
        // The casts wrap at 256, which spreads the reds: i = 8 gives 320, stored as 64.
        p.attributes.symbolColor = ColorRGBA(static_cast<std::uint8_t>(i * 40), 30, static_cast<std::uint8_t>(255 - i), 255);
        p.attributes.textActive = i % 3 != 2;
        p.setText("Garn " + std::to_string(i * 7));
        p.attributes.textSize = i % 3;
        p.attributes.horizontalAlignment = i % 3;
        p.attributes.verticalAlignment = i % 4;
        p.attributes.textColor = ColorRGBA(0, static_cast<std::uint8_t>(i * 2), 0, 255);
        p.attributes.depthActive = i % 4 == 1;
        p.attributes.depth = 3.0 + i * 0.7;
        points.push_back(p);
    }
    // Paints all points over the same patterned background on each call. The pattern changes from
    // pixel to pixel, so a glyph blended differently or shifted by a pixel shows up in the
    // comparison. The clip rectangle covers the whole picture and serves just to choose the way
    // the glyphs are drawn.
    auto chart = [&](bool painterDrawsGlyphs) {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 3) % 256, (x + y * 5) % 256));
        QPainter painter(&image);
        if (painterDrawsGlyphs) painter.setClipRect(image.rect());
        for (const FastPoint& p : points) p.paint(painter, view, false);
        painter.end();
        return image;
    };
    for (int transparency : {0, 40}) {
        UserPlotSettings::setTransparencyPercent(transparency);
        // The reference is made anew for each transparency. At 40 percent the glyph pictures kept
        // from the opaque round must not be used again with their old alpha.
        const QImage expected = chart(true);
        EXPECT_TRUE(chart(false) == expected) << transparency << "% transparent";
        // The second painting repeats the first with glyph pictures already kept from it, and must
        // match to the last bit as well.
        EXPECT_TRUE(chart(false) == expected) << transparency << "% transparent, glyphs kept";
    }
}

namespace {

// A view that tells its changes by its serial, as the chart's view does.
class SerialView : public TestPlotView {
public:
    SerialView(std::uint64_t serial, double westLon, double northLat, double pixelsPerDegree)
        : TestPlotView(westLon, northLat, pixelsPerDegree, 400, 400), serial(serial) {}
    // Two views that show different parts or scales must not share a serial, or a kept picture
    // would pass for current. Views alike in all values may share one, as the cases with serial 3
    // do.
    std::uint64_t getViewSerial() const override { return serial; }

private:
    std::uint64_t serial;
};

// An expanding square around 60 N, 10 E, legs growing by half a mile every
// second leg, made the active route 7.
FastLine searchRoute() {
    FastLine route;
    route.setId(7);
    route.setLineType(LINE_TYPE_ROUTE);
    route.setLineAttributes(UserLineAttributes(0, 2, ColorRGBA(0, 0, 255)));
    GeoPos at(60.0, 10.0);
    route.appendPoint(at);
    for (int leg = 0; leg < 16; ++leg) {
        // The courses step by 90 degrees from north through east, south and west. The integer
        // division makes legs 0 and 1 half a mile, 2 and 3 one mile, and so on up to 4 miles for
        // legs 14 and 15. The 16 legs give 17 waypoints, numbered 0 to 16.
        at = at.rhumbDestination(90.0 * leg, 0.5 * (leg / 2 + 1));
        route.appendPoint(at);
    }
    return route;
}

// The decorations as a route sailed has them with nothing stored.
FixedRoute defaultDecorations() {
    // The source is returned by value, so the caller has to register its own copy and keep it
    // alive while painting. Switches not set here keep the defaults of RouteDrawingSettings.
    FixedRoute source;
    source.state.activeRoute = 7;
    source.state.prevWp = 0;
    source.state.nextWp = 1;
    source.settings.alarmDistPen =
        UserLineAttributes(UserLineAttributes::Dot, UserLineAttributes::Medium, ColorRGBA(70, 70, 255, 255)).createPen();
    source.settings.nextWpLinePen =
        UserLineAttributes(UserLineAttributes::Solid, UserLineAttributes::Thin, ColorRGBA(255, 0, 0, 127)).createPen();
    source.settings.portXteLimitPen =
        UserLineAttributes(UserLineAttributes::Dash, UserLineAttributes::Medium, ColorRGBA(240, 0, 0, 255)).createPen();
    source.settings.stbXteLimitPen =
        UserLineAttributes(UserLineAttributes::Dash, UserLineAttributes::Medium, ColorRGBA(96, 196, 0, 255)).createPen();
    source.settings.labelFont = QFont(QStringLiteral("Arial"));
    source.settings.labelFont.setPixelSize(16);
    source.settings.labelBrush = QBrush(QColor(255, 0, 0));
    return source;
}

// The route with every decoration drawn that may reach the view: painted into
// a picture reaching far beyond the view's right and bottom edges (what lies
// beyond them in the view's own picture is therefore drawn too), of which the
// view's part is kept.
QImage drawnWhole(const FastLine& route, const PlotView& view) {
    constexpr int margin = 1500;
    const QRect client = view.getClientRect();
    // The view still reports its own 400 by 400 window, so every position stays where it was and
    // just the picture grows, to 1900 by 1900. Cutting out the client rectangle then gives a
    // picture that compares pixel by pixel with a normal one.
    QImage wide(client.width() + margin, client.height() + margin, QImage::Format_ARGB32);
    wide.fill(Qt::white);
    QPainter painter(&wide);
    route.paint(painter, view, false, false);
    painter.end();
    return wide.copy(client);
}

// Pixels whose colour differs from the other picture's by more than rounding.
int differentPixels(const QImage& a, const QImage& b) {
    // Both pictures must have the same size, since b is read at a's coordinates. A pixel counts
    // once if any of red, green or blue is off by more than 3; alpha is not compared.
    int different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > 3 || std::abs(p.green() - q.green()) > 3 ||
                std::abs(p.blue() - q.blue()) > 3)
                ++different;
        }
    return different;
}

int nonWhitePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) ++count;
    return count;
}

} // namespace

// One kept picture through a navigator's session: each repaint shows what
// drawing the decorations afresh shows, and what drawing every one of them
// that may reach the view shows, in whatever view, state of navigation and
// settings the repaint finds. (A dotted circle much larger than the clip is
// dotted a little differently in a larger picture, so the wider circles are
// solid here.)
TEST_F(PaintTest, AKeptRouteShowsWhatDrawingItWholeShows) {
    const FastLine route = searchRoute();
    FixedRoute source = defaultDecorations();
    setRouteDrawingSource(&source);
    struct Case {
        const char* what;
        SerialView view;
        std::function<void(FixedRoute&)> change;
    };
    // The changes pile up in the one source, so the order of the cases matters: the start at the
    // ship and the backward sailing stay in force to the end. The last case turns back on what the
    // two before it hid, but keeps the wide circles. At 12000 pixels a degree the window covers 2
    // miles of latitude, while the route spans 4.
    const std::vector<Case> cases = {
        {"the whole route in view", SerialView(1, 9.93, 60.03, 2000.0), [](FixedRoute&) {}},
        {"zoomed in, part of it in view", SerialView(2, 9.985, 60.01, 12000.0), [](FixedRoute&) {}},
        {"panned", SerialView(3, 9.97, 60.02, 12000.0), [](FixedRoute&) {}},
        {"next waypoint advanced", SerialView(3, 9.97, 60.02, 12000.0),
         [](FixedRoute& s) {
             s.state.prevWp = 4;
             s.state.nextWp = 5;
             s.state.nextWpPos = searchRoute().getPointPos(5);
         }},
        {"the leg started at the ship", SerialView(3, 9.97, 60.02, 12000.0),
         [](FixedRoute& s) {
             s.state.useGhostPos = true;
             s.state.ghostPos = GeoPos(60.004, 10.01);
         }},
        {"sailed backwards", SerialView(3, 9.97, 60.02, 12000.0),
         [](FixedRoute& s) {
             s.state.sailBackwards = true;
             s.state.prevWp = 12;
             s.state.nextWp = 11;
             s.state.nextWpPos = searchRoute().getPointPos(11);
         }},
        {"course and distance hidden", SerialView(3, 9.97, 60.02, 12000.0),
         [](FixedRoute& s) { s.settings.showDirDist = false; }},
        {"limits and numbers hidden, arrival circles wider and solid", SerialView(3, 9.97, 60.02, 12000.0),
         [](FixedRoute& s) {
             s.settings.showXteLimits = false;
             s.settings.showWpNumber = false;
             // At 12000 pixels a degree 0.8 miles make a radius of 0.8 / 60 * 12000 = 160 pixels,
             // so a circle can reach into the window from a waypoint well outside it.
             s.settings.wpAlarmDist = 0.8;
             s.settings.alarmDistPen = QPen(QColor(70, 70, 255), 2);
         }},
        {"everything shown again, zoomed out", SerialView(4, 9.93, 60.03, 2000.0),
         [](FixedRoute& s) {
             s.settings.showDirDist = true;
             s.settings.showXteLimits = true;
             s.settings.showWpNumber = true;
         }},
    };
    // One set of pictures serves all cases. With a set for each case nothing old would be there to
    // be shown by mistake.
    RoutePictures pictures;
    QImage before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(source);
        const QImage kept = paint([&](QPainter& g) { route.paint(g, c.view, false, false, &pictures); });
        const QImage drawnNow = paint([&](QPainter& g) { route.paint(g, c.view, false, false); });
        const QImage whole = drawnWhole(route, c.view);
        EXPECT_EQ(differentPixels(kept, drawnNow), 0);
        EXPECT_EQ(differentPixels(kept, whole), 0);
        // Each case shows something of its own.
        EXPECT_GT(differentPixels(whole, before.isNull() ? QImage(whole.size(), QImage::Format_ARGB32) : before), 0);
        before = whole;
    }
}

// Own-ship fixes repaint the chart each second: with nothing the route and its
// decorations are drawn from changed, the picture is drawn over the chart
// again as it is; each change of what they are drawn from draws it afresh, once.
TEST_F(PaintTest, ARouteRepaintedWithNothingChangedIsNotDrawnAgain) {
    FastLine route = searchRoute();
    FixedRoute source = defaultDecorations();
    setRouteDrawingSource(&source);
    SerialView view(1, 9.93, 60.03, 2000.0);
    SerialView panned(2, 9.92, 60.03, 2000.0);
    // The repaint lambda reads the view through this pointer, so the first change can swap the
    // view without a new lambda.
    const PlotView* shown = &view;
    struct Change {
        const char* what;
        std::function<void()> make;
        // Which of the line, the limits and circles, the labels are drawn again.
        std::vector<int> redraws;
    };
    // Each change stays in force for those after it, and the lambdas alter the locals above by
    // reference. The expected counts are therefore reckoned from the state just before each change
    // and not from the start.
    const std::vector<Change> changes = {
        {"the view", [&] { shown = &panned; }, {1, 1, 1}},
        {"the route's pen", [&] { route.setLineAttributes(UserLineAttributes(0, 3, ColorRGBA(0, 0, 255))); },
         {1, 1, 1}},
        {"a waypoint moved", [&] { route.setPointPos(3, route.getPointPos(3).rhumbDestination(0.0, 0.2)); },
         {1, 1, 1}},
        // A waypoint reached changes the legs ahead alone.
        {"the next waypoint", [&] { source.state.nextWp = 2; source.state.prevWp = 1; }, {0, 1, 0}},
        {"the leg started at the ship",
         [&] {
             source.state.useGhostPos = true;
             source.state.ghostPos = GeoPos(60.004, 10.01);
         },
         {1, 1, 1}},
        {"sailing backwards", [&] { source.state.sailBackwards = true; }, {1, 1, 1}},
        {"a setting", [&] { source.settings.showWpAlarmDist = false; }, {1, 1, 1}},
        {"a pen", [&] { source.settings.stbXteLimitPen.setWidth(4); }, {1, 1, 1}},
        {"the plot transparency", [&] { UserPlotSettings::setTransparencyPercent(60); }, {1, 1, 1}},
    };
    RoutePictures pictures;
    // The counts run on from the making of the pictures, in the same order as Change::redraws:
    // line, limits, labels.
    auto redrawn = [&] {
        return std::vector<int>{pictures.line.getRedrawCount(), pictures.limits.getRedrawCount(),
                                pictures.labels.getRedrawCount()};
    };
    auto repaint = [&] { return paint([&](QPainter& g) { route.paint(g, *shown, false, false, &pictures); }); };
    const QImage first = repaint();
    EXPECT_GT(nonWhitePixels(first), 0);
    // The first painting finds nothing kept and draws each of the three pictures once; the repaint
    // after it must leave the counts as they are.
    EXPECT_EQ(redrawn(), (std::vector<int>{1, 1, 1}));
    const QImage again = repaint();
    EXPECT_EQ(redrawn(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(differentPixels(first, again), 0);
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::vector<int> before = redrawn();
        change.make();
        repaint();
        std::vector<int> expected = before;
        // For the next waypoint, for example, {0, 1, 0} lets just the limits count rise by one. A
        // line or label picture drawn without need fails the test just as a missing redraw does.
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] += change.redraws[i];
        EXPECT_EQ(redrawn(), expected);
        // A second repaint shows that the change was taken note of: if the new state were not
        // remembered, the counts would rise again here.
        repaint();
        EXPECT_EQ(redrawn(), expected);
    }
}
