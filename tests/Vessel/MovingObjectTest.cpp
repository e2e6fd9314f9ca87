/*
 * Checks how a moving object accepts or refuses position fixes, chooses between heading and
 * course, stamps its values, bounds its past track and picks a symbol. The filter and history
 * limits come from settings singletons, and a changed limit takes effect at the next fix or
 * history point, not at the moment it is set. Where ages or stamps matter, ScopedClockOverride
 * stands in for the running clock, so time moves only through advance, in milliseconds. The symbol
 * test finds the concrete class with dynamic_cast, since getSymbol returns a pointer to the common
 * base.
 */
#include "KernalSettings/KernalSettings.h"
#include "Vector2D/LatLonText.h"
#include "Vessel/ECDISSymbol.h"
#include "Vessel/FixedOutline.h"
#include "Vessel/ScalableOutline.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "VesselTestSupport.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vesseltest;
using zelvo::platform::ScopedClockOverride;

namespace {

class PositionFilterTest : public LoggingTest {};

// Refused fixes still enter the buffer, which is how the mean can move over to the new place; if
// they were dropped, an object that had really moved would be refused for ever. After the fourth
// call the mean is still 5/9 x 3704 = 2058 m away, after the fifth it is 4/9 x 3704 = 1646 m,
// inside the 1852 m limit.
TEST_F(PositionFilterTest, AJumpIsAcceptedOnceTheMeanHasFollowed) {
    PlainMovingObject object;
    const GeoPos here(55.0, 10.0);
    const GeoPos there = here.rhumbDestination(0.0, 2.0); // 3704 m away
    EXPECT_TRUE(object.filterPosition(here)) << "the first fix is always accepted";
    // Thirteen fixes overfill the buffer, so the jump is measured against nine equal positions and
    // not against a shorter mean.
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(object.filterPosition(here));
    EXPECT_EQ(object.getPositionFilterSize(), 9u) << "N - 1 fixes stay after each call";

    // (9 - k) / 9 x 3704 m must fall below 1852 m: the fifth fix at the new place.
    for (int k = 1; k <= 4; ++k) EXPECT_FALSE(object.filterPosition(there)) << k;
    EXPECT_TRUE(object.filterPosition(there));

    // A refusal writes three lines (position, mean, count) and an accepted fix writes none, so
    // four refusals give 12.
    const std::vector<std::string> lines = messagesOf("MovingObject::filterPosition");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "position filter does not accept this position: " +
                            formatLatLon(there.getLat(), there.getLon(), " ", 8, 'N', 'S', 'E', 'W'));
    EXPECT_EQ(lines[1].rfind("the average of last positions is: 55", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "number of positions averaged: 9");
}

// The new fix is part of the mean it is judged against, so with two fixes its distance from the
// mean is half the step: 1.9 nm gives 0.95 nm (1759 m) and passes, 2.1 nm gives 1.05 nm (1945 m)
// and fails.
TEST_F(PositionFilterTest, TheSecondFixIsJudgedAgainstTheMeanOfTwo) {
    const GeoPos here(55.0, 10.0);
    const struct {
        double distanceNm;
        bool accepted;
    } cases[] = {{1.9, true}, {2.1, false}}; // 2 x 1852 m = 2 nm
    for (const auto& c : cases) {
        // A fresh object for each case keeps the mean to exactly two fixes.
        PlainMovingObject object;
        EXPECT_TRUE(object.filterPosition(here));
        EXPECT_EQ(object.filterPosition(here.rhumbDestination(90.0, c.distanceNm)), c.accepted) << c.distanceNm;
    }
}

TEST_F(PositionFilterTest, SmallBuffersAcceptEveryFixAndClearingStartsAgain) {
    // With N = 2 only one fix stays to be averaged, the new one itself, so its distance is 0
    // however far it has moved; with N = 1 none stays. The steps of a full degree would be refused
    // by a longer buffer.
    for (int n : {1, 2}) {
        KernalSettings::getInstance()->setPositionFilterDistance(n);
        PlainMovingObject object;
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(object.filterPosition(GeoPos(50.0 + i, 10.0 - i))) << "N " << n << " fix " << i;
    }
    KernalSettings::getInstance()->setPositionFilterDistance(10);
    PlainMovingObject object;
    for (int i = 0; i < 5; ++i) object.filterPosition(GeoPos(55.0, 10.0));
    // Five of the six fixes lie at 55 degrees, so the mean is 5/6 x 60 = 50 nm from the new one.
    EXPECT_FALSE(object.filterPosition(GeoPos(56.0, 10.0)));
    object.clearPositionFilter();
    EXPECT_EQ(object.getPositionFilterSize(), 0u);
    // The same position that was just refused now counts as a first fix.
    EXPECT_TRUE(object.filterPosition(GeoPos(56.0, 10.0)));
}

TEST_F(PositionFilterTest, LoweringTheBufferSizeTrimsAtTheNextFix) {
    PlainMovingObject object;
    for (int i = 0; i < 10; ++i) object.filterPosition(GeoPos(55.0, 10.0));
    ASSERT_EQ(object.getPositionFilterSize(), 9u);
    KernalSettings::getInstance()->setPositionFilterDistance(4);
    // The size is applied inside filterPosition, so lowering the setting alone removes nothing.
    EXPECT_EQ(object.getPositionFilterSize(), 9u);
    // One call has to drop several old fixes here, from nine plus the new one down to N - 1 = 3;
    // removing a single fix per call would leave nine.
    object.filterPosition(GeoPos(55.0, 10.0));
    EXPECT_EQ(object.getPositionFilterSize(), 3u);
    KernalSettings::getInstance()->setPositionFilterDistance(6);
    // After the size is raised the buffer may grow again from 3, but must stop at N - 1 = 5.
    for (int i = 0; i < 5; ++i) {
        object.filterPosition(GeoPos(55.0, 10.0));
        EXPECT_LE(object.getPositionFilterSize(), 5u);
    }
}

// The rows fit this rule: the preferred direction is used while it is fresh, which still holds at
// 20 s and no longer at 25 s. Past that the younger of the two wins, and a tie such as 30/30 goes
// to the heading. So 25/10 gives the course from both getters, while 5/5 gives each getter its own
// preference.
TEST(MovingObjectTest, DirectionToDrawWith) {
    const struct {
        int headingAge, courseAge;
        bool headingOrCourseIsHeading, courseOrHeadingIsHeading;
    } cases[] = {
        {5, 5, true, false},   {25, 10, false, false}, {10, 25, true, true},  {30, 30, true, true},
        {40, 30, false, false}, {30, 40, true, true},   {20, 20, true, false}, {21, 35, true, true},
    };
    for (const auto& c : cases) {
        ScopedClockOverride clock(100000);
        PlainMovingObject object;
        const int newer = std::min(c.headingAge, c.courseAge);
        // Stamp the older value first, then the other, then let time run to now.
        if (c.headingAge >= c.courseAge) {
            // For 25/10 the heading is stamped at 100000 ms, the course at 115000 ms, and the
            // getters are read at 125000 ms.
            object.setHeading(10.0);
            clock.advance((c.headingAge - c.courseAge) * 1000L);
            object.setCourseAndSpeed(200.0, 5.0);
        } else {
            object.setCourseAndSpeed(200.0, 5.0);
            clock.advance((c.courseAge - c.headingAge) * 1000L);
            object.setHeading(10.0);
        }
        clock.advance(newer * 1000L);
        ASSERT_NEAR(object.getHeading().ageSeconds(), c.headingAge, 1e-9);
        ASSERT_NEAR(object.getCourseOverGround().ageSeconds(), c.courseAge, 1e-9);
        // Heading 10 and course 200 are far apart, so the returned number alone shows which source
        // was chosen.
        EXPECT_EQ(object.getHeadingOrCourse(), c.headingOrCourseIsHeading ? 10.0 : 200.0)
            << c.headingAge << "/" << c.courseAge;
        EXPECT_EQ(object.getCourseOrHeading(), c.courseOrHeadingIsHeading ? 10.0 : 200.0)
            << c.headingAge << "/" << c.courseAge;
    }
}

// Construction counts as a reading: the values start valid, at zero and stamped with the current
// time, so a new object has a usable direction before any sensor has reported.
TEST(MovingObjectTest, NewObjectHasFreshStampsAndCalmWinds) {
    ScopedClockOverride clock(5000);
    PlainMovingObject object(MovingObject::KindOwnVessel, GeoPos(54.5, 11.25));
    EXPECT_EQ(object.getStampedPosition().stamp, 5000);
    EXPECT_TRUE(object.getStampedPosition().valid);
    for (const StampedValue<double>* v : {&object.getHeading(), &object.getCourseOverGround(), &object.getTrueWindDirection(),
                                          &object.getTrueWindSpeed(), &object.getRelativeWindAngle(),
                                          &object.getRelativeWindSpeed()}) {
        EXPECT_EQ(v->stamp, 5000);
        EXPECT_TRUE(v->valid);
        EXPECT_EQ(v->value, 0.0);
    }
    EXPECT_TRUE(object.getPastHistory().empty());
    EXPECT_TRUE(object.getMeasurements().empty());
    EXPECT_EQ(object.getSymbol(), nullptr);

    clock.advance(2500);
    object.setTrueWind(270.0, 14.0);
    object.setRelativeWind(-30.0, 20.0);
    EXPECT_EQ(object.getTrueWindDirection().value, 270.0);
    EXPECT_EQ(object.getTrueWindSpeed().stamp, 7500);
    EXPECT_EQ(object.getRelativeWindAngle().value, -30.0);
    EXPECT_EQ(object.getRelativeWindSpeed().value, 20.0);
}

// Negative numbers are ignored, while 0 is a valid one. A second value for number 3 replaces the
// first and takes the new stamp, 1000 + 400, so two entries remain at the end.
TEST(MovingObjectTest, MeasurementsKeepTheLastValuePerNumber) {
    ScopedClockOverride clock(1000);
    PlainMovingObject object;
    object.setMeasurement(-1, 5.0);
    EXPECT_TRUE(object.getMeasurements().empty());
    object.setMeasurement(3, 12.5);
    clock.advance(400);
    object.setMeasurement(3, 13.0);
    object.setMeasurement(0, 1.0);
    ASSERT_EQ(object.getMeasurements().size(), 2u);
    EXPECT_EQ(object.getMeasurements().at(3).value, 13.0);
    EXPECT_EQ(object.getMeasurements().at(3).stamp, 1400);
}

// An interval count of 20 needs 21 points, one at each end of the intervals. The first check
// relies on 20 being the count in force at the start.
TEST(MovingObjectTest, PastHistoryKeepsIntervalCountPlusOnePoints) {
    StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    PlainMovingObject object;
    for (int i = 0; i < 30; ++i) {
        object.setPosition(GeoPos(55.0 + i * 0.001, 10.0));
        object.addPastHistoryPoint();
    }
    ASSERT_EQ(object.getPastHistory().size(), 21u);
    EXPECT_DOUBLE_EQ(object.getPastHistory().front().getLat(), 55.029) << "newest first";

    // The lower count trims at the next point added, from 21 down to 5 + 1.
    settings->setPastHistoryIntervalCount(5);
    object.addPastHistoryPoint();
    EXPECT_EQ(object.getPastHistory().size(), 6u);

    // A count of 0 switches trimming off instead of keeping one point: 6 + 10 = 16.
    settings->setPastHistoryIntervalCount(0);
    for (int i = 0; i < 10; ++i) object.addPastHistoryPoint();
    EXPECT_EQ(object.getPastHistory().size(), 16u) << "no bound without an interval count";
}

TEST(MovingObjectTest, TrackLineSettingsAreCopied) {
    PlainMovingObject object;
    EXPECT_EQ(object.getTrackLineSettings().getSeconds(), 10);
    EXPECT_EQ(object.getTrackLineSettings().getFathoms(), 100);
    TrackLineSettings s;
    // Seconds and fathoms are moved off the defaults checked above, otherwise the comparison could
    // pass with a setter that did nothing.
    s.setSeconds(30);
    s.setFathoms(250);
    s.setLineAttributes(UserLineAttributes(2, 2, ColorRGBA(1, 2, 3, 4)));
    object.setTrackLineSettings(s);
    EXPECT_TRUE(object.getTrackLineSettings() == s);
}

TEST(MovingObjectTest, SymbolKindFollowsTheSettings) {
    MovingObjectSettings settings;
    settings.minimumPixelSize = 30;
    PlainMovingObject vessel;

    settings.symbolType = 0;
    vessel.createSymbol(settings);
    // The symbol is fetched again after each createSymbol, as a pointer from an earlier call may
    // no longer be valid.
    auto* ecdis = dynamic_cast<ECDISSymbol*>(vessel.getSymbol());
    ASSERT_NE(ecdis, nullptr);
    EXPECT_EQ(ecdis->getSymbolKind(), ECDISSymbol::OwnShip);
    EXPECT_EQ(ecdis->getSize(), 30);

    // Type 1 is the fixed outline, and unknown values such as 3 and -2 fall back to it.
    for (int type : {1, 3, -2}) {
        settings.symbolType = type;
        vessel.createSymbol(settings);
        auto* fixed = dynamic_cast<FixedOutline*>(vessel.getSymbol());
        ASSERT_NE(fixed, nullptr) << type;
        // The arrowhead scaled by the size: x from -10 to 20, y +-10.
        ASSERT_EQ(fixed->getOutline().size(), 4u);
        // The pixel size is the arrowhead's whole length: 20 + 10 = 30.
        EXPECT_NEAR(fixed->getOutline()[1].x, -10.0, 1e-9);
        EXPECT_NEAR(fixed->getOutline()[1].y, -10.0, 1e-9);
        EXPECT_NEAR(fixed->getOutline()[2].x, 20.0, 1e-9);
    }

    settings.symbolType = 2;
    settings.length = 30.0;
    settings.width = 40.0;
    settings.gpsXOffset = 5.0;
    vessel.createSymbol(settings);
    auto* scalable = dynamic_cast<ScalableOutline*>(vessel.getSymbol());
    ASSERT_NE(scalable, nullptr);
    // The extent is the hull's diagonal, the root of 30 x 30 + 40 x 40.
    EXPECT_NEAR(scalable->getHullExtent(), 50.0, 1e-9);
    // The hull is centred on the antenna: 5 m ahead of the centre moves it 5 m aft.
    EXPECT_NEAR(scalable->getHull()[0].x, -20.0, 1e-9);
    EXPECT_NEAR(scalable->getHull()[1].x, 10.0, 1e-9);

    // The settings still ask for type 2 here, so the station type has to override them.
    FakeTarget aid;
    aid.info.aisStationType = 4;
    aid.createSymbol(settings);
    ecdis = dynamic_cast<ECDISSymbol*>(aid.getSymbol());
    ASSERT_NE(ecdis, nullptr) << "aids to navigation always get the ECDIS symbol";
    EXPECT_EQ(ecdis->getSymbolKind(), ECDISSymbol::Target);

    // Only the own vessel and targets have ECDIS symbols: anything else keeps its old one.
    PlainMovingObject other(2);
    settings.symbolType = 1;
    other.createSymbol(settings);
    MovingObjectSymbol* before = other.getSymbol();
    settings.symbolType = 0;
    other.createSymbol(settings);
    EXPECT_EQ(other.getSymbol(), before);
}

// The values fit percent x 256 / 100, cut to a whole number and held within 0 to 255: 50 gives
// 128, 99 gives 253.44 and so 253, and 100 would give 256 but is held at 255. A factor of 255
// would turn 99 into 252.
TEST(MovingObjectTest, SymbolAlphaFromPercent) {
    const struct {
        int percent, alpha;
    } cases[] = {{-5, 0}, {0, 0}, {1, 2}, {50, 128}, {99, 253}, {100, 255}, {150, 255}};
    for (const auto& c : cases) EXPECT_EQ(MovingObjectSymbol::alphaByte(c.percent), c.alpha) << c.percent;
}

} // namespace
