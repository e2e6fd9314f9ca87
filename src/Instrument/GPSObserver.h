#pragma once
#include <optional>

class GeoPos;

// Told of every new fix and every new course and speed of a GPS. An observer
// detaches itself from its GPS in its own destructor.
class GPSObserver {
public:
    virtual ~GPSObserver() {}
    // WGS 84: the position the GPS holds as the observer attaches, or where
    // its dead reckoning moved it; a fix comes through newFix.
    virtual void newPosition(const GeoPos& position) = 0;
    // A fix, or a position set by hand, in WGS 84. utcSecondsOfDay: the time
    // the receiver stamped the fix with (seconds after midnight UTC), where
    // its sentence carries one. An observer that needs no time takes it as a
    // position.
    virtual void newFix(const GeoPos& position, const std::optional<double>& utcSecondsOfDay) {
        static_cast<void>(utcSecondsOfDay);
        newPosition(position);
    }
    // Speed over ground in knots, course over ground in degrees true.
    virtual void newSpeedAndCourse(const double& speed, const double& course) = 0;
    // A speed over ground in knots that came without a course. courseKnown: the
    // GPS still has its course from another sentence; otherwise it has none any
    // more, and no course is to be shown or steered by.
    virtual void newSpeed(const double& speed, const bool& courseKnown) = 0;
};
