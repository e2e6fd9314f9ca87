// The tidal layers: stream arrows (length, direction, head, colour, texts,
// head-up), the coverage outlines with their labels, and the tide ports.
#include "ChartExtrasFixture.h"
#include "ColorGrades/ColorGradesManager.h"
#include "MDIChildWnd/ChartWindowServices.h"
#include "MDIChildWnd/MCWTidalLayers.h"
#include "PresLib/TidalStreamManager.h"

#include <QPainter>

using namespace charttest;
using namespace chartextras;
using ::testing::Return;

namespace {

// Checks by pixel what the tidal layers paint. The TidalArrows tests draw a single arrow on a
// plain grey image through ArrowPicture, with no window involved. The TidalLayers tests hand a
// chart window a map library that owns a synthetic stream manager, install the layers on it and
// grab the window. They steer the result by changing the shared streams, switches and ports
// between grabs, so anything to be seen in a frame has to be set before frame() is called. Most
// checks count pixels that differ from a known ground colour.
const QColor kGrey(128, 128, 128);
// The colour expected wherever no layer has painted. The counts below treat each pixel off this
// colour as drawn, so it has to agree with the ground the window paints.
const QColor kTidalBackground(200, 220, 240);

// Plainly made-up streams: every grid point the predicate accepts gets one
// speed, direction and level; the areas are whatever the test lists.
class SyntheticTidalStreams : public TidalStreamManager {
public:
    void setDateTimeToNow() override { recompute = true; }
    bool needsRecompute() const override { return recompute; }
    // Clears the recompute flag first, so needsRecompute() answers false until setDateTimeToNow()
    // raises it again. Each accepted point gets the same values, which lets a test predict every
    // arrow from the fields below.
    void computeGrid(std::vector<TidalStreamGridPoint>& grid) override {
        recompute = false;
        ++computations;
        for (TidalStreamGridPoint& point : grid) {
            // A rejected point keeps the valid flag it came in with, which is how a test makes a
            // region without streams.
            if (!computes(point)) continue;
            point.valid = 1;
            point.speed = speed;
            point.direction = direction;
            point.waterLevel = level;
        }
    }
    int getGridDensity() const override { return density; }
    void setGridDensity(int value) override { density = value; }
    int getArrowLength() const override { return arrowLength; }
    void setArrowLength(int value) override { arrowLength = value; }
    int addArea(const std::string&, const std::string&, const std::string&) override { return 1; }
    std::vector<std::pair<GeoPosRect, std::string>> getCoverageRects() override { return areas; }

    // Metres per second: the arrow tests turn a speed of 1.0 into 1.9 knots for the text and the
    // colour.
    double speed = 1.0;
    double direction = 0.0;
    double level = 1.25;
    // Looked up anew for each grid point, so a test can restrict the streams by position, for
    // instance to the longitudes west of the middle.
    std::function<bool(const TidalStreamGridPoint&)> computes = [](const TidalStreamGridPoint&) { return true; };
    std::vector<std::pair<GeoPosRect, std::string>> areas;
    int density = 0;
    int arrowLength = 1;
    bool recompute = true;
    int computations = 0;
};

struct Switches : TidalLayerSwitches {
    bool getShowPOLHydroTidalCoverage() const override { return coverage; }
    bool getShowPOLHydroTidalVector() const override { return vectors; }
    bool getShowPOLHydroTidalVectorText() const override { return texts; }
    bool coverage = true;
    bool vectors = true;
    bool texts = false;
};

// Made-up tide ports, positions given directly.
struct Ports : TidePortSource {
    int getTidePortCount() const override { return static_cast<int>(positions.size()); }
    // Ignores the position: the answer is port 0 whenever there is a port, and -1 when the list is
    // empty.
    int findNearestTidePort(const GeoPos&) const override { return positions.empty() ? -1 : 0; }
    // Does not check the index, so port must lie between 0 and getTidePortCount() - 1.
    GeoPos getTidePortPosition(int port) const override { return positions[static_cast<std::size_t>(port)]; }
    std::vector<GeoPos> positions;
};

// One arrow on a grey picture of 300 x 300 around the library's centre point.
struct ArrowPicture {
    explicit ArrowPicture(double upDirection) {
        library = std::make_unique<TurningMercator>(&host);
        library->setClientRect(RECT{0, 0, 300, 300});
        library->setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
        // With 0 the library stays in the orientation it was built with; any other value selects
        // presentation mode 1 and turns the chart so that this direction is up.
        if (upDirection != 0.0) {
            library->setPresentationMode(1);
            library->setUpDir(upDirection);
        }
        picture = QImage(300, 300, QImage::Format_ARGB32_Premultiplied);
        picture.fill(kGrey);
        // The point is taken from under the middle of the picture and projected back into centre.
        // Offsets are measured from that result, not from (150, 150), so rounding in the two
        // conversions cannot shift the probes.
        const GeoPos at = library->client2Geo(QPoint(150, 150));
        point.latitude = at.getLat();
        point.longitude = at.getLon();
        point.valid = 1;
        point.speed = 1.0;
        point.waterLevel = -0.5;
        centre = library->latLon2Client(point.latitude, point.longitude);
    }
    void paint(int length, double direction, bool texts = false) {
        point.direction = direction;
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // With antialiasing, whole coordinates fall on the corners between pixels. Half a pixel of
        // shift puts them on pixel centres, so the arrow lies evenly about the pixel that
        // painted() measures from.
        painter.translate(0.5, 0.5);
        const TidalInformationLayer::TextStyle style = TidalInformationLayer::textStyle(painter);
        // A null style asks for the arrow alone; otherwise the style only has to live for the
        // length of this call.
        TidalInformationLayer::paintTidalArrow(painter, *library, length, point, texts ? &style : nullptr);
    }
    // The offset is in screen pixels from the arrow's centre, with y growing downwards. The
    // tolerance of 8 keeps a barely tinted edge pixel from counting as painted.
    bool painted(const QPointF& offset) const {
        const QPoint p = (QPointF(centre) + offset).toPoint();
        return !sameColour(picture.pixelColor(p), kGrey, 8);
    }

    // Declared first, so the screen size is in force before the host and the library are made and
    // lasts until both are gone.
    zelvo::platform::ScopedScreenPixelsOverride screen{preslibtest::kScreenWidthPixels,
                                                       preslibtest::kScreenHeightPixels};
    preslibtest::RecordingHost host;
    std::unique_ptr<TurningMercator> library;
    QImage picture;
    TidalStreamGridPoint point;
    QPoint centre;
};

TEST(TidalArrows, ArrowsSpanTheirLengthAndPointWhereTheStreamSetsInEitherOrientation) {
    // The head's screen direction is the stream direction minus the up direction, clockwise from
    // the top. With 270 and 180 up that gives 90, so the head lies to the right.
    struct Case {
        int lengthCode;
        double direction;
        double up;
        QPointF towards;  // screen direction of the head
    } cases[] = {
        {0, 0.0, 0.0, {0, -1}},    // north up: a northerly set points up
        {1, 0.0, 0.0, {0, -1}},
        {2, 0.0, 0.0, {0, -1}},
        {1, 90.0, 0.0, {1, 0}},    // east points right
        {1, 0.0, 90.0, {-1, 0}},   // head up on an easterly heading: north lies to the left
        {2, 90.0, 90.0, {0, -1}},  // ... and east is up
        {1, 270.0, 180.0, {1, 0}}, // heading south: west lies to the right
    };
    for (const Case& c : cases) {
        ArrowPicture arrow(c.up);
        const int length = TidalInformationLayer::arrowLength(c.lengthCode);
        arrow.paint(length, c.direction);
        // Integer division on purpose of the units: a length of 75 gives 37, the whole pixels on
        // each side of the centre.
        const double h = length / 2;
        const QPointF u = c.towards;
        // The unit vector turned by a quarter, used to step sideways off the shaft: towards (0,
        // -1) gives (1, 0).
        const QPointF n(-u.y(), u.x());
        const std::string what = "code " + std::to_string(c.lengthCode) + ", direction " +
                                 std::to_string(c.direction) + ", up " + std::to_string(c.up);
        // Two pixels inside each end must be painted and three beyond must not, which leaves room
        // for rounding and soft edges. For length 75 the probes sit 35 and 40 pixels from the
        // centre.
        EXPECT_TRUE(arrow.painted(u * (h - 2))) << what << ": head end";
        EXPECT_TRUE(arrow.painted(-u * (h - 2))) << what << ": tail end";
        EXPECT_FALSE(arrow.painted(u * (h + 3))) << what << ": beyond the head";
        EXPECT_FALSE(arrow.painted(-u * (h + 3))) << what << ": beyond the tail";
        // These two probes tell head from tail, since the end checks alone would pass for an arrow
        // drawn backwards. Five pixels off the axis there is paint near the head, 26 pixels out
        // for length 75, and none near the tail.
        EXPECT_TRUE(arrow.painted(u * (h - 11) + n * 5)) << what << ": the head is wide";
        EXPECT_FALSE(arrow.painted(-u * (h - 4) + n * 5)) << what << ": the tail is narrow";
    }
    EXPECT_EQ(TidalInformationLayer::arrowLength(0), 50);
    EXPECT_EQ(TidalInformationLayer::arrowLength(1), 75);
    EXPECT_EQ(TidalInformationLayer::arrowLength(2), 100);
}

TEST(TidalArrows, ColourIsTheTidalwaveScaleOfTheSpeedInKnotsAtHalfAlpha) {
    ArrowPicture arrow(0.0);
    arrow.paint(75, 90.0);
    ColorGradesManager::getInstance();
    // The gradient is indexed by knots, so 1.0 m/s is looked up at about 1.94.
    const COLORREF scale = tidalWaveGradient.getColor(static_cast<float>(1.0 / 0.51440333));
    // Source-over blending at alpha 128 of 255. A full channel over the grey gives (255 * 128 +
    // 128 * 127) / 255 = 191, an empty one 63.
    const auto blend = [](int top, int under) { return (top * 128 + under * 127) / 255; };
    const QColor expected(blend(GetRValue(scale), 128), blend(GetGValue(scale), 128), blend(GetBValue(scale), 128));
    // Sampled on the shaft at the centre. The tolerance of 3 takes up the rounding of the
    // premultiplied picture and of the integer blend.
    EXPECT_TRUE(sameColour(arrow.picture.pixelColor(arrow.centre), expected, 3))
        << arrow.picture.pixelColor(arrow.centre).name().toStdString() << " against " << expected.name().toStdString();
}

TEST(TidalArrows, TextsShowSpeedAboveAndLevelBelow) {
    // The speed is converted, 1.0 / 0.5144 = 1.94 and so 1.9 with one decimal; the level below
    // stays in metres and gets two decimals.
    EXPECT_EQ(TidalInformationLayer::speedText(1.0), "1.9 [kn]");
    EXPECT_EQ(TidalInformationLayer::speedText(0.0), "0.0 [kn]");
    EXPECT_EQ(TidalInformationLayer::levelText(1.234), "1.23 [m]");
    EXPECT_EQ(TidalInformationLayer::levelText(-0.5), "-0.50 [m]");

    // The pass without texts is the control: it proves that the arrow leaves both strips
    // untouched, so pixels found in the second pass belong to the texts.
    for (const bool texts : {false, true}) {
        ArrowPicture arrow(0.0);
        // An easterly arrow lies flat between the two strips. Its head reaches 7 pixels up and
        // down, and the strips start 10 pixels from the centre.
        arrow.paint(75, 90.0, texts);
        const QPoint c = arrow.centre;
        // Clear of the arrow head, which is 14 pixels wide.
        const int above = pixelsOtherThan(arrow.picture, QRect(c.x() - 30, c.y() - 30, 61, 21), kGrey);
        const int below = pixelsOtherThan(arrow.picture, QRect(c.x() - 30, c.y() + 10, 61, 26), kGrey);
        if (texts) {
            EXPECT_GT(above, 20);
            EXPECT_GT(below, 20);
        } else {
            EXPECT_EQ(above, 0);
            EXPECT_EQ(below, 0);
        }
    }
}

class TidalLayers : public ChartWindowFixture {
protected:
    void SetUp() override {
        ChartWindowFixture::SetUp();
        auto owned = std::make_unique<SyntheticTidalStreams>();
        // Ownership moves into the library and then into the window, so this plain pointer is the
        // test's only way to the streams. It is good only while the window keeps this library.
        streams = owned.get();
        auto library = std::make_unique<TurningMercator>(&host, std::move(owned));
        library->setMapScaleAndCentre(35000.0, GeoPos(56.0, 8.0));
        window->setPresLib(std::move(library));
        // The tests change switches and ports after this call and expect the next frame to follow,
        // so the layers have to read them at paint time and not keep a copy.
        installTidalLayers(*window, switches, &ports);
    }

    // Grabbing renders the window at once, without waiting for the event loop, so each call shows
    // the settings of that moment.
    QImage frame() { return window->grab().toImage(); }

    SyntheticTidalStreams* streams = nullptr;
    Switches switches;
    Ports ports;
};

TEST_F(TidalLayers, ArrowsOnlyWhereAStreamWasComputedAndOnlyWhileShown) {
    // Streams only in the left half of the window.
    const double middle = window->client2Geo(QPoint(500, 400)).getLon();
    streams->computes = [middle](const TidalStreamGridPoint& p) { return p.longitude < middle; };
    streams->direction = 90.0;
    switches.coverage = false;
    const QImage shown = frame();
    // Density 0: a step of a third of the width, columns at 0, 333 and 666.
    EXPECT_GT(pixelsOtherThan(shown, QRect(333 - 20, 333 - 5, 40, 10), kTidalBackground), 50);
    EXPECT_EQ(pixelsOtherThan(shown, QRect(666 - 20, 333 - 5, 40, 10), kTidalBackground), 0);
    switches.vectors = false;
    EXPECT_EQ(pixelsOtherThan(frame(), QRect(333 - 20, 333 - 5, 40, 10), kTidalBackground), 0);
}

TEST_F(TidalLayers, CoverageHasSixLinesAndItsLabelAtTheCentreInEitherOrientation) {
    switches.vectors = false;
    // The corners are fixed as positions while the chart is still unturned, so both passes below
    // draw the same area.
    const GeoPos northWest = window->client2Geo(QPoint(300, 250));
    const GeoPos southEast = window->client2Geo(QPoint(700, 550));
    streams->areas = {{GeoPosRect(northWest, southEast), "Synthetic area A"}};
    for (const double up : {0.0, 30.0}) {
        lib().setPresentationMode(up == 0.0 ? 0 : 1);
        lib().setUpDir(up);
        const QPointF nw = window->geo2Client(northWest);
        const QPointF se = window->geo2Client(southEast);
        // Each corner is projected on its own. At 30 degrees up the rectangle stands askew on the
        // screen, and its other two corners can no longer be put together from the pixel
        // coordinates of these two.
        const QPointF ne = window->geo2Client(GeoPos(northWest.getLat(), southEast.getLon()));
        const QPointF sw = window->geo2Client(GeoPos(southEast.getLat(), northWest.getLon()));
        const QImage shown = frame();
        const auto redNear = [&](const QPointF& at) {
            const QPoint p = at.toPoint();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QColor c = shown.pixelColor(p + QPoint(dx, dy));
                    // Accepts a red line that is half blended with the ground: (255, 0, 0) over
                    // (200, 220, 240) gives about (227, 110, 120), while the bare ground fails on
                    // red. Searching 3 x 3 pixels allows for one pixel of rounding.
                    if (c.red() > 220 && c.green() < 150) return true;
                }
            return false;
        };
        // The four sides, then the two diagonals.
        const std::pair<QPointF, QPointF> lines[] = {{nw, ne}, {ne, se}, {se, sw}, {sw, nw}, {nw, se}, {ne, sw}};
        for (const auto& [from, to] : lines) {
            // At 0.3 and 0.7 of its length a line is clear of the corners, where its neighbours
            // could stand in for it, and of the centre, where the diagonals cross and the label
            // hangs.
            EXPECT_TRUE(redNear(from + (to - from) * 0.3)) << "up " << up;
            EXPECT_TRUE(redNear(from + (to - from) * 0.7)) << "up " << up;
        }
        // The label hangs below the centre; above it only the diagonals cross.
        const QPoint centre = ((nw + se) / 2).toPoint();
        // The diagonals look the same after a half turn about the centre, so they add about as
        // many pixels above as below. The surplus of more than 100 must come from the label.
        const int below = pixelsOtherThan(shown, QRect(centre.x() - 60, centre.y() + 1, 121, 30), kTidalBackground);
        const int above = pixelsOtherThan(shown, QRect(centre.x() - 60, centre.y() - 31, 121, 30), kTidalBackground);
        EXPECT_GT(below, above + 100) << "up " << up;
    }
    switches.coverage = false;
    EXPECT_EQ(pixelsOtherThan(frame(), QRect(300, 250, 401, 301), kTidalBackground), 0);
}

TEST_F(TidalLayers, CoverageReachingOutOfTheWindowIsStillDrawn) {
    switches.vectors = false;
    // The rectangle runs from (-200, -100) to (400, 300), so three corners are outside the window
    // but its centre is at (100, 100). The label is expected there and the east side at x = 400.
    streams->areas = {{GeoPosRect(window->client2Geo(QPoint(-200, -100)), window->client2Geo(QPoint(400, 300))),
                       "Synthetic area B"}};
    const QImage shown = frame();
    EXPECT_GT(pixelsOf(shown, QRect(390, 100, 20, 20), QColor(255, 0, 0), 40), 5) << "the east side";
    EXPECT_GT(pixelsOtherThan(shown, QRect(40, 100, 140, 40), kTidalBackground), 100) << "the label about the centre";
}

TEST_F(TidalLayers, TidePortsInsideTheWindowGetADiamondWithAT) {
    // The ports are switched by the input mock and not by the Switches of the other two layers.
    ON_CALL(input, getShowCM93e2TidalWaveInfo()).WillByDefault(Return(true));
    ports.positions = {window->client2Geo(QPoint(300, 300)), window->client2Geo(QPoint(-10, 400))};
    const QPoint p = window->geo2Client(ports.positions[0]);
    // Grabbed only to make the window paint; the ports are then looked up in the chart bitmap.
    frame();
    const QImage& chart = window->getChartBitmap();
    EXPECT_TRUE(sameColour(chart.pixelColor(p + QPoint(5, -5)), QColor(255, 0, 0))) << "red outline";
    // The background with roughly 64 per cent white over it: 200 + 0.64 * 55 = 235 for red, and
    // likewise 242 and 250 for the other channels.
    EXPECT_TRUE(sameColour(chart.pixelColor(p + QPoint(-4, 2)), QColor(235, 242, 250), 4)) << "white veil";
    EXPECT_EQ(chart.pixelColor(p + QPoint(0, 4)), QColor(0, 0, 0)) << "the T's stem";
    EXPECT_EQ(chart.pixelColor(p + QPoint(4, -2)), QColor(0, 0, 0)) << "the T's bar";
    EXPECT_EQ(chart.pixelColor(QPoint(1, 400)), kTidalBackground) << "a port outside is not drawn";

    ON_CALL(input, getShowCM93e2TidalWaveInfo()).WillByDefault(Return(false));
    // The ports are part of the chart bitmap, so it is rebuilt after the setting changes and
    // before it is read again.
    window->forceRepaintOfAllObjects();
    frame();
    EXPECT_EQ(window->getChartBitmap().pixelColor(p + QPoint(5, -5)), kTidalBackground);
}

} // namespace
