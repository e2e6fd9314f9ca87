// Closest point of approach, its time, and the collision alarm in the kernel's
// alarm list.
#include "AISReceiver/ClosestApproach.h"

#include "KernalSettings/KernalSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double ApproachEps = 1e-9;

struct ApproachCase {
    const char* name;
    double range, bearing;        // target from own ship: nm, degrees
    double ownCourse, ownSpeed;   // degrees, knots
    double targetCourse, targetSpeed;
    bool tcpaValid; // false: no relative motion, the approach never comes
    double cpa;  // nm, signed
    double tcpa; // hours
};

// CTest lists the printed parameter in each test name: print the case name.
void PrintTo(const ApproachCase& c, std::ostream* os) { *os << c.name; }

// Own ship at the origin; P = target position (north, east). The CPA is
// positive when the target then is on the own starboard side (or dead ahead or
// astern), negative on the port side.
const ApproachCase approaches[] = {
    // Head-on: 5 nm ahead, closing at 20 kn.
    {"head_on", 5, 0, 0, 10, 180, 10, true, 0.0, 0.25},
    // Reciprocal courses 0.2 nm apart: port to port.
    {"head_on_port_to_port", std::hypot(5.0, 0.2), 360 - std::atan2(0.2, 5.0) * 180 / std::numbers::pi, 0, 10, 180,
     10, true, -0.2, 0.25},
    // Ahead on the same course but faster: pulling away at 10 kn, closest 0.5 h ago.
    {"diverging", 5, 0, 0, 10, 0, 20, true, 0.0, -0.5},
    // Crossing on a collision course from 45 degrees.
    {"crossing_collision", 5 * std::sqrt(2.0), 45, 0, 10, 270, 10, true, 0.0, 0.5},
    // Crossing from (5 N, 3 E) westward: at 0.4 h own ship (4, 0), target (5, -1),
    // on the port bow.
    {"crossing_miss", std::sqrt(34.0), std::atan2(3.0, 5.0) * 180 / std::numbers::pi, 0, 10, 270, 10, true, -std::sqrt(2.0), 0.4},
    // From (3 N, 4 W) eastward, to cross astern of the own ship: closest at 0.35 h,
    // own ship (3.5, 0), target (3, -0.5), on the port quarter.
    {"crossing_astern", 5, 360 + std::atan2(-4.0, 3.0) * 180 / std::numbers::pi, 0, 10, 90, 10, true, -std::sqrt(0.5), 0.35},
    // Overtaking from astern, 0.3 nm to the east, 5 kn faster: it passes the own
    // starboard side, although it moves the other way along the relative track.
    {"overtaking_starboard", std::hypot(2.0, 0.3), 180 - std::atan2(0.3, 2.0) * 180 / std::numbers::pi, 0, 10, 0, 15, true, 0.3, 0.4},
    {"overtaking_port", std::hypot(2.0, 0.3), 180 + std::atan2(0.3, 2.0) * 180 / std::numbers::pi, 0, 10, 0, 15, true, -0.3, 0.4},
    // The own ship overtaking a slower ship 0.3 nm to the west.
    {"own_ship_overtaking", std::hypot(2.0, 0.3), 360 - std::atan2(0.3, 2.0) * 180 / std::numbers::pi, 0, 15, 0, 10, true, -0.3, 0.4},
    // Own ship heading east; the target overtakes 0.3 nm to the south: starboard.
    {"overtaking_heading_east", std::hypot(2.0, 0.3), 270 - std::atan2(0.3, 2.0) * 180 / std::numbers::pi, 90, 10, 90, 15, true, 0.3, 0.4},
    // A stationary target 3 nm ahead and 0.5 nm to the east.
    {"stationary_target", std::hypot(3.0, 0.5), std::atan2(0.5, 3.0) * 180 / std::numbers::pi, 0, 10, 123, 0, true, 0.5, 0.3},
    // Parallel at equal velocity: the distance never changes, the approach never
    // comes; the target stays on the starboard bow at its present range.
    {"parallel_equal_velocity", 0.3, 90, 45, 12, 45, 12, false, 0.3, 0.0},
    // Courses 0 and 360 are the same; the target stays on the port beam.
    {"parallel_course_360", 2, 270, 0, 10, 360, 10, false, -2.0, 0.0},
    // Both ships still; the target on the port quarter.
    {"both_stationary", 1, 200, 0, 0, 90, 0, false, -1.0, 0.0},
    // Target on the own position: the approach is now.
    {"same_position", 0, 0, 0, 10, 90, 10, true, 0.0, 0.0},
};

// Both ships sailed on a plane: the target's position relative to the own ship
// after t hours.
void relativePosition(const ApproachCase& c, double t, double& north, double& east) {
    const double k = std::numbers::pi / 180;
    north = c.range * std::cos(k * c.bearing) + t * c.targetSpeed * std::cos(k * c.targetCourse) -
            t * c.ownSpeed * std::cos(k * c.ownCourse);
    east = c.range * std::sin(k * c.bearing) + t * c.targetSpeed * std::sin(k * c.targetCourse) -
           t * c.ownSpeed * std::sin(k * c.ownCourse);
}

// The time of the least distance, searched over 10 hours either way (the
// squared distance is a parabola in time: one minimum).
double timeOfLeastDistance(const ApproachCase& c) {
    auto distance = [&](double t) {
        double north = 0, east = 0;
        relativePosition(c, t, north, east);
        return std::hypot(north, east);
    };
    double low = -10, high = 10;
    for (int i = 0; i < 200; ++i) {
        const double a = low + (high - low) / 3, b = high - (high - low) / 3;
        if (distance(a) < distance(b)) high = b;
        else low = a;
    }
    return (low + high) / 2;
}

// +1 when the target at that time is on the own starboard side or dead ahead or
// astern, -1 on the port side: the sine of its bearing relative to the own course.
double sideAt(const ApproachCase& c, double t) {
    double north = 0, east = 0;
    relativePosition(c, t, north, east);
    const double relative = std::atan2(east, north) - c.ownCourse * std::numbers::pi / 180;
    const double sine = std::sin(relative);
    return sine < -1e-9 ? -1.0 : 1.0;
}

class ClosestApproachTest : public ::testing::TestWithParam<ApproachCase> {};

TEST_P(ClosestApproachTest, FromRangeAndBearing) {
    const ApproachCase& c = GetParam();
    const ClosestApproach a =
        computeClosestApproach(c.range, c.bearing, c.ownCourse, c.ownSpeed, c.targetCourse, c.targetSpeed);
    EXPECT_NEAR(a.cpa, c.cpa, 1e-9);
    EXPECT_EQ(a.tcpaValid, c.tcpaValid);
    double northNow = 0, eastNow = 0, northLater = 0, eastLater = 0;
    relativePosition(c, 0.0, northNow, eastNow);
    relativePosition(c, 1.0, northLater, eastLater);
    const bool keepDistance = std::hypot(northLater - northNow, eastLater - eastNow) < 1e-12;
    EXPECT_EQ(a.tcpaValid, !keepDistance);
    if (keepDistance) {
        // Sailed for an hour the ships keep their distance: no time to an
        // approach that never comes, the present range on the side the target
        // is on.
        EXPECT_NEAR(std::fabs(a.cpa), std::hypot(northNow, eastNow), 1e-9);
        EXPECT_EQ(std::copysign(1.0, a.cpa), sideAt(c, 0));
    } else {
        EXPECT_NEAR(a.tcpa, c.tcpa, 1e-9);
        // Against the ships sailed: the least distance, when it comes and on which
        // side of the own ship the target then is.
        const double t = timeOfLeastDistance(c);
        double north = 0, east = 0;
        relativePosition(c, t, north, east);
        EXPECT_NEAR(a.tcpa, t, 1e-6);
        EXPECT_NEAR(std::fabs(a.cpa), std::hypot(north, east), 1e-6);
        if (std::fabs(a.cpa) > 1e-6) {
            EXPECT_EQ(std::copysign(1.0, a.cpa), sideAt(c, t));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosestApproachTest, ::testing::ValuesIn(approaches),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClosestApproachPositionTest, UsesTheCurrentPositionsOfBothShips) {
    const GeoPos target = GeoPos(55.0, 10.0).greatCircleDestination(0, 5);
    // Head-on, own ship 5 nm south of the target.
    ClosestApproach a = computeClosestApproach(GeoPos(55.0, 10.0), target, 0, 10, 180, 10);
    EXPECT_TRUE(a.tcpaValid);
    EXPECT_NEAR(a.tcpa, 0.25, 1e-6);
    EXPECT_NEAR(a.cpa, 0.0, 1e-6);
    // One nautical mile later the own ship is 4 nm off.
    a = computeClosestApproach(GeoPos(55.0, 10.0).greatCircleDestination(0, 1), target, 0, 10, 180, 10);
    EXPECT_NEAR(a.tcpa, 0.2, 1e-6);
}

TEST(ClosestApproachChangeTest, SmallChangesAreNotNoticed) {
    const ClosestApproach base{1.0, true, 0.5};
    EXPECT_FALSE(isNoticeableApproachChange(base, {1.05, true, 0.5001}));
    EXPECT_TRUE(isNoticeableApproachChange(base, {1.1, true, 0.5}));
    EXPECT_TRUE(isNoticeableApproachChange(base, {1.0, true, 0.5 + 1.0 / 3600}));
    EXPECT_TRUE(isNoticeableApproachChange(base, {1.0, false, 0.0}));
}

class CollisionAlarmTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings = KernalSettings::getInstance();
        settings->setIgnoreAlarms(false);
    }
    void TearDown() override { KernalSettings::destroyInstance(); }

    std::vector<AlarmEntry> alarms() const { return settings->getAlarms(); }

    KernalSettings* settings = nullptr;
    static constexpr double CpaLimit = 0.5;      // nm
    static constexpr double TcpaLimit = 900;     // s
};

TEST_F(CollisionAlarmTest, RaisedWhileApproachingAndRemovedWhenDiverging) {
    const ClosestApproach headOn = computeClosestApproach(5, 0, 0, 10, 180, 10);
    EXPECT_TRUE(updateCollisionAlarm(7, headOn, CpaLimit, TcpaLimit));
    ASSERT_EQ(alarms().size(), 1u);
    EXPECT_EQ(alarms()[0], AlarmEntry(AlarmKindCollision, 7, "Target no [7]: Collision Alarm", false));

    // Raising it again keeps the navigator's acknowledgement.
    settings->acknowledgeAlarm(AlarmKindCollision, 7);
    EXPECT_TRUE(updateCollisionAlarm(7, headOn, CpaLimit, TcpaLimit));
    ASSERT_EQ(alarms().size(), 1u);
    EXPECT_TRUE(alarms()[0].acknowledged);

    const ClosestApproach diverging = computeClosestApproach(5, 0, 0, 10, 0, 20);
    EXPECT_FALSE(updateCollisionAlarm(7, diverging, CpaLimit, TcpaLimit));
    EXPECT_TRUE(alarms().empty());
}

TEST_F(CollisionAlarmTest, LimitsAndTargetsWithoutTime) {
    struct Case {
        const char* name;
        ClosestApproach approach;
        bool alarm;
    } cases[] = {
        {"at both limits", {0.5, true, 0.25}, true},
        {"port side at the limit", {-0.5, true, 0.1}, true},
        {"now", {0.0, true, 0.0}, true},
        {"wider than the limit", {0.51, true, 0.1}, false},
        {"later than the limit", {0.1, true, 0.25 + 1e-6}, false},
        {"already past", {0.1, true, -1e-6}, false},
        // Keeping 0.3 nm off at equal velocity, or both at rest 0.2 nm apart (two
        // ships moored at one berth): no relative motion, no approach, no alarm.
        {"equal velocity close by", computeClosestApproach(0.3, 90, 45, 12, 45, 12), false},
        {"both at rest close by", computeClosestApproach(0.2, 200, 0, 0, 90, 0), false},
        {"both at rest a few metres off", computeClosestApproach(0.01, 10, 0, 0, 360, 0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isCollisionRisk(c.approach, CpaLimit, TcpaLimit), c.alarm) << c.name;
        EXPECT_EQ(updateCollisionAlarm(3, c.approach, CpaLimit, TcpaLimit), c.alarm) << c.name;
        EXPECT_EQ(alarms().size(), c.alarm ? 1u : 0u) << c.name;
    }
}

TEST_F(CollisionAlarmTest, IgnoredAlarmsAreNotListed) {
    settings->setIgnoreAlarms(true);
    EXPECT_TRUE(updateCollisionAlarm(9, computeClosestApproach(5, 0, 0, 10, 180, 10), CpaLimit, TcpaLimit));
    EXPECT_TRUE(alarms().empty());
}

} // namespace
