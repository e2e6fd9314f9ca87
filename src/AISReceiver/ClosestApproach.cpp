/*
 * Works out how near and when a target passes, and keeps the kernel's alarm list in step with the
 * answer. The overload taking positions reduces them to bearing and range, then uses the same
 * plane geometry as the other. The resulting approach feeds both the alarm decision and the test
 * for a noticeable change. Nothing is stored here between calls.
 */
#include "AISReceiver/ClosestApproach.h"

#include "KernalSettings/KernalSettings.h"
#include "Utility/NumericHelpers.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180.0;

} // namespace

ClosestApproach computeClosestApproach(double range, double bearing, double ownCourse, double ownSpeed,
                                       double targetCourse, double targetSpeed) {
    const double pNorth = range * std::cos(DegreesToRadians * bearing);
    const double pEast = range * std::sin(DegreesToRadians * bearing);
    const double dNorth =
        ownSpeed * std::cos(DegreesToRadians * ownCourse) - targetSpeed * std::cos(DegreesToRadians * targetCourse);
    const double dEast =
        ownSpeed * std::sin(DegreesToRadians * ownCourse) - targetSpeed * std::sin(DegreesToRadians * targetCourse);
    // Positive while a relative position lies to starboard of the own course.
    const double headNorth = std::cos(DegreesToRadians * ownCourse);
    const double headEast = std::sin(DegreesToRadians * ownCourse);
    // The sign is never zero, so a target dead ahead counts as starboard. On own course 0 the
    // expression reduces to east: a target 2 miles west gives -2, hence -1.
    auto sideOf = [&](double north, double east) { return headNorth * east - headEast * north < 0.0 ? -1.0 : 1.0; };

    ClosestApproach result;
    const double dSquared = dNorth * dNorth + dEast * dEast;
    if (isNearlyZero(dSquared)) {
        // No relative motion: the range stays as it is, and no time to an
        // approach that never comes.
        result.cpa = sideOf(pNorth, pEast) * range;
        // The time stays 0 here, which would read as an approach happening now; callers must test
        // tcpaValid first.
        return result;
    }
    // Head-on example: target 10 miles north steering 180 at 10 knots, own ship steering 0 at 10
    // knots. P is (10, 0), D is (20, 0), so 200 / 400 gives 0.5 hours.
    result.tcpa = (pNorth * dNorth + pEast * dEast) / dSquared;
    result.tcpaValid = true;
    const double distance = std::fabs(pEast * dNorth - pNorth * dEast) / std::sqrt(dSquared);
    // The side is taken from the relative position at the closest point, not from the present one.
    result.cpa = sideOf(pNorth - dNorth * result.tcpa, pEast - dEast * result.tcpa) * distance;
    return result;
}

ClosestApproach computeClosestApproach(const GeoPos& ownPosition, const GeoPos& targetPosition, double ownCourse,
                                       double ownSpeed, double targetCourse, double targetSpeed) {
    double bearing = 0.0;
    double range = 0.0;
    ownPosition.greatCircleCourseDistanceTo(targetPosition, bearing, range);
    return computeClosestApproach(range, bearing, ownCourse, ownSpeed, targetCourse, targetSpeed);
}

bool isCollisionRisk(const ClosestApproach& approach, double cpaLimit, double tcpaLimitSeconds) {
    // Hours are compared with hours: a limit of 600 seconds becomes about 0.167.
    return approach.tcpaValid && approach.tcpa >= 0.0 && approach.tcpa <= tcpaLimitSeconds / 3600.0 &&
           std::fabs(approach.cpa) <= cpaLimit;
}

std::string collisionAlarmText(int targetId) { return "Target no [" + std::to_string(targetId) + "]: Collision Alarm"; }

bool updateCollisionAlarm(int targetId, const ClosestApproach& approach, double cpaLimit, double tcpaLimitSeconds) {
    KernalSettings* settings = KernalSettings::getInstance();
    if (isCollisionRisk(approach, cpaLimit, tcpaLimitSeconds)) {
        settings->addAlarm(AlarmEntry(AlarmKindCollision, targetId, collisionAlarmText(targetId), false));
        return true;
    }
    settings->removeAlarm(AlarmKindCollision, targetId);
    return false;
}

bool isNoticeableApproachChange(const ClosestApproach& before, const ClosestApproach& after) {
    // The values are signed, so a change from 0.06 to -0.06 counts as 0.12 and is noticeable.
    if (std::fabs(after.cpa - before.cpa) >= 0.1) return true;
    if (before.tcpaValid != after.tcpaValid) return true;
    // Both validity flags agree by now, so testing one is enough.
    return after.tcpaValid && std::fabs(after.tcpa - before.tcpa) >= 1.0 / 3600.0;
}
