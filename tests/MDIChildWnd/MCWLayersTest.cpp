// The navigation layers as the navigator sees them: grabs of a chart window
// whose kernel is the layer facet's double, compared pixel by pixel with a
// grab of the same window without the thing under test.
#include "AISReceiver/ArpaTarget.h"
#include "ChartLayerSourceDouble.h"
#include "ChartWindowFixture.h"
#include "FastPlot/FreshStore.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "FastPlot/FastLine.h"
#include "MDIChildWnd/MCWLayers.h"
#include "RouteManager/RouteManager.h"
#include "Vector2D/GeoQuad.h"
#include "Vector2D/LatLonText.h"
#include "Vector2D/SystemDatum.h"
#include "Registry/SettingsPaths.h"
#include "Vessel/Vessel.h"
#include "platform/Clock.h"
#include "platform/dialogs/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

using namespace charttest;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgReferee;

namespace {

// Tests compare with this exact colour to decide that a pixel is bare chart, and the blending sums
// start from it. It has to match what the fixture's view paints, and no layer colour may equal it.
const QColor kBackground(200, 220, 240);

// A vessel with none of its seven collaborators, which is enough for layers that only ask where
// the ship is.
class PlacedVessel : public Vessel {
public:
    // A fix: the ship is there now.
    explicit PlacedVessel(const GeoPos& at) : Vessel(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {
        // The age of the fix counts from this call, so a test that overrides the clock must do so
        // before it creates the vessel.
        notifyPosition(at);
    }
};

// A target that gets its position straight from the test. The id is free because it goes into the
// description, and its length decides how wide the label becomes.
class LayerTarget : public ArpaTarget {
public:
    LayerTarget(std::int32_t id, const GeoPos& at) : ArpaTarget(id, nullptr) { placeAt(at, 0); }
};

// A north-up view that can also turn, with the light sectors a test gives it.
class SectorLibrary : public Mercator {
public:
    explicit SectorLibrary(PresLibHost* host)
        : Mercator(kMapViewKey, host, preslibtest::kScreenWidthMm, preslibtest::kScreenHeightMm) {}
    // Sectors are handed out regardless of the view, so a test decides alone which ones the layer
    // has to sort out. After changing them a test forces a repaint before it grabs the window.
    void getLightSectors(std::vector<LightSector>& out) override { out = sectors; }
    // Mode 1 has to be accepted beside mode 0, because the sector case with a turned chart
    // switches to it and asserts that the switch worked.
    bool isPresentationModeSupported(int mode) const override { return mode == 0 || mode == 1; }
    std::vector<LightSector> sectors;
};

// The screen point at a bearing (clockwise from north) and pixel distance,
// with the chart's up direction.
QPoint atBearing(const QPoint& centre, double bearing, double pixels, double up = 0.0) {
    // Screen y grows downwards, hence the minus on the cosine. With the chart turned to 90 up,
    // bearing 355 at 80 pixels becomes an angle of 265 and gives the offset (-80, 7), which is to
    // the left and slightly down.
    const double a = (bearing - up) * std::numbers::pi / 180.0;
    return centre + QPoint(static_cast<int>(std::lround(pixels * std::sin(a))),
                           static_cast<int>(std::lround(-pixels * std::cos(a))));
}

// Counts pixels that are not exactly equal. The area is clipped to the first image, so parts of it
// outside count as equal, and the second image must be at least as large. The loops include
// bottom() and right() because QRect returns the last row and column inside the rectangle.
int countDifferences(const QImage& a, const QImage& b, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.rect().contains(x, y) && a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// Pixels that differ by more than a rounding of the blending.
int stronglyDifferent(const QImage& a, const QImage& b) {
    // Each pixel counts once, however many channels differ. A channel may be off by 24, and 25
    // makes the pixel count. The second image must be at least as large as the first, since the
    // bounds come from the first alone.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            n += std::abs(p.red() - q.red()) > 24 || std::abs(p.green() - q.green()) > 24 ||
                 std::abs(p.blue() - q.blue()) > 24;
        }
    return n;
}

LogFont gridFont() {
    LogFont font;
    // A negative height asks for the character height in pixels, as in the Windows LOGFONT. The
    // label tests build their comparison font with a pixel size of 14 to match it, so the two must
    // change together.
    font.lfHeight = -14;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

// Base of the picture tests. The usual pattern is to grab the window, switch on one thing, grab
// again and compare, so everything else has to stay the same between the two grabs.
class ChartLayerPictures : public ChartWindowFixture {
protected:
    void SetUp() override {
        build();
        window->setKernal(ChartKernel{&host, &input, &commands, &source});
        // The source is asked whenever the window needs the pointer, so a test moves the pointer
        // by assigning the member and grabbing again.
        window->setCursorPositionSource([this] { return cursor; });
        // The settings live in one shared object, so they are put into a known state here and not
        // left as an earlier test set them. Otherwise the grab taken for comparison could already
        // contain the thing under test.
        KernalSettings* settings = KernalSettings::getInstance();
        // Each test opens the layers it looks at.
        settings->setMapCursorLineType(0);
        settings->setSafetyDepthShowDangerObjects(false);
        settings->setSafetyDepthShowDangerSectors(false);
        settings->setSafetyDepthShowGuardZone(false);
        settings->setSafetyDepthGuardZoneLineSettings(UserLineAttributes(0, UserLineAttributes::Medium, ColorRGBA(0, 0, 0)));
    }
    // The display datum is global to the program. Without this reset the datum chosen by one grid
    // test would shift the lines and labels of the tests after it.
    void TearDown() override { SystemDatum::setDatum(defaultWGS84Datum()); }

    // Converting to a format without alpha makes pixel() return comparable values for all grabs,
    // whatever format the pixmap came in.
    QImage frame() { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The middle of the fixture's window of 1000 by 800 pixels.
    QPoint centre() const { return QPoint(500, 400); }
    // A position the window places exactly on the pixel: the middle between the
    // pixel's own position and one of its neighbours'.
    GeoPos placedAt(const QPoint& p) const {
        const GeoPos corner = window->client2Geo(p);
        // Converting a pixel to a position and back may land on a neighbour, because the position
        // can lie right on a rounding edge. Going half a pixel towards a diagonal neighbour gets
        // away from that edge. The offset (0, 0) comes first and tries the pixel's own position
        // unchanged.
        for (const QPoint& d : {QPoint(0, 0), QPoint(1, 1), QPoint(-1, -1), QPoint(1, -1), QPoint(-1, 1)}) {
            const GeoPos other = window->client2Geo(p + d);
            const GeoPos middle((corner.getLat() + other.getLat()) / 2.0, (corner.getLon() + other.getLon()) / 2.0);
            // Only a position that survives the round trip is returned, which lets tests with
            // limits of a single pixel rely on it.
            if (window->geo2Client(middle) == p) return middle;
        }
        // The failure is recorded but the test goes on with the unadjusted position, so later
        // mismatches in the same test may only be a consequence of this one.
        ADD_FAILURE() << "no position on " << p.x() << "," << p.y();
        return corner;
    }
    void placeVessel(const GeoPos& at) {
        // The mock hands out a bare pointer while the fixture owns the vessel. A second call
        // destroys the first vessel and then redirects the mock, so pointers taken from the
        // earlier vessel must not be used afterwards.
        vessel = std::make_unique<PlacedVessel>(at);
        ON_CALL(source, getVessel()).WillByDefault(Return(vessel.get()));
    }
    void showTargets(const std::vector<ArpaTarget*>& targets) {
        // The action keeps its own copy of the vector, but only of the pointers in it. The targets
        // must therefore live until the last grab of the test. Returning true reports that the
        // instrument is there.
        ON_CALL(source, getArpaTargets(_)).WillByDefault(DoAll(SetArgReferee<0>(targets), Return(true)));
    }

    NiceMock<MockChartLayerSource> source;
    std::unique_ptr<PlacedVessel> vessel;
    // Starts far outside the window, so nothing that follows the pointer shows up unless a test
    // moves it in.
    QPoint cursor{-500, -500};
};

// --- own ship ------------------------------------------------------------------------------

TEST_F(ChartLayerPictures, OwnShipWithoutAPositionCarriesTheQuestionMarkCentredOnIt) {
    // The clock is fixed before the vessel is placed, so the fix is made at exactly 100000 and its
    // age can be set to the millisecond.
    zelvo::platform::ScopedClockOverride clock(100000);
    placeVessel(window->client2Geo(centre()));
    {
        // Drawn as the ship while its fix is current.
        ASSERT_TRUE(vessel->getOwnPosition().isCurrent());
        const QImage current = frame();
        const QPoint at = window->geo2Client(vessel->getOwnPosition().lastKnown());
        EXPECT_NE(current.pixelColor(at + QPoint(0, 10)), QColor(255, 0, 0));
    }
    // The age is now exactly the lifetime, and that already counts as no longer current. This pins
    // the boundary: the last current moment is one millisecond earlier.
    clock.set(100000 + Vessel::FixLifetimeMs);
    ASSERT_FALSE(vessel->getOwnPosition().isCurrent());
    const QImage shown = frame();
    const QPoint at = window->geo2Client(vessel->getOwnPosition().lastKnown());
    // The dot of the mark (picture pixels 7..10 x 21..24, the picture's centre 9, 13).
    EXPECT_EQ(shown.pixelColor(at + QPoint(-1, 9)), QColor(255, 0, 0));
    // Relative to the centre (9, 13) the dot covers -2 to 1 across and 8 to 11 down, so this point
    // and the one before it both lie inside it.
    EXPECT_EQ(shown.pixelColor(at + QPoint(0, 10)), QColor(255, 0, 0));
    // The white of the picture lets the chart through.
    EXPECT_EQ(shown.pixelColor(at + QPoint(-9, 12)), kBackground);
    // The loops cover the whole picture, 19 by 26 pixels round the centre. The dot gives at most
    // 16 red pixels, so more than 40 can only be reached if the curve of the mark is drawn as
    // well.
    int red = 0;
    for (int y = -13; y < 13; ++y)
        for (int x = -9; x < 10; ++x) red += shown.pixelColor(at + QPoint(x, y)) == QColor(255, 0, 0);
    EXPECT_GT(red, 40);
    // Beyond the picture, nothing red.
    for (const QPoint& off : {QPoint(-11, 9), QPoint(11, 9), QPoint(0, 14)})
        EXPECT_NE(shown.pixelColor(at + off), QColor(255, 0, 0)) << off.x() << "," << off.y();
}

// --- targets ---------------------------------------------------------------------------------

struct HoverCase {
    const char* name;
    QPoint first;   // offsets of the two targets from the hover point
    QPoint second;
    int labelled;   // 0 none, 1 the first, 2 the second
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of a dump of its bytes.
void PrintTo(const HoverCase& c, std::ostream* os) { *os << c.name; }

class TargetLabel : public ChartLayerPictures, public ::testing::WithParamInterface<HoverCase> {};

// The grab is searched for the tooltip colour in two strips. The first lies inside the box of the
// short label and shows that there is any label at all; the second lies just to the right of it
// and is reached only by the long label, so it tells which target was chosen.
TEST_P(TargetLabel, NearestTargetIsLabelledBelowRightOfTheHoverPoint) {
    const HoverCase& c = GetParam();
    const QPoint hover(400, 300);
    // Short and long descriptions tell the labels apart by their widths.
    LayerTarget first(7, placedAt(hover + c.first));
    LayerTarget second(777777, placedAt(hover + c.second));
    // The cases turn on single pixels, so both targets are first confirmed to stand exactly where
    // the table puts them.
    ASSERT_EQ(window->geo2Client(first.getPosition()), hover + c.first);
    ASSERT_EQ(window->geo2Client(second.getPosition()), hover + c.second);
    showTargets({&first, &second});
    UserPlotSettings::setTextFont(gridFont());
    window->mouseHover(hover);
    const QImage shown = frame();

    // The boxes are measured in the font that the settings give back, so the font has to be set
    // before this line. With another font the strips below would miss the edges of the labels.
    const QFontMetricsF metrics(UserPlotSettings::getTextGdiFont());
    const QSizeF shortBox = metrics.size(0, QString::fromStdString(first.getDescription()));
    const QSizeF longBox = metrics.size(0, QString::fromStdString(second.getDescription()));
    // The second strip ends 30 pixels plus the short width from the hover point. The long box
    // starts at 15, so 25 pixels of extra width take it to at least 40 plus the short width, well
    // beyond the strip.
    ASSERT_GT(longBox.width(), shortBox.width() + 25);
    const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
    const auto tipPixels = [&](int fromX, int toX) {
        int n = 0;
        // The box starts 15 pixels right of and below the hover point. Scanning from 16 and
        // stopping short of the far edge leaves out its border, which need not have the tooltip
        // colour.
        for (int y = 16; y < 15 + static_cast<int>(shortBox.height()) - 1; ++y)
            for (int x = fromX; x < toX; ++x) n += shown.pixelColor(hover + QPoint(x, y)) == tip;
        return n;
    };
    const int atOrigin = tipPixels(16, 15 + static_cast<int>(shortBox.width()) - 1);
    const int pastTheShortOne = tipPixels(17 + static_cast<int>(shortBox.width()), 15 + static_cast<int>(shortBox.width()) + 15);
    EXPECT_EQ(atOrigin > 0, c.labelled != 0);
    EXPECT_EQ(pastTheShortOne > 0, c.labelled == 2);
    // Nothing above or left of the box's corner.
    EXPECT_NE(shown.pixelColor(hover + QPoint(14, 20)), tip);
    EXPECT_NE(shown.pixelColor(hover + QPoint(20, 14)), tip);
}

// Distances are measured straight, not per axis: (8, 7) is 10.6 pixels away and gets no label
// although neither offset exceeds 10. In the tie cases (3, 4) and (-4, 3) are both 5 away and the
// earlier target wins. With (6, 6) at 8.5 against (0, 2) at 2 the later but nearer one wins.
INSTANTIATE_TEST_SUITE_P(
    Table, TargetLabel,
    ::testing::Values(HoverCase{"tieGoesToTheEarlier", QPoint(3, 4), QPoint(-4, 3), 1},
                      HoverCase{"tieGoesToTheEarlierSecondFirst", QPoint(-3, -4), QPoint(4, -3), 1},
                      HoverCase{"nearerWins", QPoint(6, 6), QPoint(0, 2), 2},
                      HoverCase{"onThePointStopsTheSearch", QPoint(0, 0), QPoint(0, 0), 1},
                      HoverCase{"tenPixelsIsNear", QPoint(10, 0), QPoint(60, 60), 1},
                      HoverCase{"beyondTenPixelsNone", QPoint(8, 7), QPoint(0, 11), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The list comes back filled while the call returns false, so the layer must go by the return
// value and not by whether there are targets. The hover point is right on the target, where a
// label would otherwise be certain.
TEST_F(ChartLayerPictures, TargetsWithoutTheInstrumentDrawNothing) {
    LayerTarget target(7, window->client2Geo(QPoint(400, 300)));
    const QImage without = frame();
    EXPECT_CALL(source, getArpaTargets(_))
        .WillRepeatedly(DoAll(SetArgReferee<0>(std::vector<ArpaTarget*>{&target}), Return(false)));
    window->mouseHover(QPoint(400, 300));
    EXPECT_EQ(countDifferences(frame(), without, QRect(350, 250, 150, 150)), 0);
}

// --- zoom box -------------------------------------------------------------------------------

TEST_F(ChartLayerPictures, ZoomBoxAndTheBoxTheZoomWillShow) {
    // The drag gives a box of about 200 by 20 pixels. The window is 1000 by 800, so the area shown
    // after the zoom must be higher than the box drawn, and the two outlines can be told apart.
    press(Qt::MiddleButton, QPoint(100, 100));
    move(QPoint(110, 110));
    move(QPoint(300, 120));  // flatter than the window: the shown box is taller
    ASSERT_TRUE(window->isZoomBoxActive());
    RECT shownBox;
    ASSERT_TRUE(window->calculateResultingZoomBox(shownBox));
    const QImage shown = frame();
    // The corners are kept as positions on the chart. Converting them back gives the pixels where
    // the layer really draws, including any rounding, which (100, 100) and (300, 120) would not.
    const QPoint p = window->geo2Client(window->getZoomBoxStartCorner());
    const QPoint q = window->geo2Client(window->getZoomBoxCurrentCorner());
    // Translucent red, three pixels wide, on all four sides.
    const QColor box = shown.pixelColor((p.x() + q.x()) / 2, p.y());
    // A quarter of pure red over the background (200, 220, 240) gives about (214, 165, 180): red
    // now exceeds green, but stays well below 255.
    EXPECT_GT(box.red(), box.green());
    EXPECT_LT(box.red(), 255) << "a quarter opaque";
    EXPECT_EQ(shown.pixelColor((p.x() + q.x()) / 2, q.y()), box);
    // A line three pixels wide reaches one pixel to either side of its middle, so three pixels
    // away the chart must be bare.
    EXPECT_EQ(shown.pixelColor((p.x() + q.x()) / 2, p.y() - 3), kBackground);
    // The shown box: dashed green, so some of its side is green and some not.
    int green = 0;
    int plain = 0;
    // Five pixels are left out at both ends so that the vertical sides of the box do not count as
    // dashes.
    for (int x = shownBox.left + 5; x < shownBox.right - 5; ++x) {
        const QColor c = shown.pixelColor(x, shownBox.top);
        // The background itself has more green than red, 220 against 200, so it has to be excluded
        // by name or each gap would count as a dash.
        green += c.green() > c.red() && c != kBackground;
        plain += c == kBackground;
    }
    EXPECT_GT(green, 20);
    EXPECT_GT(plain, 20);
    // The button is not released in this test. Leaving the window takes the place of the release,
    // and the fixture's record of held buttons is cleared by hand.
    window->mouseLeave();
    held = Qt::NoButton;
}

// --- cursor lines ------------------------------------------------------------------------------

TEST_F(ChartLayerPictures, CrossRunsThroughTheCursorFromBorderToBorder) {
    // The pointer is placed before the first grab, so the cursor line type is the only difference
    // between the two pictures.
    cursor = QPoint(250, 150);
    const QImage none = frame();
    KernalSettings::getInstance()->setMapCursorLineType(1);
    const QImage cross = frame();
    // The probes keep a pixel clear of the outermost rows and columns, because the window draws
    // its own frame line there.
    for (const QPoint& p : {QPoint(1, 150), QPoint(998, 150), QPoint(250, 1), QPoint(250, 798)})
        EXPECT_NE(cross.pixel(p), none.pixel(p)) << p.x() << "," << p.y();
    EXPECT_EQ(cross.pixel(600, 500), none.pixel(600, 500));
}

// Both pictures are taken with the same ship and pointer, so what differs is the ring and the
// bearing line. Probes are computed with the same rhumb line calculation from the ship, not read
// off as a circle in pixels.
TEST_F(ChartLayerPictures, RangeRingClosesOnItsFirstPointAndTheBearingLineReachesTheShip) {
    placeVessel(window->client2Geo(centre()));
    const QPoint ship = window->geo2Client(vessel->getOwnPosition().lastKnown());
    cursor = ship + QPoint(150, 0);
    const QImage none = frame();
    KernalSettings::getInstance()->setMapCursorLineType(2);
    const QImage ebl = frame();
    // Looks at a square of three by three pixels, which allows for a line that is rounded to the
    // neighbouring pixel.
    const auto drawnNear = [&](const QPoint& p) {
        return countDifferences(ebl, none, QRect(p - QPoint(1, 1), QSize(3, 3))) > 0;
    };
    // The ring starts at the course from the cursor to the ship (west) and
    // comes back to it after 100 steps of 3.6 degrees.
    const GeoPos o = vessel->getOwnPosition().lastKnown();
    double course = 0.0;
    double range = 0.0;
    // Measured from the cursor to the ship, so with the cursor to the east the course is about
    // 270. Applied from the ship, that same course points away from the cursor, to the opposite
    // side of the ring.
    window->client2Geo(cursor).rhumbCourseDistanceTo(o, course, range);
    ASSERT_NEAR(course, 270.0, 1.0);
    const auto onRing = [&](double bearing) { return window->geo2Client(o.rhumbDestination(bearing, range)); };
    // Half a step to either side of the start lies in the middle of the first and of the last
    // segment. A ring that stopped one step early would leave a gap there, whichever way round it
    // is drawn.
    for (double bearing : {course, course - 1.8, course + 1.8, 0.0, 90.0, 180.0, 45.0, 225.0})
        EXPECT_TRUE(drawnNear(onRing(bearing))) << bearing;
    // Halfway between ship and cursor the line must show. The same distance to the south, inside
    // the ring, must stay empty, and so must a point a fifth beyond the range.
    EXPECT_TRUE(drawnNear(ship + QPoint(75, 0))) << "the bearing line";
    EXPECT_FALSE(drawnNear(ship + QPoint(0, 75)));
    EXPECT_FALSE(drawnNear(window->geo2Client(o.rhumbDestination(45.0, range * 1.2))));
}

TEST_F(ChartLayerPictures, EblOnTheShipIsAPointAndHiddenUserLinesHideIt) {
    placeVessel(window->client2Geo(centre()));
    const QPoint ship = window->geo2Client(vessel->getOwnPosition().lastKnown());
    cursor = ship;
    const QImage none = frame();
    KernalSettings::getInstance()->setMapCursorLineType(2);
    const QImage onShip = frame();
    // The count over the whole window equals the count within four pixels of the ship, so no
    // changed pixel lies anywhere else. With range zero neither a ring nor a stray line may
    // appear.
    EXPECT_EQ(countDifferences(onShip, none, QRect(0, 0, 1000, 800)),
              countDifferences(onShip, none, QRect(ship - QPoint(4, 4), QSize(9, 9))))
        << "nothing but a point at the ship";

    cursor = ship + QPoint(150, 0);
    // The line type stays at 2 here, so only hiding the user lines can take the ring away. The
    // comparison grab then switches the type off and must look the same.
    UserPlotSettings::setUserPlotTypeShown(UPT_LINES, false);
    const QImage hidden = frame();
    KernalSettings::getInstance()->setMapCursorLineType(0);
    EXPECT_EQ(countDifferences(hidden, frame(), QRect(0, 0, 1000, 800)), 0);
}

// --- grid ---------------------------------------------------------------------------------------

class GridPictures : public ChartLayerPictures {
protected:
    // Sets colours and font only. Lines and values stay off until a test asks for them, because a
    // nice mock returns false by default.
    void SetUp() override {
        ChartLayerPictures::SetUp();
        ON_CALL(source, getGridLineAttributes())
            .WillByDefault(Return(UserLineAttributes(0, UserLineAttributes::Thin, ColorRGBA(0, 0, 0))));
        ON_CALL(source, getGridValueColor()).WillByDefault(Return(RGB(0, 0, 255)));
        ON_CALL(source, getGridValueFont()).WillByDefault(Return(gridFont()));
    }
    // The scale at which the window's grid has the step, found by widening the view.
    double scaleForStep(double step) {
        // Each try widens the scale by 2 percent, so about 580 tries cover the range and the
        // smallest scale with the step is found. The view is left at the last scale tried. On
        // failure the result is 0, which is no usable scale.
        for (double scale = 500.0; scale < 5.0e7; scale *= 1.02) {
            lib().setMapScale(scale);
            const GeoQuad quad(window->client2Geo(QPoint(1000, 0)), window->client2Geo(QPoint(0, 0)),
                               window->client2Geo(QPoint(0, 800)), window->client2Geo(QPoint(1000, 800)), 4);
            // The comparison is exact, so a caller must write the step the way it is computed, as
            // in 1.0 / 60.0, and not as a rounded decimal.
            if (quad.getStep() == step) return scale;
        }
        ADD_FAILURE() << "no scale for the step " << step;
        return 0.0;
    }
    // The label as the layer should draw it, on the chart's background.
    QImage expectedLabel(const std::string& text, const QSize& size) {
        QImage label(size, QImage::Format_RGB32);
        label.fill(kBackground);
        QPainter painter(&label);
        // The grab is cut out from row 1 to leave out the frame line, so the expected label moves
        // up by the same pixel.
        painter.translate(0, -1);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        QFont font(QString::fromStdString(zelvo::platform::mapFontFace("Arial")));
        font.setPixelSize(14);
        painter.setFont(font);
        // The grid value colour is given as plain blue, and the label is expected with an opacity
        // of 200 out of 255. Painting over the background colour reproduces that blend.
        painter.setPen(QColor(0, 0, 255, 200));
        // drawText takes the baseline, so the ascent is added to put the top of the letters at the
        // top of the picture.
        painter.drawText(QPoint(0, QFontMetrics(font).ascent()), QString::fromStdString(text));
        return label;
    }
};

struct StepCase {
    const char* name;
    double step;
    int precision;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class GridLabels : public GridPictures, public ::testing::WithParamInterface<StepCase> {};

TEST_P(GridLabels, MeridianLabelStandsOnTheTopBorderInThePrecisionOfTheStep) {
    const StepCase& c = GetParam();
    ON_CALL(source, getShowGridValues()).WillByDefault(Return(true));
    lib().setMapScale(scaleForStep(c.step));
    // The multiple of the step nearest the middle of the chart is at most half a step away from
    // it, which keeps the chosen meridian inside the window.
    const double lon = std::round(lib().getMapCentre().getLon() / c.step) * c.step;
    const int x = window->geo2Client(GeoPos(lib().getMapCentre().getLat(), lon)).x();
    const std::string text = formatLongitude(lon, c.precision, 'E', 'W');
    // Makes sure that another precision would give a different text. Without this a label in the
    // wrong precision could pass the comparison.
    ASSERT_NE(text, formatLongitude(lon, c.precision == 0 ? 1 : 0, 'E', 'W'));
    QFont font(QString::fromStdString(zelvo::platform::mapFontFace("Arial")));
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(QString::fromStdString(text)) + 2, metrics.height());
    // Below the window's frame line.
    const QImage shown = frame().copy(QRect(QPoint(x, 1), size - QSize(0, 1)));
    // Small differences are allowed because the layer and this test blend the edges of the letters
    // separately. A wrong digit or a shift of the text gives far larger ones.
    EXPECT_EQ(stronglyDifferent(shown, expectedLabel(text, shown.size())), 0) << text;
}

INSTANTIATE_TEST_SUITE_P(Table, GridLabels,
                         ::testing::Values(StepCase{"oneDegreeWholeDegrees", 1.0, 0},
                                           StepCase{"oneMinuteWholeMinutes", 1.0 / 60.0, 1},
                                           StepCase{"thirtySecondsFinest", 0.5 / 60.0, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

// The labels lie in the top 14 rows and the left 100 columns. A margin between those strips and
// the area that must stay empty, starting at (120, 30), leaves room for a label that reaches
// slightly further in.
TEST_F(GridPictures, LabelsOnlyStandOnTheTopAndLeftBorders) {
    const QImage none = frame();
    ON_CALL(source, getShowGridValues()).WillByDefault(Return(true));
    const QImage labels = frame();
    EXPECT_GT(countDifferences(labels, none, QRect(0, 0, 1000, 14)), 0);
    EXPECT_GT(countDifferences(labels, none, QRect(0, 14, 100, 786)), 0);
    EXPECT_EQ(countDifferences(labels, none, QRect(120, 30, 880, 770)), 0) << "no lines";
}

TEST_F(GridPictures, LinesLieAtRoundValuesOfTheDisplayDatum) {
    ON_CALL(source, getShowGridLines()).WillByDefault(Return(true));
    lib().setMapScale(scaleForStep(1.0 / 60.0));
    // A meridian fills nearly all of the 200 rows looked at. Parallels crossing an empty column
    // colour only a few of them, so the limit of 150 tells the two apart.
    const auto columnDrawn = [](const QImage& image, int x) {
        int n = 0;
        for (int y = 300; y < 500; ++y) n += image.pixelColor(x, y) != kBackground;
        return n > 150;
    };
    const double lon = std::round(lib().getMapCentre().getLon() * 60.0) / 60.0;
    const double lat = lib().getMapCentre().getLat();
    const int wgs84 = window->geo2Client(GeoPos(lat, lon)).x();
    EXPECT_TRUE(columnDrawn(frame(), wgs84));

    SystemDatum::setDatum(*DatumsManager::findDatum(
        "European 1950", "International 1924",
        "MEAN FOR Austria, Belgium, Denmark, Finland, France, W Germany, Gibraltar, Greece, Italy, Luxembourg, "
        "Netherlands, Norway, Portugal, Spain, Sweden, Switzerland"));
    // The round value is now meant in the display datum, so it is converted to WGS84 before the
    // window can place it.
    const int shifted = window->geo2Client(SystemDatum::toWGS84(GeoPos(lat, lon))).x();
    // If the datum moved the line by only a pixel or two, the old and new columns would overlap
    // and the last check would prove nothing.
    ASSERT_GT(std::abs(shifted - wgs84), 3);
    const QImage inOtherDatum = frame();
    EXPECT_TRUE(columnDrawn(inOtherDatum, shifted));
    EXPECT_FALSE(columnDrawn(inOtherDatum, wgs84));
}

// --- paint queue -----------------------------------------------------------------------------------

TEST_F(ChartLayerPictures, QueuedMapNamesRiseFromBottomMinus32) {
    // Starts with an empty store, so the five maps made here are the only ones that can enter the
    // queue.
    fastplot_test::restartStore();
    const std::vector<std::string> names = {"A", "B", "C", "D", "E"};
    std::vector<std::string> maps;
    for (const std::string& name : names) maps.push_back(FastPlotDB::createNewMap(name, 0));
    FastPlotDB::setShowMaps(maps);
    window->forceRepaintOfAllObjects();
    // Taken with the queue filled but the names switched off, so that the two grabs differ in the
    // names alone. The queue must still hold all five maps after painting, as the next line
    // asserts.
    const QImage hidden = frame();
    ASSERT_EQ(window->getPaintQueue().size(), 5u);
    ON_CALL(source, getShowUserMapProgress()).WillByDefault(Return(true));
    window->forceRepaintOfAllObjects();
    const QImage shown = frame();
    // Where each name's letters lie in the font the names are written in (the
    // face and size of the program's, laid out by whatever font the desktop
    // gives for it): the first with its top 32 pixels above the bottom, each
    // next one 16 higher.
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(16);
    const QFontMetrics metrics(font);
    std::vector<QRect> letters;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The tops come out at 768, 752, 736, 720 and 704, so the first map in the queue stands
        // lowest.
        const int top = 800 - 32 - 16 * static_cast<int>(i);
        // boundingRect is measured from the baseline, so the ascent is added to the top of the
        // row. One pixel more on each side allows for smoothed edges.
        letters.push_back(metrics.boundingRect(QString::fromStdString(names[i]))
                              .translated(0, top + metrics.ascent())
                              .adjusted(-1, -1, 1, 1));
        EXPECT_GT(countDifferences(shown, hidden, letters.back()), 0) << names[i];
    }
    // The check above shows that something is drawn at each name. This one shows the reverse, that
    // nothing is drawn elsewhere, so a name at the wrong height fails.
    int outside = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != hidden.pixel(x, y) &&
                std::none_of(letters.begin(), letters.end(), [&](const QRect& r) { return r.contains(x, y); }))
                ++outside;
    EXPECT_EQ(outside, 0) << "drawn where no name stands";
}

// --- the route sailed -------------------------------------------------------------------------------

// A route of four waypoints in the route map, sailed from between its first two
// waypoints, with no user map shown.
class SailedRoutePictures : public ChartLayerPictures {
protected:
    // The store is restarted before the route manager is released and fetched again, so the
    // manager starts on the new store and no route from an earlier test is still active.
    void SetUp() override {
        ChartLayerPictures::SetUp();
        fastplot_test::restartStore();
        RouteManager::release();
        routes = RouteManager::getInstance();
        ASSERT_TRUE(FastPlotDB::setShowMaps({}));
        UserPlotSettings::setTextFont(gridFont());
        FastLine line;
        line.setLineType(LINE_TYPE_ROUTE);
        line.setLineAttributes(UserLineAttributes(0, UserLineAttributes::Medium, ColorRGBA(0, 0, 255)));
        // Exact placement matters here, because the tests read the colour of single pixels in the
        // middle of the legs.
        for (const QPoint& p : waypoints) line.appendPoint(placedAt(p));
        ASSERT_TRUE(FastPlotDB::addFastLine(FastPlotDB::routeMapName, line));
        routeId = line.getId();
    }
    void TearDown() override {
        RouteManager::release();
        ChartLayerPictures::TearDown();
    }
    // The route made active, with the vessel nearer the second waypoint than the first.
    void sail() {
        // The position given at (330, 700) is 130 pixels from the second waypoint and 187 from the
        // first, so index 1 becomes the next one. A failed assertion ends only this helper, not
        // the test that called it.
        routes->setActiveRoute(routeId);
        ASSERT_TRUE(routes->updateNavigation(window->client2Geo(QPoint(330, 700)), 90.0, 5.0));
        ASSERT_EQ(routes->getNavigationState().nextWp, 1);
    }
    // The chart drawn afresh, as after a change of view.
    QImage redrawn() {
        // A grab alone may reuse what was drawn before. Forcing the repaint makes a change of
        // route or settings show in the picture.
        window->forceRepaintOfAllObjects();
        return frame();
    }
    // Valid for legs 0 to 2, with the middles at (300, 650), (600, 550) and (800, 300).
    QPoint middleOf(int leg) const { return (waypoints[leg] + waypoints[leg + 1]) / 2; }

    const std::vector<QPoint> waypoints{{150, 650}, {450, 650}, {750, 450}, {850, 150}};
    RouteManager* routes = nullptr;
    std::int32_t routeId = -1;
};

TEST_F(SailedRoutePictures, EveryLegOfTheRouteSailedIsDrawnThoughNoUserMapIsShown) {
    // Grabbed with the route already stored but not active, which shows that it is being sailed,
    // and not being stored, that brings it onto the chart.
    const QImage idle = redrawn();
    sail();
    const QImage sailed = redrawn();
    for (const std::string& name : window->getPaintQueue()) EXPECT_NE(name, FastPlotDB::routeMapName);
    for (int leg = 0; leg < 3; ++leg) {
        SCOPED_TRACE(leg);
        const QColor drawn = sailed.pixelColor(middleOf(leg));
        EXPECT_EQ(idle.pixelColor(middleOf(leg)), kBackground) << "a route not sailed is not drawn";
        // The background has only 40 more blue than red and 20 more than green, so a margin of 100
        // cannot be met by bare chart.
        EXPECT_GT(drawn.blue(), drawn.red() + 100) << "the leg in the route's colour";
        EXPECT_GT(drawn.blue(), drawn.green() + 100);
    }
    // The legs ahead carry their cross-track limits in the starboard and port pens.
    int limitPixels = 0;
    for (int x = 650; x < 950; ++x)
        for (int y = 0; y < 800; ++y) {
            const QColor c = sailed.pixelColor(x, y);
            // Matches a strong green or a strong red. The background fails both tests, the first
            // through its red of 200 and the second through its green of 220.
            limitPixels += (c.green() > 150 && c.red() < 140 && c.blue() < 80) || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
        }
    EXPECT_GT(limitPixels, 100);
}

TEST_F(SailedRoutePictures, TheRouteSailedWhenItsMapIsShownDrawsAsWithout) {
    // Shown or not, the route map stays out of the lists; the route looks the same.
    sail();
    const QImage alone = redrawn();
    // The new map is empty, so painting it must leave the picture of the route as it was.
    const std::string map = FastPlotDB::createNewMap("Watch", 0);
    ASSERT_TRUE(FastPlotDB::setShowMaps({map}));
    window->forceRepaintOfAllObjects();
    // Works through the paint queue until nothing is left, so that the grab below shows the
    // finished chart and not a stage in between.
    while (window->paintNextFastMap()) {
    }
    EXPECT_EQ(stronglyDifferent(frame(), alone), 0);
}

// Each route setting takes its decoration away, at the waypoint and leg beyond
// the next waypoint too.
struct RouteDecorationCase {
    const char* name;
    void (RouteManager::*set)(bool);
    // Whether a pixel that changed lies where this decoration belongs.
    std::function<bool(const QPoint&, const QPoint& lastWaypoint, const QPoint& lastLegMiddle, double circle)> where;
};

void PrintTo(const RouteDecorationCase& c, std::ostream* os) { *os << c.name; }

class RouteDecorations : public SailedRoutePictures, public ::testing::WithParamInterface<RouteDecorationCase> {};

// Nothing is switched on first, so the test relies on each decoration being on at the start. It
// switches one off and counts the changed pixels that lie where that decoration belongs; changes
// elsewhere are not held against it.
TEST_P(RouteDecorations, EachIsDrawnAsTheRouteSettingsSay) {
    const RouteDecorationCase& c = GetParam();
    sail();
    const QImage with = redrawn();
    // Called on a reference: g++ 12's alignment check reads a wrong object
    // address for a member function pointer called on a member of the fixture.
    RouteManager& settings = *routes;
    (settings.*c.set)(false);
    const QImage without = redrawn();
    const QPoint last = waypoints[3];
    // The arrival distance is turned into pixels by going that far north from the last waypoint
    // and measuring on the screen, so the ring is looked for at the radius that the current scale
    // gives it.
    const GeoPos lastPosition = window->client2Geo(last);
    const QPoint edge = window->geo2Client(lastPosition.rhumbDestination(0.0, routes->getWpAlarmDist()));
    const double circle = std::hypot(edge.x() - last.x(), edge.y() - last.y());
    int there = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1000; ++x)
            if (with.pixel(x, y) != without.pixel(x, y) && c.where(QPoint(x, y), last, middleOf(2), circle)) ++there;
    EXPECT_GT(there, 20);
}

double distanceOf(const QPoint& a, const QPoint& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The middle of the last leg, (800, 300), is 158 pixels from the last waypoint at (850, 150). The
// 20 pixels round the waypoint and the 60 round the middle of the leg therefore do not overlap,
// and a number cannot pass for a leg label.
INSTANTIATE_TEST_SUITE_P(
    Table, RouteDecorations,
    ::testing::Values(
        RouteDecorationCase{"waypointNumbers", &RouteManager::setShowWpNumber,
                            [](const QPoint& p, const QPoint& wp, const QPoint&, double) { return distanceOf(p, wp) < 20; }},
        RouteDecorationCase{"legLabels", &RouteManager::setShowDirDist,
                            [](const QPoint& p, const QPoint&, const QPoint& leg, double) { return distanceOf(p, leg) < 60; }},
        RouteDecorationCase{"arrivalCircles", &RouteManager::setShowWpAlarmDist,
                            [](const QPoint& p, const QPoint& wp, const QPoint&, double r) {
                                // A band of four pixels to either side of the expected radius, and
                                // only the half below the waypoint.
                                return std::abs(distanceOf(p, wp) - r) < 4 && p.y() > wp.y();
                            }},
        RouteDecorationCase{"crossTrackLimits", &RouteManager::setShowXteLimits,
                            [](const QPoint& p, const QPoint& wp, const QPoint& leg, double) {
                                return distanceOf(p, leg) < 80 && distanceOf(p, wp) > 40;
                            }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- light sectors ---------------------------------------------------------------------------------

struct SectorCase {
    const char* name;
    double start;
    double end;
    double rangeFactor;  // of the light's distance to the ship
    // With 0 the chart stays north up. Any other value turns it, while the bearings below remain
    // counted from north.
    double up;
    std::vector<double> drawn;   // bearings from the light at which the pie shows
    std::vector<double> clear;
};

void PrintTo(const SectorCase& c, std::ostream* os) { *os << c.name; }

class LightSectorPictures : public ChartLayerPictures, public ::testing::WithParamInterface<SectorCase> {};

// The ship stands at the centre of the chart and the light to the south of it. Each case changes
// the sector's limits or range, and the pie is probed 80 pixels from the light at the bearings
// listed.
TEST_P(LightSectorPictures, OnlySectorsTheShipStandsInAreDrawn) {
    const SectorCase& c = GetParam();
    auto owned = std::make_unique<SectorLibrary>(&host);
    // The window takes over the library, but the test still needs it to change the sectors, so a
    // plain pointer is kept. It is valid as long as the window keeps this library.
    SectorLibrary* library = owned.get();
    window->setPresLib(std::move(owned));
    library->setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
    placeVessel(GeoPos(56.0, 8.0));
    // The light lies 0.3 miles on 185 from the ship: the ship bears 5 from it.
    const GeoPos light = vessel->getOwnPosition().lastKnown().greatCircleDestination(185.0, 0.3);
    double bearing = 0.0;
    double distance = 0.0;
    light.greatCircleCourseDistanceTo(vessel->getOwnPosition().lastKnown(), bearing, distance);
    ASSERT_NEAR(bearing, 5.0, 0.01);
    if (c.up != 0.0) {
        ASSERT_TRUE(library->setPresentationMode(1));
        library->setUpDir(c.up);
    }
    // Grabbed after the chart has been turned, so both pictures have the same view and differ only
    // in the sector.
    const QImage none = frame();
    // The range is built from the distance computed above, so a factor of 1.0 puts the ship
    // exactly on the limit. There the sector must still show, while at 0.99 it must be gone.
    library->sectors = {LightSector{light, c.start, c.end, distance * c.rangeFactor, 2}};
    window->forceRepaintOfAllObjects();
    const QImage shown = frame();
    const QPoint p = window->geo2Client(light);
    const QColor green(0x00, 0x87, 0x08);
    for (double b : c.drawn) {
        const QColor pixel = shown.pixelColor(atBearing(p, b, 80.0, c.up));
        // Half-transparent green over the chart.
        EXPECT_NEAR(pixel.green(), (0x87 * 127 + kBackground.green() * 128) / 255, 3) << b;
        EXPECT_LT(pixel.red(), kBackground.red()) << b;
    }
    for (double b : c.clear)
        EXPECT_EQ(shown.pixel(atBearing(p, b, 80.0, c.up)), none.pixel(atBearing(p, b, 80.0, c.up))) << b;
}

// The ship bears 5 from the light. The sector from 350 to 20 contains that across north, whereas
// 20 to 90 does not. From 10 to 370 is a full circle, which stays undrawn although the ship is in
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, LightSectorPictures,
    ::testing::Values(
        SectorCase{"acrossNorth", 350.0, 20.0, 2.0, 0.0, {355.0, 5.0, 15.0}, {340.0, 30.0, 180.0}},
        SectorCase{"allRoundIsNotDrawn", 10.0, 370.0, 2.0, 0.0, {}, {5.0, 90.0, 180.0, 270.0}},
        SectorCase{"shipOutsideTheSector", 20.0, 90.0, 2.0, 0.0, {}, {30.0, 60.0}},
        SectorCase{"exactlyAtTheRange", 350.0, 20.0, 1.0, 0.0, {5.0}, {40.0}},
        SectorCase{"beyondTheRange", 350.0, 20.0, 0.99, 0.0, {}, {5.0}},
        SectorCase{"turnsWithTheUpDirection", 350.0, 20.0, 2.0, 90.0, {355.0, 15.0}, {45.0, 300.0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartLayerPictures, CtrlPutsTheObserverUnderThePointer) {
    bool ctrl = false;
    // Replaces the layer with one that asks the test for the Ctrl key, so no real key state is
    // involved.
    window->getLayers().set(ChartLayerSlot::LightSectors, std::make_unique<LightSectorsLayer>([&] { return ctrl; }));
    auto owned = std::make_unique<SectorLibrary>(&host);
    SectorLibrary* library = owned.get();
    window->setPresLib(std::move(owned));
    library->setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
    const GeoPos light(56.0, 8.0);
    // The ship south of the light, the pointer east of it; the sector looks east.
    placeVessel(light.greatCircleDestination(180.0, 0.3));
    // Computed after the scale and centre have been set, because the pixel depends on them. From
    // the light the pointer bears 90, inside the sector from 45 to 135, and the ship 180, outside
    // it.
    cursor = window->geo2Client(light.greatCircleDestination(90.0, 0.3));
    library->sectors = {LightSector{light, 45.0, 135.0, 1.0, 3}};
    window->forceRepaintOfAllObjects();
    const QPoint p = window->geo2Client(light);
    EXPECT_EQ(frame().pixelColor(atBearing(p, 90.0, 50.0)), kBackground);
    ctrl = true;
    // No repaint is forced after the key changes, so the layer has to ask for the key again each
    // time the window is painted.
    EXPECT_NE(frame().pixelColor(atBearing(p, 90.0, 50.0)), kBackground);
}

// A ship whose fix went stale: the chart measures nothing from where it was.
// The cursor's bearing line and range ring and the light sectors it would see
// are drawn while the fix is current and gone once it is 15 s old.
TEST_F(ChartLayerPictures, FromAShipWithoutACurrentPositionNoCursorLineNorLightSectorIsDrawn) {
    zelvo::platform::ScopedClockOverride clock(100000);
    auto owned = std::make_unique<SectorLibrary>(&host);
    SectorLibrary* library = owned.get();
    window->setPresLib(std::move(owned));
    library->setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
    const GeoPos light(56.0, 8.0);
    // The ship 0.3 nm on 5 from the light, inside its sector; the pointer east of the ship.
    placeVessel(light.greatCircleDestination(5.0, 0.3));
    const QPoint ship = window->geo2Client(vessel->getOwnPosition().lastKnown());
    cursor = ship + QPoint(150, 0);
    // Switches the cursor line and the sector together and forces a repaint. Called with false it
    // gives the bare chart that both other pictures are compared with.
    const auto draw = [&](bool shown) {
        KernalSettings::getInstance()->setMapCursorLineType(shown ? 2 : 0);
        library->sectors.clear();
        if (shown) library->sectors = {LightSector{light, 350.0, 20.0, 0.6, 2}};
        window->forceRepaintOfAllObjects();
        return frame();
    };
    const QImage withFix = draw(true);
    // The clock moves while ship, pointer and settings stay as they are, so the age of the fix is
    // the only reason for a different picture.
    clock.advance(15000);
    const QImage stale = draw(true);
    const QImage none = draw(false);
    // One point lies halfway along the bearing line, the other inside the sector on the bearing
    // towards the ship. Each must differ from the bare chart with the fix and equal it without.
    const QPoint at[] = {ship + QPoint(75, 0), atBearing(window->geo2Client(light), 5.0, 80.0)};
    for (const QPoint& p : at) {
        SCOPED_TRACE(std::to_string(p.x()) + "," + std::to_string(p.y()));
        const QRect near(p - QPoint(1, 1), QSize(3, 3));
        EXPECT_GT(countDifferences(withFix, none, near), 0) << "not drawn with the fix";
        EXPECT_EQ(countDifferences(stale, none, near), 0) << "drawn from a stale fix";
    }
}

// --- safety -----------------------------------------------------------------------------------------

class SafetyPictures : public ChartLayerPictures {
protected:
    // Gives the chart an origin in the middle of the window, course north and a range of 0.5, and
    // measures what that range is in pixels. As the chart is north up, the rim lies straight above
    // the origin and the difference in y is the radius.
    void SetUp() override {
        ChartLayerPictures::SetUp();
        SafetyNavInfo info;
        info.origin = window->client2Geo(centre());
        info.course = 0.0;
        info.range = 0.5;
        window->setSafetyNavInfo(info);
        const QPoint o = window->geo2Client(info.origin);
        const QPoint rim = window->geo2Client(info.origin.rhumbDestination(0.0, 0.5));
        radius = o.y() - rim.y();
        origin = o;
    }
    QPoint origin;
    int radius = 0;
};

TEST_F(SafetyPictures, GuardSectorShowsOnlyWithADangerSwitchOn) {
    KernalSettings* settings = KernalSettings::getInstance();
    // The probes at half the radius need room between them. At 25 pixels from the origin, the edge
    // at 22.5 degrees is only about 10 pixels from the centre line.
    ASSERT_GT(radius, 50);
    const QImage none = frame();
    // The guard zone's own switch must change nothing by itself. No danger objects are listed, so
    // what appears after the second switch is the guard sector alone.
    settings->setSafetyDepthShowGuardZone(true);
    const QImage guardAlone = frame();
    EXPECT_EQ(countDifferences(guardAlone, none, QRect(0, 0, 1000, 800)), 0);
    settings->setSafetyDepthShowDangerObjects(true);
    const QImage guard = frame();
    const auto drawnNear = [&](const QPoint& p) {
        return countDifferences(guard, none, QRect(p - QPoint(2, 2), QSize(5, 5))) > 0;
    };
    // The rim ahead and both edges of the 45-degree sector round the course.
    EXPECT_TRUE(drawnNear(atBearing(origin, 0.0, radius)));
    EXPECT_TRUE(drawnNear(atBearing(origin, 22.5, radius / 2.0)));
    EXPECT_TRUE(drawnNear(atBearing(origin, -22.5, radius / 2.0)));
    // Halfway out on the course itself the picture must be unchanged: the sector is an outline,
    // not a filled area.
    EXPECT_FALSE(drawnNear(atBearing(origin, 0.0, radius / 2.0)));
    EXPECT_FALSE(drawnNear(atBearing(origin, 45.0, radius / 2.0)));
}

TEST_F(SafetyPictures, WideDangerSectorIsDrawnClockwiseFromItsStart) {
    KernalSettings::getInstance()->setSafetyDepthShowDangerSectors(true);
    const QImage none = frame();
    // Works on a copy and hands it back whole, which keeps the origin, course and range from
    // SetUp.
    SafetyNavInfo info = window->getSafetyNavInfo();
    info.dangerSectors.addSector(0.0, 270.0);
    window->setSafetyNavInfo(info);
    const QImage sector = frame();
    // The sector spans more than half a circle. Drawn the short way round it would cover 270 to
    // 360 instead, so the probe at 315 must stay empty while those at 45, 135 and 225 must show.
    for (double b : {45.0, 135.0, 225.0})
        EXPECT_NE(sector.pixel(atBearing(origin, b, radius / 2.0)), none.pixel(atBearing(origin, b, radius / 2.0))) << b;
    EXPECT_EQ(sector.pixel(atBearing(origin, 315.0, radius / 2.0)), none.pixel(atBearing(origin, 315.0, radius / 2.0)));
}

TEST_F(SafetyPictures, DangerObjectsAreRedRingsOfThirtyPixels) {
    KernalSettings::getInstance()->setSafetyDepthShowDangerObjects(true);
    SafetyNavInfo info = window->getSafetyNavInfo();
    info.dangerObjects.push_back(window->client2Geo(QPoint(200, 200)));
    window->setSafetyNavInfo(info);
    const QPoint at = window->geo2Client(info.dangerObjects[0]);
    const QImage shown = frame();
    // The ring's pixels just outside the fill.
    for (const QPoint& rim : {QPoint(15, 0), QPoint(-16, 0), QPoint(0, -16), QPoint(0, 15)})
        EXPECT_GE(shown.pixelColor(at + rim).red(), 250) << rim.x() << "," << rim.y();
    const QColor inside = shown.pixelColor(at + QPoint(5, 5));
    EXPECT_NE(inside, kBackground);
    EXPECT_LT(inside.green(), kBackground.green());
    EXPECT_EQ(shown.pixelColor(at + QPoint(20, 0)), kBackground);
}

// --- hover picture and selection marks ---------------------------------------------------------

// A view whose hover picture is a plain block of the size a test asks for.
class HoverLibrary : public Mercator {
public:
    explicit HoverLibrary(PresLibHost* host)
        : Mercator(kMapViewKey, host, preslibtest::kScreenWidthMm, preslibtest::kScreenHeightMm) {}
    // Ignores where the pointer is and loads the same picture each time, so only the placing by
    // the layer is under test.
    void getHoverInfo(const QPoint&, const RECT&, HoverImage& image) override { image.loadFromFile(file); }
    std::string file;
};

struct HoverPictureCase {
    const char* name;
    QPoint cursor;
    QSize picture;
    QPoint topLeft;
};

void PrintTo(const HoverPictureCase& c, std::ostream* os) { *os << c.name; }

class HoverPicture : public ChartLayerPictures, public ::testing::WithParamInterface<HoverPictureCase> {};

TEST_P(HoverPicture, TakesTheFirstCornerOfTheCursorWhereItFits) {
    const HoverPictureCase& c = GetParam();
    std::string folder;
    ASSERT_TRUE(getSystemPath(folder));
    QImage block(c.picture, QImage::Format_RGB32);
    block.fill(QColor(255, 0, 255));
    const std::string file = folder + "hover.png";
    ASSERT_TRUE(block.save(QString::fromStdString(file)));
    auto owned = std::make_unique<HoverLibrary>(&host);
    owned->file = file;
    owned->setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
    window->setPresLib(std::move(owned));
    // The pointer source and the hover event are given the same point, so the picture is placed
    // for the position the test means.
    cursor = c.cursor;
    window->mouseHover(c.cursor);
    const QImage shown = frame();
    const QColor magenta(255, 0, 255);
    EXPECT_EQ(shown.pixelColor(c.topLeft + QPoint(1, 1)), magenta);
    const QPoint farCorner = c.topLeft + QPoint(c.picture.width() - 2, c.picture.height() - 2);
    // A picture larger than the window runs past its edge, so the far corner is brought back to
    // the last pixels clear of the frame line.
    EXPECT_EQ(shown.pixelColor(QPoint(std::min(farCorner.x(), 997), std::min(farCorner.y(), 797))), magenta);
    // Points just outside the picture are checked only where they fall inside the window's frame.
    // For the oversized picture both are off the window and nothing is checked.
    for (const QPoint& outside : {c.topLeft - QPoint(1, 1), c.topLeft + QPoint(c.picture.width(), c.picture.height())})
        if (QRect(1, 1, 998, 798).contains(outside)) {
            EXPECT_NE(shown.pixelColor(outside), magenta);
        }
}

// The corners are tried in the order below right, above right, above left, below left. From x =
// 899 a width of 100 ends at 999 and fits; from 900 it ends at 1000 and does not. Then above left
// is taken, at (800, 240), although below left would fit too. A picture that fits nowhere starts
// at (0, 0).
INSTANTIATE_TEST_SUITE_P(
    Table, HoverPicture,
    ::testing::Values(HoverPictureCase{"belowRight", QPoint(300, 300), QSize(100, 60), QPoint(300, 300)},
                      HoverPictureCase{"belowRightToTheLastPixel", QPoint(899, 300), QSize(100, 60), QPoint(899, 300)},
                      HoverPictureCase{"rightEdgeIsOutside", QPoint(900, 300), QSize(100, 60), QPoint(800, 240)},
                      HoverPictureCase{"aboveRight", QPoint(300, 760), QSize(100, 60), QPoint(300, 700)},
                      HoverPictureCase{"belowLeft", QPoint(950, 20), QSize(100, 60), QPoint(850, 20)},
                      HoverPictureCase{"tooLargeAtTheCorner", QPoint(500, 400), QSize(1100, 900), QPoint(0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartLayerPictures, SelectionMarksOnlyInsideTheWindow) {
    const QImage none = frame();
    // The window's last pixels are 999 and 799, so the second and third marks lie just one pixel
    // outside. Their frames would reach into the window if they were drawn.
    const std::vector<QPoint> marks = {QPoint(200, 200), QPoint(1000, 300), QPoint(400, 800), QPoint(600, 500)};
    std::vector<GeoPos> positions;
    for (const QPoint& p : marks) positions.push_back(placedAt(p));
    window->addSelectionMarks(positions);
    const QImage shown = frame();
    const auto framed = [&](const QPoint& p) {
        return countDifferences(shown, none, QRect(p - QPoint(14, 14), QSize(29, 29))) > 0;
    };
    EXPECT_TRUE(framed(marks[0]));
    EXPECT_TRUE(framed(marks[3]));
    EXPECT_EQ(countDifferences(shown, none, QRect(980, 280, 20, 40)), 0) << "on the right edge";
    EXPECT_EQ(countDifferences(shown, none, QRect(380, 780, 40, 20)), 0) << "on the bottom edge";
    // The inner 19 by 19 pixels must be untouched while the 29 by 29 round the mark are not, so
    // the frame lies between 10 and 14 pixels from the position.
    EXPECT_EQ(countDifferences(shown, none, QRect(200 - 9, 200 - 9, 19, 19)), 0) << "a frame, not a block";
    window->clearSelectionMarks();
    EXPECT_EQ(countDifferences(frame(), none, QRect(0, 0, 1000, 800)), 0);
}

} // namespace
