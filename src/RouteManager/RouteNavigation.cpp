// The navigation of the active route: the persisted state, choosing and stepping
// the next waypoint, and the half-second navigation step.
#include "RouteManager/RouteManager.h"

#include "RouteManager/ArrivalOnTheWay.h"

#include "FastPlot/FastLine.h"
#include "Registry/Registry.h"
#include "platform/SettingsStore.h"
#include "Utility/JulianDate.h"
#include "Utility/NumericHelpers.h"
#include "Vector2D/NavigationMath.h"

#include <cmath>

void RouteNavigationState::reset() {
    sailBackwards = false;
    useGhostPos = false;
    dataValid = false;
    routeEnded = false;
    nextWp = -1;
    prevWp = -1;
    nextNextWp = -1;
    distanceToNextWp = 0.0;
    bearingToNextWp = 0.0;
    xteValid = false;
    courseToTrack = 0.0;
    xte = 0.0;
    distanceToRouteEnd = 0.0;
    nominalCourseValid = false;
    nominalCourse = 0.0;
    nextNominalCourseValid = false;
    nextNominalCourse = 0.0;
    etaValid = false;
    hoursToNextWp = 0.0;
    hoursToRouteEnd = 0.0;
}

namespace {

bool readPosition(const char* latName, const char* lonName, GeoPos& position) {
    double lat = 0.0;
    double lon = 0.0;
    if (!readRegistryDouble(RouteManager::detailsRegistryKey, latName, lat) ||
        !readRegistryDouble(RouteManager::detailsRegistryKey, lonName, lon))
        return false;
    position = GeoPos(lat, lon);
    return true;
}

bool inRange(std::int32_t index, int n) { return index >= 0 && index < n; }

// Nautical miles: two waypoints closer than this are in the same place, and the
// leg between them has no length and no direction.
constexpr double SamePlaceDistance = 1e-6;

bool isSamePlace(const GeoPos& a, const GeoPos& b) {
    double course = 0.0;
    double distance = 0.0;
    a.rhumbCourseDistanceTo(b, course, distance);
    return !(distance >= SamePlaceDistance);
}

// The waypoint from index on, going by step, that lies elsewhere than position:
// legs of no length are passed over. -1 when there is none.
int firstWaypointElsewhere(const FastLine& line, int index, int step, const GeoPos& position) {
    const int n = line.getNumberOfPoints();
    for (int k = index; inRange(k, n); k += step)
        if (!isSamePlace(line.getPointPos(k), position)) return k;
    return -1;
}

} // namespace

void RouteManager::loadNavigationState() {
    const char* key = detailsRegistryKey;
    state.reset();
    readRegistryBool(key, "data valid", state.dataValid);
    readRegistryInt(key, "next wp", state.nextWp);
    readRegistryInt(key, "prev wp", state.prevWp);
    readRegistryInt(key, "next next wp", state.nextNextWp);
    readPosition("next wp lat", "next wp lon", state.nextWpPos);
    readRegistryInt(key, "active route", state.activeRoute);
    readRegistryBool(key, "sail backwards", state.sailBackwards);
    readRegistryBool(key, "use ghost pos", state.useGhostPos);
    readPosition("ghost lat", "ghost lon", state.ghostPos);
    readRegistryBool(key, "route ended", state.routeEnded);
}

// The values describe one state together: a kill between them must not leave
// the next waypoint of one state with the route of another.
void RouteManager::saveNavigationState() const {
    zelvo::platform::SettingsStore::Batch batch(zelvo::platform::SettingsStore::instance());
    const char* key = detailsRegistryKey;
    writeRegistryBool(key, "data valid", state.dataValid);
    writeRegistryInt(key, "next wp", state.nextWp);
    writeRegistryInt(key, "prev wp", state.prevWp);
    writeRegistryInt(key, "next next wp", state.nextNextWp);
    writeRegistryDouble(key, "next wp lat", state.nextWpPos.getLat());
    writeRegistryDouble(key, "next wp lon", state.nextWpPos.getLon());
    writeRegistryInt(key, "active route", state.activeRoute);
    writeRegistryBool(key, "sail backwards", state.sailBackwards);
    writeRegistryBool(key, "use ghost pos", state.useGhostPos);
    writeRegistryDouble(key, "ghost lat", state.ghostPos.getLat());
    writeRegistryDouble(key, "ghost lon", state.ghostPos.getLon());
    writeRegistryBool(key, "route ended", state.routeEnded);
    batch.commit();
}

// ---- active route ---------------------------------------------------------------------

std::int32_t RouteManager::getActiveRoute() {
    if (state.activeRoute != -1 && !getRouteLine(state.activeRoute)) state.activeRoute = -1;
    return state.activeRoute;
}

void RouteManager::setActiveRoute(std::int32_t routeId) {
    if (routeId == state.activeRoute) return;
    clearSailing();
    state.activeRoute = routeId;
    saveNavigationState();
}

void RouteManager::clearSailing() {
    const bool backwards = state.sailBackwards;
    state.reset();
    state.sailBackwards = backwards;
}

void RouteManager::setSailBackwards(bool backwards) {
    // Sailing that ended at one end of the route starts anew in the other direction.
    if (backwards != state.sailBackwards) state.routeEnded = false;
    state.sailBackwards = backwards;
}

void RouteManager::updateNeighbourWaypoints(const FastLine* line) {
    if (!line) {
        state.prevWp = -1;
        state.nextNextWp = -1;
    } else {
        const int n = line->getNumberOfPoints();
        if (!inRange(state.nextWp, n)) {
            state.prevWp = -1;
            state.nextNextWp = -1;
        } else {
            const int step = state.sailBackwards ? -1 : 1;
            state.prevWp = state.nextWp - step;
            state.nextNextWp = state.nextWp + step;
            if (!inRange(state.prevWp, n)) state.prevWp = -1;
            if (!inRange(state.nextNextWp, n)) state.nextNextWp = -1;
            state.nextWpPos = line->getPointPos(state.nextWp);
        }
    }
    if (state.useGhostPos) state.prevWp = -1;
}

bool RouteManager::findNextWaypoint(const GeoPos& position, double direction, std::int32_t& index) {
    if (state.activeRoute == -1) return false;
    const std::unique_ptr<FastLine> line = getRouteLine(state.activeRoute);
    if (!line) return false;
    state.useGhostPos = false;
    state.routeEnded = false;

    const int n = line->getNumberOfPoints();
    if (n < 2) return false;
    // A waypoint other than the last one in the sailing direction must lie ahead.
    const int firstCandidate = state.sailBackwards ? 1 : 0;
    const int lastCandidate = state.sailBackwards ? n - 1 : n - 2;
    bool ahead = false;
    for (int k = firstCandidate; k <= lastCandidate && !ahead; ++k) {
        double course = 0.0;
        double distance = 0.0;
        position.rhumbCourseDistanceTo(line->getPointPos(k), course, distance);
        const double difference = angleDifference(direction, course);
        ahead = difference > -90.0 && difference < 90.0;
    }
    if (!ahead) return false;

    int nearest = -1;
    double nearestDistance = 0.0;
    for (int k = 0; k < n; ++k) {
        double course = 0.0;
        double distance = 0.0;
        position.rhumbCourseDistanceTo(line->getPointPos(k), course, distance);
        if (nearest == -1 || distance < nearestDistance) {
            nearest = k;
            nearestDistance = distance;
        }
    }
    const int first = state.sailBackwards ? n - 1 : 0;
    if (nearest == first) {
        state.useGhostPos = true;
        state.ghostPos = position;
        state.prevWp = -1;
    }
    state.nextWp = nearest;
    updateNeighbourWaypoints(line.get());
    index = nearest;
    return true;
}

bool RouteManager::restartRouteSailing(const GeoPos& position, double direction) {
    std::int32_t index = -1;
    return findNextWaypoint(position, direction, index);
}

bool RouteManager::startSailingAtFirstWaypoint() {
    if (state.activeRoute == -1) return false;
    const std::unique_ptr<FastLine> line = getRouteLine(state.activeRoute);
    if (!line || line->getNumberOfPoints() < 1) return false;
    clearSailing();
    state.sailBackwards = false;
    state.nextWp = 0;
    updateNeighbourWaypoints(line.get());
    saveNavigationState();
    return true;
}

bool RouteManager::selectNextWaypoint(const GeoPos& position, bool startLegHere) {
    return stepWaypoint(position, startLegHere, true);
}

bool RouteManager::selectPreviousWaypoint(const GeoPos& position, bool startLegHere) {
    return stepWaypoint(position, startLegHere, false);
}

bool RouteManager::stepWaypoint(const GeoPos& position, bool startLegHere, bool next) {
    if (state.activeRoute == -1) return false;
    const std::unique_ptr<FastLine> line = getRouteLine(state.activeRoute);
    if (!line) return false;
    // An existing ghost start stays when stepping back.
    if (startLegHere && (next || !state.useGhostPos)) {
        state.useGhostPos = true;
        state.ghostPos = position;
        state.prevWp = -1;
    }
    state.routeEnded = false;
    const int n = line->getNumberOfPoints();
    const bool forward = next != state.sailBackwards;
    if (n > 0) {
        if (forward) {
            state.nextWp = state.nextWp + 1;
            if (state.nextWp >= n) state.nextWp = 0;
        } else {
            state.nextWp = state.nextWp - 1;
            if (state.nextWp < 0) state.nextWp = n - 1;
        }
    }
    updateNeighbourWaypoints(line.get());
    return true;
}

void RouteManager::endRouteSailing() {
    clearSailing();
    state.routeEnded = true;
}

// ---- the navigation step -----------------------------------------------------------------

bool RouteManager::reachWaypointsOnTheWay(const FastLine& line, const GeoPos& from, const GeoPos& to) {
    const int n = line.getNumberOfPoints();
    const int last = state.sailBackwards ? 0 : n - 1;
    const int step = state.sailBackwards ? -1 : 1;
    // Each next waypoint is reached after the one before it on the way.
    double along = 0.0;
    while (inRange(state.nextWp, n)) {
        const GeoPos waypoint = line.getPointPos(state.nextWp);
        double course = 0.0;
        double distance = 0.0;
        to.rhumbCourseDistanceTo(waypoint, course, distance);
        if (distance <= wpAlarmDist) break;
        const std::optional<double> reached = firstArrivalOnTheWay(from, to, waypoint, wpAlarmDist, along);
        if (!reached) break;
        along = *reached;
        state.useGhostPos = false;
        if (state.nextWp == last) {
            endRouteSailing();
            saveNavigationState();
            return false;
        }
        state.nextWp += step;
        updateNeighbourWaypoints(&line);
    }
    return true;
}

bool RouteManager::updateNavigation(const GeoPos& position, double direction, double speed,
                                    const std::optional<GeoPos>& sailedFrom) {
    if (state.activeRoute == -1 || state.routeEnded) return false;
    if (state.nextWp == -1) {
        std::int32_t index = -1;
        findNextWaypoint(position, direction, index);
    }
    std::unique_ptr<FastLine> line = getRouteLine(state.activeRoute);
    if (!line) return false;
    int n = line->getNumberOfPoints();
    if (!inRange(state.nextWp, n)) {
        state.reset();
        return false;
    }
    if (sailedFrom && !reachWaypointsOnTheWay(*line, *sailedFrom, position)) return false;

    state.nextWpPos = line->getPointPos(state.nextWp);
    position.rhumbCourseDistanceTo(state.nextWpPos, state.bearingToNextWp, state.distanceToNextWp);

    // Arrival. Until the next step bearing and distance still describe the
    // waypoint just reached; the legs already describe the new one.
    if (state.distanceToNextWp <= wpAlarmDist) {
        state.useGhostPos = false;
        const int last = state.sailBackwards ? 0 : n - 1;
        const GeoPos reached = state.nextWpPos;
        // Waypoints in the same place as the one reached are reached with it: a leg
        // of no length is not sailed.
        do {
            if (state.nextWp == last) {
                // The end of the route: sailing ends here and does not start over
                // at the first waypoint.
                endRouteSailing();
                saveNavigationState();
                return false;
            }
            if (!selectNextWaypoint(position, false)) {
                state.reset();
                return false;
            }
        } while (inRange(state.nextWp, n) && isSamePlace(line->getPointPos(state.nextWp), reached));
        state.useGhostPos = false;
        // The step read the line again; go on with what it read.
        line = getRouteLine(state.activeRoute);
        if (!line) {
            state.reset();
            return false;
        }
        n = line->getNumberOfPoints();
    }
    if (!inRange(state.nextWp, n)) {
        state.reset();
        return false;
    }
    state.dataValid = true;

    const GeoPos next = line->getPointPos(state.nextWp);
    // The leg starts at the ghost position or at the waypoint before the next one,
    // passing over waypoints in the next one's place: a leg of no length has no
    // direction to measure from or to steer.
    const int back = state.sailBackwards ? 1 : -1;
    const int legStartWp = state.prevWp == -1 ? -1 : firstWaypointElsewhere(*line, state.prevWp, back, next);
    bool hasLegStart = false;
    GeoPos start;
    if (state.useGhostPos) {
        start = state.ghostPos;
        hasLegStart = !isSamePlace(start, next);
    } else if (legStartWp != -1) {
        start = line->getPointPos(legStartWp);
        hasLegStart = true;
    }

    // Cross-track error against the leg as it is drawn and sailed: the rhumb line.
    double course = 0.0;
    double xte = 0.0;
    state.xteValid = hasLegStart && position.crossTrackToRhumbLine(start, next, course, xte);
    if (state.xteValid) {
        state.courseToTrack = course;
        state.xte = xte;
    }

    double distance = 0.0;
    state.nominalCourseValid = hasLegStart;
    if (hasLegStart) start.rhumbCourseDistanceTo(next, state.nominalCourse, distance);
    const int legEndWp = state.nextNextWp == -1 ? -1 : firstWaypointElsewhere(*line, state.nextNextWp, -back, next);
    state.nextNominalCourseValid = legEndWp != -1;
    if (state.nextNominalCourseValid)
        next.rhumbCourseDistanceTo(line->getPointPos(legEndWp), state.nextNominalCourse, distance);

    const double rest = state.sailBackwards ? line->getLength(0, state.nextWp) : line->getLength(state.nextWp, n - 1);
    state.distanceToRouteEnd = state.distanceToNextWp + rest;

    if (isNearlyZero(speed)) {
        state.etaValid = false;
    } else {
        state.etaValid = true;
        state.hoursToNextWp = state.distanceToNextWp / speed;
        state.hoursToRouteEnd = state.distanceToRouteEnd / speed;
        const double now = JulianDate().getJulianDay();
        state.etaNextWp = TimeStamp(JulianDate(now + state.hoursToNextWp / 24.0));
        state.etaRouteEnd = TimeStamp(JulianDate(now + state.hoursToRouteEnd / 24.0));
    }

    saveNavigationState();
    return true;
}
