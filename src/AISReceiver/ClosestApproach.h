#pragma once
// Closest point of approach of a target and the collision alarm it raises.
//
// With P the target's position relative to the own ship and D the own velocity
// minus the target's (both as north, east components in nautical miles and knots),
// the target's relative track is P - D t. It comes closest at
//     TCPA = (P . D) / |D|^2   hours (negative: the closest point lies behind),
// at the distance |P x D| / |D|. The CPA carries the side of the own ship on
// which the target is then: positive to starboard (or dead ahead or astern),
// negative to port, taken against the own course. The side is not that of the
// relative track: a target overtaking from astern moves along the other way.
// With equal velocities (|D|^2 nearly zero) there is no relative motion: the
// distance never changes, CPA is the present range, on the side where the target
// is, and the closest point never comes (TCPA is infinite): there is no valid
// TCPA and no alarm, however close the target lies. Ships moored at one berth,
// or keeping station with the own ship, raise none.
#include "Vector2D/GeoPos.h"

#include <string>

struct ClosestApproach {
    // Nautical miles, signed by the side on which the target passes.
    double cpa = 0.0;
    // False while no approach was computed, and while there is no relative motion
    // (the approach never comes).
    bool tcpaValid = false;
    // Hours; valid only with tcpaValid.
    double tcpa = 0.0;
};

// The target at range (nautical miles) on bearing (degrees true) from the own ship;
// courses in degrees true, speeds in knots.
ClosestApproach computeClosestApproach(double range, double bearing, double ownCourse, double ownSpeed,
                                       double targetCourse, double targetSpeed);

// The same from the two current positions (great-circle course and distance from
// the own ship to the target).
ClosestApproach computeClosestApproach(const GeoPos& ownPosition, const GeoPos& targetPosition, double ownCourse,
                                       double ownSpeed, double targetCourse, double targetSpeed);

// True when the target will pass within cpaLimit nautical miles in the next
// tcpaLimitSeconds: 0 <= TCPA <= limit and |CPA| <= cpaLimit.
bool isCollisionRisk(const ClosestApproach& approach, double cpaLimit, double tcpaLimitSeconds);

// "Target no [<id>]: Collision Alarm".
std::string collisionAlarmText(int targetId);

// Raises the collision alarm of the target in the kernel's alarm list (kind 3, the
// target id; an alarm already there stays as it is) when isCollisionRisk, else
// removes it. Returns whether the alarm condition holds.
bool updateCollisionAlarm(int targetId, const ClosestApproach& approach, double cpaLimit, double tcpaLimitSeconds);

// True when the change is large enough to tell the target windows: CPA by 0.1
// nautical miles or TCPA by one second, or TCPA appearing or disappearing.
bool isNoticeableApproachChange(const ClosestApproach& before, const ClosestApproach& after);
