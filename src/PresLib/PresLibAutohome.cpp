/*
 * Checks at intervals whether the own ship has left its home area on the screen and leaves the
 * answer in autohomeRequested. checkAutohome is meant to be called often: its stopwatch lets one
 * check through per period, and isOwnShipInHomeArea does the geometry in client pixels and in
 * geographic courses.
 */
#include "PresLib/PresLib.h"

#include "PresLib/PresLibHost.h"
#include "Vector2D/NavigationMath.h"
#include "Vessel/MovingObject.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kAutohomeDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr double kAutohomePeriodSeconds = 1.0;

// The right and bottom edges lie outside: with left 0 and right 100, x = 99 is inside and x = 100
// is not.
bool isInside(const RECT& r, const QPoint& p) {
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}
} // namespace

void PresLib::setAutoHomeForeOffset(int percent) { autoHomeForeOffset = std::clamp(percent, 0, 90); }

void PresLib::setAutoHomeAftOffset(int percent) { autoHomeAftOffset = std::clamp(percent, 0, 90); }

void PresLib::checkAutohome() {
    if (!autoHome || autohomeStopwatch.elapsedSeconds() < kAutohomePeriodSeconds) return;
    autohomeStopwatch.restart();
    const bool home = isOwnShipInHomeArea();
    if (viewChanged) {
        // After the view was moved by other means, stay quiet until the ship
        // has been seen in its home area once.
        if (home) viewChanged = false;
        if (viewChanged) return;
    }
    autohomeRequested = !home;
}

bool PresLib::isOwnShipInHomeArea() const {
    if (kernel == nullptr || chartWindow == nullptr) return false;
    const MovingObject* vessel = kernel->getOwnVessel();
    if (vessel == nullptr) return false;
    const QPoint ship = geo2Client(vessel->getPosition());
    if (!isInside(getHomeRect(), ship)) return false;

    // The home point lies ahead of the centre in the ship's screen direction;
    // a ship past it is not at home.
    const double direction = vessel->getHeadingOrCourse();
    const int centreX = (clientRect.left + clientRect.right) / 2;
    const int centreY = (clientRect.top + clientRect.bottom) / 2;
    const double half = 0.5 * std::min(clientRect.right - clientRect.left, clientRect.bottom - clientRect.top);
    const double ahead = autoHomeForeOffset * 0.01 * half;
    // Turns a compass direction into a screen angle, where 0 points right and y grows downwards. A
    // ship heading along upDir gets -90 degrees, so cos is 0, sin is -1 and the point lies
    // straight above the centre. In an 800 by 600 view, 50 percent puts it 150 pixels up.
    const double theta = (direction - upDir - 90.0) * kAutohomeDegreesToRadians;
    const QPoint homePoint(centreX + static_cast<int>(ahead * std::cos(theta)),
                           centreY + static_cast<int>(ahead * std::sin(theta)));
    double course = 0.0;
    double distance = 0.0;
    vessel->getPosition().rhumbCourseDistanceTo(client2Geo(homePoint), course, distance);
    const double difference = angleDifference(direction, course);
    // The course runs from the ship to the home point, so more than 90 degrees off the bow means
    // the point is already behind.
    if (difference < -90.0 || difference > 90.0) return false;
    return !kernel->isScreenPtBehindAWindow(chartWindow->clientToScreen(ship));
}
