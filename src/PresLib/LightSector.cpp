/*
 * Decides whether an observer lies in a light's sector, using the great-circle course from the
 * light to the observer, and checks the range only on request.
 */
#include "PresLib/PresLibRecords.h"

#include "Utility/NumericHelpers.h"
#include "Vector2D/NavigationMath.h"

#include <cmath>

bool LightSector::isVisibleFrom(const GeoPos& observer, bool checkRange) const {
    // Limits that coincide modulo 360, such as 10 and 370, count as no sector.
    if (std::fabs(positiveModulo(startBearing, 360.0) - positiveModulo(endBearing, 360.0)) < 0.5) return false;
    double course = 0.0;
    double distance = 0.0;
    position.greatCircleCourseDistanceTo(observer, course, distance);
    return isAngleInSector(course, startBearing, endBearing) && (!checkRange || distance <= range);
}
