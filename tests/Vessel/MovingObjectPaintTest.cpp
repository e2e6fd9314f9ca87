/*
 * Paints vessels and targets into a 400 x 400 image and samples single pixels or counts the
 * coloured ones to see which parts were drawn. A test adjusts the shared settings singletons and
 * its own symbol settings, creates the symbol from them, sets motion and status, and paints
 * through a flat view centred on pixel (200, 200). Since the image is white beforehand, whatever
 * is not white counts as drawn, and it has to be cleared between two paintings. Scales are chosen
 * so that speeds and sizes come out as round pixel numbers.
 */
#include "FastPlot/UserPlotSettings.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "KernalSettings/KernalSettings.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Vessel/ScalableOutline.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "VesselTestSupport.h"
#include "platform/Clock.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace vesseltest;
using zelvo::platform::ScopedClockOverride;

namespace {

// Opaque white; a pixel that differs in any way, even an antialiased edge, counts as painted.
constexpr QRgb kWhite = 0xFFFFFFFFu;

class MovingObjectPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With blinking on, a symbol could be missing just because of the current phase.
        KernalSettings::getInstance()->setOwnShipBlinkStatus(false);
        KernalSettings::getInstance()->setArpaTargetsBlinkStatus(false);
        StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
        // Lines, vectors and labels are off from the start, so a test sees only the parts it
        // switches on.
        s->setShowHeadingLine(false);
        s->setShowVectors(false);
        s->setShowTgtName(false);
        s->setShowTgtNumber(false);
        // These values take effect through createSymbol, so tests change them before calling it.
        // Red brush and green pen let a test tell by colour which of the two drew a pixel.
        settings.alphaPercent = 100;
        settings.minimumPixelSize = 40;
        settings.penColor = RGB(0, 160, 0);
        settings.brushColor = RGB(200, 0, 0);
        image.fill(kWhite);
    }

    // The painter is a local and ends on return, so the image can be read straight after the call.
    void paint(MovingObject& object, const ChartView& view) {
        QPainter painter(&image);
        object.paint(painter, view);
    }
    bool painted(double x, double y) const {
        // Rounds down to the pixel that contains the point. Callers must stay inside the image.
        return image.pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))) != kWhite;
    }
    int paintedIn(const QRect& r) const {
        int n = 0;
        // The bottom and right of a QRect are its last row and column, not one past them, hence
        // the <= in both loops.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) != kWhite;
        return n;
    }

    QImage image{400, 400, QImage::Format_ARGB32};
    MovingObjectSettings settings;
    // Ten metres to the pixel, unless a test sets another scale.
    FlatChartView view{GeoPos(55.0, 10.0), 10.0};
};

// The screen direction of a shape's +x axis for heading h and up direction r.
QPointF axis(double h, double r) {
    // Screen angles start at the right and grow clockwise because y points down, while headings
    // start at the top; 90 degrees are therefore taken off. Heading 0 with north up gives -90 and
    // the direction (0, -1), straight up. Heading 90 with 90 up gives the same.
    const double theta = (h - r - 90.0) * std::numbers::pi / 180.0;
    return {std::cos(theta), std::sin(theta)};
}

TEST_F(MovingObjectPaintTest, FixedOutlinePointsAlongTheHeading) {
    const struct {
        double heading, up;
    } cases[] = {{0, 0}, {90, 0}, {180, 0}, {270, 0}, {45, 0}, {90, 90}, {0, 270}};
    for (const auto& c : cases) {
        image.fill(kWhite);
        view.upDir = c.up;
        PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
        vessel.setHeading(c.heading);
        vessel.createSymbol(settings);
        paint(vessel, view);
        // The outline reaches further ahead of the position than astern: at 22 pixels it is met on
        // one side only, which shows which way the symbol points.
        const QPointF ahead = QPointF(200, 200) + axis(c.heading, c.up) * 22.0;
        const QPointF astern = QPointF(200, 200) - axis(c.heading, c.up) * 22.0;
        EXPECT_TRUE(painted(ahead.x(), ahead.y())) << c.heading << "/" << c.up;
        EXPECT_FALSE(painted(astern.x(), astern.y())) << c.heading << "/" << c.up;
    }
}

TEST_F(MovingObjectPaintTest, EcdisOwnShipHasTwoCirclesAndABeamLine) {
    settings.symbolType = 0;
    for (double heading : {0.0, 90.0}) {
        image.fill(kWhite);
        PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
        vessel.setHeading(heading);
        vessel.createSymbol(settings);
        paint(vessel, view);
        // Screen offsets of 24 pixels, just outside the outer circle of radius 20: the beam line
        // goes that far, and nothing may be drawn that far ahead. The checks below scale the
        // offset ahead by 20/24, 10/24 and 15/24 to reach radius 20, 10 and the gap at 15.
        const QPointF beam = heading == 0.0 ? QPointF(24, 0) : QPointF(0, 24);
        const QPointF along = heading == 0.0 ? QPointF(0, -24) : QPointF(24, 0);
        EXPECT_TRUE(painted(200 + beam.x(), 200 + beam.y())) << heading;
        EXPECT_TRUE(painted(200 - beam.x(), 200 - beam.y())) << heading;
        EXPECT_FALSE(painted(200 + along.x(), 200 + along.y())) << heading;
        EXPECT_TRUE(painted(200 + along.x() * 20 / 24, 200 + along.y() * 20 / 24)) << "outer circle";
        EXPECT_TRUE(painted(200 + along.x() * 10 / 24, 200 + along.y() * 10 / 24)) << "inner circle";
        EXPECT_FALSE(painted(200 + along.x() * 15 / 24, 200 + along.y() * 15 / 24)) << "between the circles";
        // Drawn in the brush colour.
        const QColor c = image.pixelColor(static_cast<int>(200 + along.x() * 20 / 24), static_cast<int>(200 + along.y() * 20 / 24));
        // More red than green means the brush colour (200, 0, 0) and not the pen colour (0, 160,
        // 0).
        EXPECT_GT(c.red(), c.green());
    }
}

TEST_F(MovingObjectPaintTest, ScalableOutlineFallsBackBelowTheMinimumSize) {
    settings.symbolType = 2;
    settings.length = 100.0;
    settings.width = 20.0;
    settings.minimumPixelSize = 32;
    PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
    vessel.setHeading(90.0);
    vessel.createSymbol(settings);
    // Symbol type 2 must give this class, since only it is asked for isTooSmall below.
    auto* symbol = dynamic_cast<ScalableOutline*>(vessel.getSymbol());
    ASSERT_NE(symbol, nullptr);
    // The hull's diagonal is 101.98 m: 32 pixels and more at 3.18 m a pixel or less.
    const struct {
        double mpp;
        bool tooSmall;
    } cases[] = {{10.0, true}, {3.2, true}, {3.18, false}, {3.1, false}, {1.0, false}};
    for (const auto& c : cases) {
        view.mpp = c.mpp;
        // At 3.2 m a pixel the diagonal is 101.98 / 3.2 = 31.9 pixels, just below the minimum of
        // 32; at 3.18 it is 32.07.
        EXPECT_EQ(symbol->isTooSmall(view), c.tooSmall) << c.mpp;
    }

    view.mpp = 1.0;
    paint(vessel, view);
    EXPECT_TRUE(painted(245, 200)) << "the hull, 100 pixels long";
    EXPECT_TRUE(painted(200, 200)) << "the antenna mark";
    image.fill(kWhite);
    // The hull would now be only 10 pixels long. The fixed outline takes its place and is sized by
    // the 32 pixels, so it covers (220, 200) but does not reach (245, 200).
    view.mpp = 10.0;
    paint(vessel, view);
    EXPECT_FALSE(painted(245, 200));
    EXPECT_TRUE(painted(220, 200)) << "the fixed outline instead";
}

TEST_F(MovingObjectPaintTest, PastHistoryDotsShrinkWithAge) {
    PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
    vessel.createSymbol(settings);
    // Leaves twenty dots along row 300, from x = 20 for the oldest to x = 362 for the newest.
    for (int k = 0; k < 20; ++k) {
        vessel.setPosition(view.client2Geo(QPoint(20 + 18 * k, 300)));
        vessel.addPastHistoryPoint();
    }
    // Moves the vessel away from the row of dots, so its symbol does not cover any of them.
    vessel.setPosition(view.centre);
    paint(vessel, view);
    for (int i = 0; i < 20; ++i) {
        // Index 0 is the newest dot, so positions are counted back from the right: i = 0 lies at
        // 362 and i = 19 at 20.
        const int x = 20 + 18 * (19 - i);
        // The division is in whole numbers, so the radius falls in steps: 6 for i from 0 to 4, 5
        // from 5 to 9, 4 from 10 to 14 and 3 from 15 to 19. The lower limit of 2 is not reached
        // with twenty dots.
        const int radius = std::max(2, 6 - 4 * i / 20);
        EXPECT_TRUE(painted(x + radius - 1, 300)) << i;
        EXPECT_FALSE(painted(x + radius + 1, 300)) << i;
    }
    EXPECT_EQ(6 - 4 * 4 / 20, 6);
    EXPECT_EQ(6 - 4 * 19 / 20, 3);

    image.fill(kWhite);
    StaticMovingObjectSettings::getInstance()->setShowPastHistoryOS(false);
    paint(vessel, view);
    EXPECT_EQ(paintedIn(QRect(0, 290, 400, 20)), 0);
}

TEST_F(MovingObjectPaintTest, SpeedVectorShowsSixMinutesOfTravel) {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    s->setShowVectors(true);
    settings.minimumPixelSize = 10;
    // At 10 knots six minutes make one mile, so the vector ends 100 pixels from the centre, at x =
    // 300. The samples lie at 260 and 298, and at 310 beyond the tip.
    view.mpp = 1851.852 / 100.0; // 100 pixels to the mile
    PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
    vessel.setCourseAndSpeed(90.0, 10.0);
    vessel.setHeading(90.0);
    vessel.createSymbol(settings);
    paint(vessel, view);
    EXPECT_TRUE(painted(260, 200));
    EXPECT_TRUE(painted(298, 200));
    EXPECT_FALSE(painted(310, 200));

    // Relative to itself the vessel does not move.
    image.fill(kWhite);
    s->setVectorType(StaticMovingObjectSettings::RelativeVectors);
    // Relative vectors subtract the motion of this vessel. It is the painted object itself here,
    // so the difference is zero.
    view.kernelVessel = &vessel;
    paint(vessel, view);
    EXPECT_FALSE(painted(260, 200));

    // Against a vessel doing 10 knots north, a target doing 10 knots east moves south-east.
    image.fill(kWhite);
    PlainMovingObject own(MovingObject::KindOwnVessel, view.centre);
    own.setCourseAndSpeed(0.0, 10.0);
    view.kernelVessel = &own;
    paint(vessel, view);
    // Taking 10 knots north off 10 knots east leaves 10 east and 10 south, a vector that ends at
    // (300, 300); the sample lies at 0.6 of it.
    EXPECT_TRUE(painted(200 + 100 * 0.6, 200 + 100 * 0.6));

    // Infinite vectors reach the window edge; hidden user lines hide them.
    image.fill(kWhite);
    s->setVectorType(StaticMovingObjectSettings::TrueVectors);
    s->setInfiniteVectors(true);
    paint(vessel, view);
    // A finite vector would end at 300, so a painted pixel at 395 needs the infinite one.
    EXPECT_TRUE(painted(395, 200));
    image.fill(kWhite);
    UserPlotSettings::setUserPlotTypeShown(8, false);
    paint(vessel, view);
    EXPECT_FALSE(painted(260, 200));
    // The flag is static and not part of this test's objects, so it is switched back on here.
    UserPlotSettings::setUserPlotTypeShown(8, true);
}

// The own ship's vector follows the course the GPS gives; once the GPS gives a
// speed without a course (and no heading is fresh) there is no direction to draw
// it in, and the targets' relative vectors take nothing off for the own ship.
TEST_F(MovingObjectPaintTest, NoVectorAlongACourseTheGpsNoLongerGives) {
    // The clock stands still for the whole test, so the vector below disappears because of the
    // empty course and not because the data grew old.
    ScopedClockOverride clock(100000);
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    s->setShowVectors(true);
    settings.minimumPixelSize = 10;
    view.mpp = 1851.852 / 100.0; // 100 pixels to the mile
    GPS gps(0);
    gps.setPosType(GPS::PosTypeRMC);
    Vessel vessel(&gps, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    vessel.attachToInstruments();
    vessel.clearPositionFilter(); // the fix below is far from the GPS's start
    vessel.createSymbol(settings);
    // 10 kn east from the centre of the view (55 N 10 E): a mile in six minutes.
    gps.handleSentence({"GPRMC", "120000", "A", "5500.000", "N", "01000.000", "E", "10.0", "090.0", "230394"});
    paint(vessel, view);
    EXPECT_TRUE(painted(260, 200));
    EXPECT_TRUE(painted(298, 200));

    // The same sentence a second later with its course field left empty; the speed of 10 knots is
    // still there.
    gps.handleSentence({"GPRMC", "120001", "A", "5500.000", "N", "01000.000", "E", "10.0", "", "230394"});
    image.fill(kWhite);
    paint(vessel, view);
    EXPECT_FALSE(painted(260, 200));
    EXPECT_FALSE(painted(298, 200));
    // Covers x from 230 to 399 and y from 150 to 249, so a vector drawn at a slightly different
    // angle would be noticed too.
    EXPECT_EQ(paintedIn(QRect(230, 150, 170, 100)), 0);

    // A target doing 10 kn north: relative to an own ship of unknown motion its
    // vector is its own, straight up.
    image.fill(kWhite);
    s->setVectorType(StaticMovingObjectSettings::RelativeVectors);
    view.kernelVessel = &vessel;
    PlainMovingObject target(MovingObject::KindTarget, view.centre);
    target.setCourseAndSpeed(0.0, 10.0);
    target.createSymbol(settings);
    paint(target, view);
    // Nothing is subtracted, so the target's 10 knots north give a vector from the centre up to
    // (200, 100).
    EXPECT_TRUE(painted(200, 140));
    EXPECT_TRUE(painted(200, 102));
    EXPECT_FALSE(painted(240, 240)); // not down to the right, as against 10 kn east
}

TEST_F(MovingObjectPaintTest, HeadingLineReachesTheWindowEdge) {
    StaticMovingObjectSettings::getInstance()->setShowHeadingLine(true);
    settings.minimumPixelSize = 10;
    PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
    vessel.setHeading(0.0);
    // The course is 90 and the heading 0: a line at the top edge shows that the heading is
    // followed.
    vessel.setCourseAndSpeed(90.0, 0.0);
    vessel.createSymbol(settings);
    paint(vessel, view);
    EXPECT_TRUE(painted(200, 2));
    EXPECT_FALSE(painted(202, 398));

    // Targets have none.
    image.fill(kWhite);
    FakeTarget target(view.centre);
    target.info.status = 1;
    target.setHeading(0.0);
    target.createSymbol(settings);
    paint(target, view);
    EXPECT_FALSE(painted(200, 20));
}

// A boat whose gyro gives nothing in this run: the heading it kept from the
// last run (300) is no direction of the ship's. The heading line goes where the
// symbol points, along the course the GPS gives, and stays there once the GPS
// leaves the course out; a heading the gyro gives now takes it over.
TEST_F(MovingObjectPaintTest, TheOwnShipsHeadingLineNeverFollowsAHeadingNoInstrumentGaveInThisRun) {
    ScopedClockOverride clock(100000);
    // Written before the gyro is constructed, so the value stands as one left from an earlier run.
    ASSERT_TRUE(writeRegistryDouble(instrumentRegistryKey("Gyro"), "heading", 300.0));
    StaticMovingObjectSettings::getInstance()->setShowHeadingLine(true);
    settings.minimumPixelSize = 10;
    GPS gps(0);
    gps.setPosType(GPS::PosTypeRMC);
    Gyro gyro;
    Vessel vessel(&gps, &gyro, nullptr, nullptr, nullptr, nullptr, nullptr);
    vessel.attachToInstruments();
    vessel.clearPositionFilter(); // the fix below is far from the GPS's start
    vessel.createSymbol(settings);
    // Down to the right (135) and up to the left (300) from the centre.
    const auto along = [&](double degrees) {
        // Counts in a square of 5 x 5 pixels centred 150 pixels from the vessel in the given
        // direction, which allows for rounding of a slanting line. That is about (306, 306) for
        // 135 and (70, 125) for 300.
        return paintedIn(QRect(QPoint(198, 198) + (axis(degrees, 0.0) * 150.0).toPoint(), QSize(5, 5)));
    };
    const struct {
        const char* when;
        std::vector<std::string> sentence;
        double direction;
    } steps[] = {
        {"the course", {"GPRMC", "120000", "A", "5500.000", "N", "01000.000", "E", "6.0", "135.0", "230394"}, 135.0},
        {"the course left out", {"GPRMC", "120001", "A", "5500.000", "N", "01000.000", "E", "6.0", "", "230394"}, 135.0},
        {"a heading from the gyro", {"HEHDT", "200.0", "T"}, 200.0},
    };
    // The steps build on each other with the same vessel: the second expects the course from the
    // first to be kept, so they cannot be reordered.
    for (const auto& step : steps) {
        clock.advance(1000);
        // The sentence's name decides which instrument receives it.
        if (step.sentence.front() == "HEHDT")
            gyro.handleSentence(step.sentence);
        else
            gps.handleSentence(step.sentence);
        image.fill(kWhite);
        paint(vessel, view);
        EXPECT_GT(along(step.direction), 0) << step.when;
        // Checked after each step, since the stored 300 must not come back when the course is left
        // out either.
        EXPECT_EQ(along(300.0), 0) << step.when;
    }
}

TEST_F(MovingObjectPaintTest, BlinkingSymbolIsDrawnOnlyInTheOnPhase) {
    KernalSettings* k = KernalSettings::getInstance();
    k->setOwnShipBlinkStatus(true);
    PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
    vessel.createSymbol(settings);
    // Toggling only flips the phase, so the phase is read first to start from a known one.
    if (!k->getBlinkPhase()) k->toggleBlinkPhase();
    paint(vessel, view);
    EXPECT_TRUE(painted(200, 185));
    image.fill(kWhite);
    k->toggleBlinkPhase();
    paint(vessel, view);
    EXPECT_FALSE(painted(200, 185));
}

TEST_F(MovingObjectPaintTest, TargetStatusMarksAndCollisionAlarm) {
    settings.symbolType = 0;
    const struct {
        int status;
        bool bracket, crossLine;
    } cases[] = {{0, true, false}, {1, false, false}, {2, false, true}};
    for (const auto& c : cases) {
        image.fill(kWhite);
        FakeTarget target(view.centre);
        target.info.status = c.status;
        target.setHeading(0.0);
        target.createSymbol(settings);
        paint(target, view);
        EXPECT_TRUE(painted(200, 180)) << "the triangle";
        // Brackets: half side (40 + 20) / 2 = 30, arms 15 long.
        EXPECT_EQ(painted(170, 175), c.bracket) << c.status;
        // The left side of the brackets has arms from y = 170 to 185 and from 215 to 230. The
        // sample above at 175 lies on an arm, this one in the gap, so a closed square would fail.
        EXPECT_FALSE(painted(170, 200)) << c.status;
        // The lost mark crosses the course (north) over 40 pixels.
        EXPECT_EQ(painted(182, 200), c.crossLine) << c.status;
    }
    image.fill(kWhite);
    FakeTarget target(view.centre);
    target.info.status = 1;
    target.info.collisionAlarm = true;
    target.createSymbol(settings);
    paint(target, view);
    // The point is 25 to the right and 10 down, about 27 from the centre: outside the triangle but
    // within the disc's radius of 30. The last sample, 35 away, lies outside it.
    const QColor disc = image.pixelColor(225, 210);
    EXPECT_EQ(disc.red(), 255);
    // White would have green 255, so the lower value proves that the red colour was laid on.
    EXPECT_LT(disc.green(), 200);
    EXPECT_TRUE(image.pixel(235, 200) == kWhite) << "diameter 1.5 x 40";
}

TEST_F(MovingObjectPaintTest, SymbolsOfSizeZeroShrinkToTheirPoint) {
    settings.minimumPixelSize = 0;
    const struct {
        int symbolType;
        bool target;
        int status;
    } cases[] = {{0, false, 1}, {0, true, 0}, {0, true, 2}, {1, false, 1}, {1, true, 0}, {1, true, 2}};
    for (const auto& c : cases) {
        image.fill(kWhite);
        settings.symbolType = c.symbolType;
        FakeTarget target(view.centre);
        target.info.status = c.status;
        target.info.collisionAlarm = true;
        PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
        // Both objects are built on each pass but only one is painted. The cast gives the two
        // branches a common type, which the sibling classes lack.
        MovingObject& object = c.target ? static_cast<MovingObject&>(target) : vessel;
        object.setHeading(30.0);
        object.createSymbol(settings);
        // The two counts compared below are equal only if nothing lies outside the small square,
        // which covers 196 to 204 in both directions, four pixels around the position.
        paint(object, view);
        // Pen widths stay at least 1 and every mark is sized by 0: nothing beyond a
        // few pixels of the position.
        EXPECT_EQ(paintedIn(QRect(0, 0, 400, 400)), paintedIn(QRect(196, 196, 9, 9)))
            << c.symbolType << (c.target ? " target " : " own ship ") << c.status;
    }
}

TEST_F(MovingObjectPaintTest, LabelPlacement) {
    StaticMovingObjectSettings* s = StaticMovingObjectSettings::getInstance();
    s->setShowTgtNumber(true);
    s->setShowTgtName(true);
    settings.minimumPixelSize = 20;
    const struct {
        int placement;
        double course;
        QRect where, notThere;
    } cases[] = {
        {2, 0, QRect(150, 220, 100, 60), QRect(150, 120, 100, 60)},    // below
        {1, 0, QRect(150, 120, 100, 60), QRect(150, 220, 100, 60)},    // above
        {0x3, 0, QRect(150, 120, 100, 60), QRect(150, 220, 100, 60)},  // both: above
        {0, 0, QRect(150, 220, 100, 60), QRect(150, 120, 100, 60)},    // none: below
        {0x10, 90, QRect(220, 170, 100, 60), QRect(80, 170, 100, 60)}, // ahead of an eastbound target
        {0x20, 90, QRect(80, 170, 100, 60), QRect(220, 170, 100, 60)}, // astern
    };
    for (const auto& c : cases) {
        image.fill(kWhite);
        // The value is a set of bits: 1 above, 2 below, 0x10 ahead and 0x20 astern. The table
        // shows that above wins if both vertical bits are set, and that no bits at all mean below.
        s->setTgtInfoTxtPlacement(c.placement);
        FakeTarget target(view.centre);
        target.info.id = 7;
        target.info.name = "ALPHA";
        target.info.status = 1;
        // The speed is zero, yet the course still has to decide which side is ahead.
        target.setCourseAndSpeed(c.course, 0.0);
        target.setHeading(c.course);
        target.createSymbol(settings);
        paint(target, view);
        // More than 20 pixels are asked for, so that a stray edge of the symbol does not pass as
        // text. The opposite rectangle must stay empty.
        EXPECT_GT(paintedIn(c.where), 20) << c.placement;
        EXPECT_EQ(paintedIn(c.notThere), 0) << c.placement;
    }

    // The information window's frame: a square of the symbol size around the target,
    // part of the label, so it goes when neither number nor name is shown.
    s->setTgtInfoTxtPlacement(1);
    // With the name off, the number alone decides whether there is a label, so the loop below can
    // switch the frame through it.
    s->setShowTgtName(false);
    FakeTarget target(view.centre);
    target.info.status = 1;
    target.info.informationWindow = true;
    target.createSymbol(settings);
    for (const bool shown : {true, false}) {
        image.fill(kWhite);
        s->setShowTgtNumber(shown);
        paint(target, view);
        // The frame has sides of 20 pixels around (200, 200), hence x = 190 and 210 and a bottom
        // at y = 210. The label text itself is placed above, away from these samples.
        EXPECT_EQ(painted(190, 209), shown) << "left side of the frame";
        EXPECT_EQ(painted(210, 209), shown) << "right side of the frame";
        EXPECT_EQ(painted(200, 210), shown) << "bottom of the frame";
    }
}

TEST_F(MovingObjectPaintTest, WindArrowsForTheOwnShipWhileTheWindIsFresh) {
    ScopedClockOverride clock(100000);
    StaticMovingObjectSettings::getInstance()->setVectorLength(6);
    view.mpp = 1851.852 / 50.0; // 50 pixels to the mile: 20 knots for 6 minutes is 100 pixels
    settings.minimumPixelSize = 10;
    const struct {
        bool showTrue, showRelative;
        long ageSeconds;
        int kind;
        bool east, south; // the true wind arrow (090), the relative one (heading 0 + 180)
    } cases[] = {
        {true, true, 0, MovingObject::KindOwnVessel, true, true},
        {true, true, 29, MovingObject::KindOwnVessel, true, true},
        {true, true, 30, MovingObject::KindOwnVessel, false, false},
        {false, true, 0, MovingObject::KindOwnVessel, false, true},
        {true, false, 0, MovingObject::KindOwnVessel, true, false},
        {true, true, 0, MovingObject::KindTarget, false, false},
    };
    for (const auto& c : cases) {
        image.fill(kWhite);
        settings.showTrueWindVector = c.showTrue;
        settings.showRelativeWindVector = c.showRelative;
        PlainMovingObject object(c.kind, view.centre);
        object.setHeading(0.0);
        object.setTrueWind(90.0, 20.0);
        object.setRelativeWind(180.0, 20.0);
        object.createSymbol(settings);
        // The winds were set just before, so this step is their age. They are shown at 29 seconds
        // and no longer at 30.
        clock.advance(c.ageSeconds * 1000);
        paint(object, view);
        // Turns the clock back by the same amount, so that every case starts at the same time.
        clock.advance(-c.ageSeconds * 1000);
        const char* what = c.kind == MovingObject::KindOwnVessel ? "own ship" : "target";
        EXPECT_EQ(painted(260, 200), c.east) << what << ", " << c.ageSeconds << " s";
        EXPECT_EQ(painted(294, 200), c.east) << what << ", " << c.ageSeconds << " s";
        EXPECT_FALSE(painted(310, 200)) << "the arrow ends after 100 pixels";
        // The relative wind of 180 is measured from the heading, here 0, so its arrow points
        // straight down.
        EXPECT_EQ(painted(200, 260), c.south) << what << ", " << c.ageSeconds << " s";
        EXPECT_FALSE(painted(200, 310));
    }

    // Hidden user lines hide the wind arrows too.
    image.fill(kWhite);
    settings.showTrueWindVector = true;
    PlainMovingObject vessel(MovingObject::KindOwnVessel, view.centre);
    vessel.setTrueWind(90.0, 20.0);
    vessel.createSymbol(settings);
    // The wind was set without moving the clock afterwards, so the arrow can be missing only
    // because of this flag, which is restored below.
    UserPlotSettings::setUserPlotTypeShown(8, false);
    paint(vessel, view);
    EXPECT_FALSE(painted(260, 200));
    UserPlotSettings::setUserPlotTypeShown(8, true);
}

TEST_F(MovingObjectPaintTest, AisDimensionsRebuildTheTargetSymbol) {
    settings.symbolType = 2;
    const struct {
        int type;
        bool dims, offsets;
        double ahead, port;
        double length, x, y;
    } cases[] = {
        {1, true, true, 10, 2, 120, 10, 2},
        {1, true, true, 70, 2, 0, 0, 0}, // an offset beyond half the length is not believed
        {1, true, false, 10, 2, 120, 0, 0},
        {1, false, false, 10, 2, 0, 0, 0},
        {0, true, true, 10, 2, 0, 0, 0}, // radar targets have no static data
    };
    for (const auto& c : cases) {
        FakeTarget target(view.centre);
        target.info.targetType = c.type;
        target.info.hasLengthAndWidth = c.dims;
        target.info.length = 120;
        target.info.width = 20;
        target.info.hasReferenceOffsets = c.offsets;
        target.info.referenceOffsetAhead = c.ahead;
        target.info.referenceOffsetToPort = c.port;
        target.createSymbol(settings);
        paint(target, view);
        // Taken after painting, so that it describes the symbol the target ends up with and not
        // one it may have replaced.
        const MovingObjectSettings& used = target.getSymbol()->getSettings();
        // The settings given to createSymbol set no length, so the 120 must come from the target's
        // own data, and only if its type is 1 and the dimensions are marked as present.
        EXPECT_EQ(used.length, c.dims && c.type == 1 ? 120.0 : 0.0);
        EXPECT_EQ(used.gpsXOffset, c.x == 0 ? 0.0 : c.x) << c.ahead;
        // In the second case the offset ahead, 70, is more than half the length, 60. That drops
        // the offset to port as well, although 2 is plausible by itself.
        EXPECT_EQ(used.gpsYOffset, c.y);
        EXPECT_NE(dynamic_cast<ScalableOutline*>(target.getSymbol()), nullptr);
    }
}

TEST_F(MovingObjectPaintTest, SternMarkerLiesTwoHundredMetresAstern) {
    Vessel vessel(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    vessel.setHeading(0.0);
    // The view is centred on the vessel's last known position, and at 2 m a pixel the 200 metres
    // astern become 100 pixels, within the image.
    FlatChartView near(vessel.getOwnPosition().lastKnown(), 2.0);
    {
        QPainter painter(&image);
        vessel.paintSternMarker(painter, near);
    }
    EXPECT_EQ(paintedIn(QRect(0, 0, 400, 400)), 0) << "only while the flag is on";

    // The first painting left the image white, so it is not cleared before this second one.
    KernalSettings::getInstance()->setShowSternMarker(true);
    {
        QPainter painter(&image);
        vessel.paintSternMarker(painter, near);
    }
    // A 100 px astern, B and C 5 px to either side of it, D 60 px further astern.
    EXPECT_EQ(image.pixel(197, 250), 0xFF000000u) << "vessel to B in black";
    // B lies at (195, 300) and C at (205, 300), so halfway down the two lines pass x = 197.5 and
    // 202.5.
    EXPECT_EQ(image.pixel(202, 250), 0xFF000000u) << "vessel to C in black";
    EXPECT_EQ(image.pixel(199, 300), qRgb(23, 153, 111)) << "B to C";
    bool bToD = false;
    // D lies at (200, 360), so the line from B passes x = 197.5 at y = 330. A short range is
    // searched because the exact pixel depends on how the slanting line is drawn.
    for (int x = 195; x <= 200; ++x) bToD = bToD || image.pixel(x, 330) == qRgb(23, 153, 111);
    EXPECT_TRUE(bToD) << "B to D";
    // This point is inside the triangle of B, C and D, which is outlined and not filled.
    EXPECT_EQ(image.pixel(200, 320), kWhite);
}

} // namespace
