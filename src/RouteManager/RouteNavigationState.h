#pragma once
// The navigation state of the one active route, as the route manager keeps it and
// hands out copies: where the route is sailed to, the leg being sailed, the
// bearing, distance and cross-track error to it and the arrival times.
#include "Utility/TimeStamp.h"
#include "Vector2D/GeoPos.h"

#include <cstdint>
#include <string>

// One element of the route list: a route is named by the id of its line in the
// route map.
struct RouteEntry {
    std::string routeName;
    std::int32_t routeId = -1;
};

struct RouteNavigationState {
    // Id of the active route, -1 none.
    std::int32_t activeRoute = -1;
    // The route is sailed from its last waypoint to its first.
    bool sailBackwards = false;
    // The current leg starts at ghostPos instead of at a waypoint.
    bool useGhostPos = false;
    GeoPos ghostPos;
    // Set by every successful update, false after a reset.
    bool dataValid = false;
    // The waypoint being sailed to, -1 none.
    std::int32_t nextWp = -1;
    GeoPos nextWpPos;
    // The waypoint the current leg starts at; -1 when it starts at ghostPos or
    // before the route.
    std::int32_t prevWp = -1;
    // The waypoint after nextWp in the sailing direction, -1 beyond the end.
    std::int32_t nextNextWp = -1;
    // The last waypoint in the sailing direction has been reached: sailing has
    // ended and waits for a restart, a step or another route.
    bool routeEnded = false;

    // Nautical miles and degrees [0, 360), rhumb line from the vessel.
    double distanceToNextWp = 0.0;
    double bearingToNextWp = 0.0;
    bool xteValid = false;
    // Course to the nearest point of the leg's great circle.
    double courseToTrack = 0.0;
    // Nautical miles; positive on the track or to port of it, negative to starboard.
    double xte = 0.0;
    double distanceToRouteEnd = 0.0;
    bool nominalCourseValid = false;
    double nominalCourse = 0.0;
    bool nextNominalCourseValid = false;
    double nextNominalCourse = 0.0;
    bool etaValid = false;
    TimeStamp etaNextWp;
    TimeStamp etaRouteEnd;
    double hoursToNextWp = 0.0;
    double hoursToRouteEnd = 0.0;

    // Clears sailing: every flag false, the waypoint indexes -1 and every number
    // 0; the active route, the two positions and the arrival times stay.
    void reset();
};
