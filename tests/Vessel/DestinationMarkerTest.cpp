/*
 * Exercises a marker that joins a start point to a destination and derives bearing, distance and
 * time to go from a vessel's position and speed. The vessel has no instruments: the tests feed it
 * through its notify calls, and the marker, being one of its observers, passes changes on to
 * observers of its own. Mouse and paint tests use a flat view whose centre is pixel (200, 200), so
 * offsets from the centre translate directly into image coordinates. A marker's points outlive it
 * through the registry under its number, which is why the numbers matter in these tests.
 */
#include "Registry/Registry.h"
#include "Vessel/DestinationMarker.h"
#include "Vessel/DestinationMarkerObserver.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "VesselTestSupport.h"
#include "platform/Clock.h"
#include "support/TestEnv.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

using namespace vesseltest;

namespace {

// Turns each callback into a line of text with four decimals, so one list shows the values as well
// as the order and number of the calls.
struct RecordingMarkerObserver : DestinationMarkerObserver {
    void newDestination(const GeoPos& d) override { calls.push_back("destination " + RecordingVesselObserver::text(d.getLat()) + " " + RecordingVesselObserver::text(d.getLon())); }
    void newBearingAndDistance(const double& b, const double& d) override {
        calls.push_back("bearing " + RecordingVesselObserver::text(b) + " " + RecordingVesselObserver::text(d));
    }
    void newTimeToGo(const double& t) override { calls.push_back("time " + RecordingVesselObserver::text(t)); }
    std::vector<std::string> calls;
};

class DestinationMarkerTest : public ::testing::Test {
protected:
    // All seven instruments are null, so the position given here is the only one the vessel has
    // until a test sends another.
    std::unique_ptr<Vessel> makeVessel(const GeoPos& at) {
        auto v = std::make_unique<Vessel>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        v->notifyPosition(at);
        return v;
    }
};

TEST_F(DestinationMarkerTest, BearingDistanceAndTimeToGoFollowTheVessel) {
    auto vessel = makeVessel(GeoPos(56.0, 8.0));
    DestinationMarker marker(1, vessel.get());
    EXPECT_EQ(marker.getRegistryKey(), "SOFTWARE\\Zelvo\\Zelvo-C III\\Destination Marker 1");
    EXPECT_EQ(marker.getEditState(), DestinationMarker::Placing);
    EXPECT_EQ(marker.getStartPosition(), vessel->getOwnPosition().lastKnown()) << "starts at the vessel";

    marker.setDestination(GeoPos(56.5, 8.0)); // 30 nm north
    EXPECT_NEAR(marker.getBearing(), 0.0, 1e-9);
    // Half a degree of latitude is 30 miles of 1852 m, or 30.0024 of the program's miles of
    // 1851.852 m.
    EXPECT_NEAR(marker.getDistance(), 30.0 * 1852.0 / 1851.852, 0.1);
    EXPECT_EQ(marker.getTimeToGo(), -1.0) << "a vessel that does not move never arrives";

    const struct {
        double speed, hours;
    } cases[] = {{10.0, 3.0}, {-10.0, 3.0}, {0.0, -1.0}, {1e-20, -1.0}, {6.0, 5.0}};
    // The time is the 30 miles divided by the size of the speed, so -10 also gives 3 hours. A
    // speed as small as 1e-20 counts as standing still and gives -1, not a huge number.
    for (const auto& c : cases) {
        vessel->notifySpeedMadeGood(c.speed);
        EXPECT_NEAR(marker.getTimeToGo(), c.hours, 0.01) << c.speed;
    }
    // The vessel moves slightly east, so the destination now lies a little west of north. The
    // bearing must wrap to about 359.4 and not turn negative.
    vessel->notifyPosition(GeoPos(56.0, 8.01));
    EXPECT_GT(marker.getBearing(), 359.0);
}

TEST_F(DestinationMarkerTest, ObserversGetTheValuesAtOnceAndOnEveryChange) {
    auto vessel = makeVessel(GeoPos(56.0, 8.0));
    DestinationMarker marker(2, vessel.get());
    marker.setDestination(GeoPos(56.0, 9.0));
    RecordingMarkerObserver observer;
    observer.setDestinationMarker(&marker);
    // Adding the observer is enough to trigger the three calls; the destination was set before, so
    // these are the current values and not a later change.
    marker.addObserver(&observer);
    ASSERT_EQ(observer.calls.size(), 3u);
    EXPECT_EQ(observer.calls[0], "destination 56.0000 9.0000");
    // Only the beginning of the text is compared, which leaves the distance open. Both points lie
    // on one parallel and the bearing is exactly 90, as on a constant course; a great circle would
    // set out slightly north of east.
    EXPECT_EQ(observer.calls[1].rfind("bearing 90.0000 ", 0), 0u) << observer.calls[1];
    EXPECT_EQ(observer.calls[2], "time -1.0000");

    vessel->notifySpeedMadeGood(5.0);
    // A new speed sends three more calls, 3 + 3 = 6.
    EXPECT_EQ(observer.calls.size(), 6u);
    vessel->notifyCourseMadeGood(10.0);
    vessel->notifyHeading(10.0);
    vessel->notifyDepth(10.0);
    EXPECT_EQ(observer.calls.size(), 6u) << "course, heading and depth change nothing";
    marker.setFollowVessel(true);
    EXPECT_EQ(observer.calls.size(), 6u);
    marker.removeObserver(&observer);
    // This would change the marker, but the observer has been removed and hears nothing of it.
    marker.setStartPosition(GeoPos(55.0, 8.0));
    EXPECT_EQ(observer.calls.size(), 6u);
    observer.setDestinationMarker(nullptr);
}

TEST_F(DestinationMarkerTest, DeletedMarkerComesBackWhereItWas) {
    auto vessel = makeVessel(GeoPos(56.0, 8.0));
    RecordingMarkerObserver observer;
    {
        // The inner block destroys the marker, which must store its state, leave the vessel's
        // observer list and clear the pointer held by its own observer. Without that, vessel and
        // observer would keep pointers to a dead object.
        DestinationMarker marker(2, vessel.get());
        marker.setDestination(GeoPos(57.25, 9.5));
        marker.setStartPosition(GeoPos(56.5, 8.5));
        marker.setFollowVessel(true);
        observer.setDestinationMarker(&marker);
        marker.addObserver(&observer);
        EXPECT_EQ(vessel->getObservers().size(), 1u);
    }
    EXPECT_EQ(observer.getDestinationMarker(), nullptr) << "observers forget a deleted marker";
    EXPECT_TRUE(vessel->getObservers().empty());

    // The same number finds the stored values again, while number 3 below has a key of its own and
    // starts with defaults.
    DestinationMarker again(2, vessel.get());
    EXPECT_DOUBLE_EQ(again.getDestination().getLat(), 57.25);
    EXPECT_DOUBLE_EQ(again.getDestination().getLon(), 9.5);
    EXPECT_DOUBLE_EQ(again.getStartPosition().getLat(), 56.5);
    EXPECT_TRUE(again.getFollowVessel());
    DestinationMarker other(3, vessel.get());
    EXPECT_DOUBLE_EQ(other.getDestination().getLat(), 0.0);
    EXPECT_FALSE(other.getFollowVessel());
}

TEST_F(DestinationMarkerTest, OnlyWholePairsOfStoredValuesAreTaken) {
    const std::string key = "SOFTWARE\\Zelvo\\Zelvo-C III\\Destination Marker 4";
    // Each pair gets one half only: a latitude without longitude for the destination, a longitude
    // without latitude for the start. Neither half may be used alone.
    writeRegistryDouble(key, "destination lat", 12.0);
    writeRegistryDouble(key, "destination start lon", 3.0);
    DestinationMarker marker(4, nullptr);
    EXPECT_EQ(marker.getDestination(), GeoPos());
    EXPECT_EQ(marker.getStartPosition(), GeoPos()) << "without a vessel the start stays at 0, 0";
}

TEST_F(DestinationMarkerTest, HitTestWithinFivePixels) {
    auto vessel = makeVessel(GeoPos(55.0, 10.0));
    FlatChartView view(GeoPos(55.0, 10.0), 10.0);
    DestinationMarker marker(1, vessel.get());
    marker.setDestination(view.offsetFromCentre(50, 0));
    marker.setStartPosition(view.offsetFromCentre(-50, 0));
    const struct {
        int dx, dy;
        bool hit;
    } cases[] = {{50, 0, true}, {55, 0, true}, {53, 4, true}, {56, 0, false}, {54, 4, false}, {-45, 0, true}, {-44, 0, false}};
    // The reach is a circle of 5 pixels with its edge included: (53, 4) is 3 and 4 away from (50,
    // 0), exactly 5, and hits, while (54, 4) is 5.66 away and misses. On the start's side -45 is 5
    // away and -44 is 6.
    for (const auto& c : cases) EXPECT_EQ(marker.hitTest(view.offsetFromCentre(c.dx, c.dy), view), c.hit) << c.dx << "," << c.dy;

    marker.setFollowVessel(true);
    EXPECT_FALSE(marker.hitTest(view.offsetFromCentre(-50, 0), view)) << "a following line has no start point to pick";
    EXPECT_FALSE(marker.isStartHit());
}

TEST_F(DestinationMarkerTest, PlacingAndDragging) {
    auto vessel = makeVessel(GeoPos(55.0, 10.0));
    FlatChartView view(GeoPos(55.0, 10.0), 10.0);
    DestinationMarker marker(1, vessel.get());

    // A new marker hangs on the pointer until the button comes up.
    EXPECT_FALSE(marker.mouseMove(view.offsetFromCentre(10, 10), view));
    // The move returned false and still carried the destination along, so the return value does
    // not tell whether anything moved.
    EXPECT_EQ(view.geo2Client(marker.getDestination()), QPoint(210, 210));
    EXPECT_FALSE(marker.mouseDown(view.offsetFromCentre(10, 10), view));
    EXPECT_TRUE(marker.mouseUp(view.offsetFromCentre(20, 20), view));
    EXPECT_EQ(view.geo2Client(marker.getDestination()), QPoint(220, 220));
    EXPECT_EQ(marker.getEditState(), DestinationMarker::Idle);
    // The first release ended the placing, so a second one has nothing to finish and returns
    // false.
    EXPECT_FALSE(marker.mouseUp(view.offsetFromCentre(20, 20), view));
    EXPECT_FALSE(marker.mouseMove(view.offsetFromCentre(90, 90), view));
    EXPECT_EQ(view.geo2Client(marker.getDestination()), QPoint(220, 220)) << "idle: moves change nothing";

    // Both points under the pointer: the destination is dragged.
    marker.setStartPosition(view.offsetFromCentre(22, 20));
    // The pointer is one pixel from each point, the destination at 20 and the start at 22, so the
    // order in which they are tested decides.
    EXPECT_TRUE(marker.mouseDown(view.offsetFromCentre(21, 20), view));
    EXPECT_EQ(marker.getEditState(), DestinationMarker::DraggingDestination);
    marker.mouseMove(view.offsetFromCentre(60, 0), view);
    // The point ends where the button is released, at (70, 0), and not at the last move, (60, 0).
    EXPECT_TRUE(marker.mouseUp(view.offsetFromCentre(70, 0), view));
    EXPECT_EQ(view.geo2Client(marker.getDestination()), QPoint(270, 200));
    EXPECT_EQ(view.geo2Client(marker.getStartPosition()), QPoint(222, 220));

    // The start point alone.
    EXPECT_TRUE(marker.mouseDown(view.offsetFromCentre(22, 21), view));
    EXPECT_EQ(marker.getEditState(), DestinationMarker::DraggingStart);
    marker.mouseMove(view.offsetFromCentre(-30, -30), view);
    EXPECT_EQ(view.geo2Client(marker.getStartPosition()), QPoint(170, 170));
    // Returns true only if an edit was in progress, hence false the second time.
    EXPECT_TRUE(marker.stopEditing()) << "the pointer left the window";
    EXPECT_FALSE(marker.stopEditing());
    EXPECT_FALSE(marker.mouseDown(view.offsetFromCentre(0, -90), view)) << "nothing under the pointer";
}

TEST_F(DestinationMarkerTest, PaintsLineEditMarkAndFlag) {
    auto vessel = makeVessel(GeoPos(55.0, 10.0));
    FlatChartView view(GeoPos(55.0, 10.0), 10.0);
    DestinationMarker marker(3, vessel.get());
    MovingObjectSettings own = StaticMovingObjectSettings::getInstance()->getOwnShipSettings();
    // Line attributes are stored by marker number, counted from zero: index 2 belongs to marker 3.
    // The settings are edited in a copy and have to be set back to take effect.
    own.destinationlineAttributes[2] = UserLineAttributes(0, 2, ColorRGBA(0, 0, 255, 255));
    StaticMovingObjectSettings::getInstance()->setOwnShipSettings(own);
    marker.setStartPosition(view.offsetFromCentre(-100, 100));
    marker.setDestination(view.offsetFromCentre(100, 100));
    // A new marker is still being placed; this makes it idle, which the check for the missing edit
    // mark relies on.
    marker.resetEditState();

    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is read.
        QPainter painter(&image);
        marker.paint(painter, view);
    }
    EXPECT_EQ(image.pixelColor(200, 300), QColor(0, 0, 255)) << "the destination line in its own colour";
    EXPECT_EQ(image.pixelColor(100, 300), QColor(0, 0, 255));
    // The flag stands on the destination: its picture's (7, 30) is the point.
    const QImage flag = marker.getBitmap();
    // With the foot (7, 30) placed on (300, 300), the picture's pixel (6, 10) lands on (299, 280).
    EXPECT_EQ(image.pixelColor(300 - 7 + 6, 300 - 30 + 10), flag.pixelColor(6, 10));
    EXPECT_EQ(image.pixelColor(300, 303), QColor(Qt::white)) << "no edit mark while idle";

    // While the start point is under the pointer the edit mark sits on it.
    marker.hitTest(view.offsetFromCentre(-100, 100), view);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        marker.paint(painter, view);
    }
    EXPECT_EQ(image.pixelColor(105, 300), QColor(255, 0, 0)) << "the square's side";
    EXPECT_EQ(image.pixelColor(300, 305), QColor(Qt::white)) << "not on the destination";

    // A following line starts at the vessel.
    marker.hitTest(view.centre, view);
    marker.setFollowVessel(true);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        marker.paint(painter, view);
    }
    // The line now runs from the vessel at (200, 200) to (300, 300), through (250, 250); the old
    // one along y = 300 must be gone.
    EXPECT_EQ(image.pixelColor(250, 250), QColor(0, 0, 255)) << "the line from the vessel";
    EXPECT_EQ(image.pixelColor(200, 300), QColor(Qt::white));

    StaticMovingObjectSettings::getInstance()->setShowDestinationLine(3, false);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        marker.paint(painter, view);
    }
    EXPECT_EQ(image.pixelColor(250, 250), QColor(Qt::white));

    DestinationMarker alone(3, nullptr);
    alone.setDestination(view.centre);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        alone.paint(painter, view);
    }
    EXPECT_EQ(image, [] { QImage i(400, 400, QImage::Format_ARGB32); i.fill(Qt::white); return i; }())
        << "a marker without a vessel is not painted";
}

TEST_F(DestinationMarkerTest, FlagPicturesAreFrozen) {
    for (int n = 1; n <= 4; ++n) {
        const QImage flag = DestinationMarker::createBitmap(n);
        ASSERT_EQ(flag.size(), QSize(32, 32));
        EXPECT_EQ(qAlpha(flag.pixel(0, 0)), 0) << "magenta is see-through";
        EXPECT_EQ(qAlpha(flag.pixel(7, 30)), 255) << "the pole's foot";
        const QImage golden(QString::fromStdString((zelvo::test::fixture("Vessel") / ("DestinationMarker" + std::to_string(n) + ".png")).string()));
        ASSERT_FALSE(golden.isNull()) << n;
        // Two QImages of different formats never compare equal, so the stored picture is converted
        // first.
        EXPECT_EQ(flag, golden.convertToFormat(QImage::Format_ARGB32)) << n;
    }
    // A number outside 1 to 4 gets the first picture.
    EXPECT_EQ(DestinationMarker::createBitmap(9), DestinationMarker::createBitmap(1));
}

} // namespace

// A marker started without a current own position has no start: not where the
// ship was last seen, nor where a GPS kept it from the last run. It draws no
// line from one; the first current position becomes its start. One started
// while the position is current starts there at once.
TEST_F(DestinationMarkerTest, AMarkerStartedWithoutACurrentPositionStartsAtTheFirstOne) {
    zelvo::platform::ScopedClockOverride clock(100000);
    auto vessel = makeVessel(GeoPos(56.0, 8.0));
    // Without a new fix for this long the position is no longer current, although the vessel still
    // knows the last one.
    clock.advance(Vessel::FixLifetimeMs);
    ASSERT_FALSE(vessel->getOwnPosition().isCurrent());
    StaticMovingObjectSettings::getInstance()->setShowDestinationLine(3, true);

    DestinationMarker marker(3, vessel.get());
    EXPECT_FALSE(marker.hasStartPosition());
    marker.setDestination(GeoPos(56.0, 8.05));
    marker.stopEditing();
    const FlatChartView view(GeoPos(56.0, 8.025), 10.0, 400, 400);
    // Paints the marker and counts coloured pixels in row 200. Start and destination share a
    // latitude and lie on either side of the view's centre, so the line, if drawn, runs along that
    // row.
    const auto linePixels = [&] {
        QImage image(400, 400, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        marker.paint(painter, view);
        // The painter has to finish before the pixels are read.
        painter.end();
        // Along the line's half nearer the start, away from the flag.
        int n = 0;
        for (int x = 0; x < 150; ++x) n += image.pixel(x, 200) != qRgb(255, 255, 255);
        return n;
    };
    EXPECT_EQ(linePixels(), 0) << "a line from a start the ship was not at";

    const GeoPos fix(56.0, 8.001);
    vessel->notifyPosition(fix);
    ASSERT_TRUE(marker.hasStartPosition());
    // The start is the new fix at 8.001, not the vessel's earlier position at 8.0.
    EXPECT_EQ(marker.getStartPosition(), fix);
    EXPECT_GT(linePixels(), 0);

    // Started again while the position is current: there at once.
    marker.setStartPosition(GeoPos(55.0, 7.0));
    marker.startAtOwnShip();
    EXPECT_EQ(marker.getStartPosition(), fix);
}
