// The autopilot output: every half second the chosen navigation target (the
// active route or one of the destinations) becomes cross-track error, arrival
// and bearings, which the autopilot instrument sends as an APB sentence. And
// the refresh of the chart's depth mesh once new soundings came in.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Instrument/AutoPilot.h"
#include "Instrument/DepthDBSensor.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "RouteManager/RouteManager.h"
#include "Vessel/DestinationMarker.h"
#include "Vessel/Vessel.h"

namespace {

// Autopilot sources of the route manager.
constexpr int kSourceActiveRoute = 1;
constexpr int kSourceFirstDestination = 2;
constexpr int kSourceLastDestination = 5;

} // namespace

void ZelvoKernal::updateAutoPilotCalculations() {
    if (autoPilot == nullptr) return;
    RouteManager* routes = RouteManager::getInstance();
    const int source = routes->getAutoPilotSource();
    if (source < kSourceActiveRoute || source > kSourceLastDestination) return;
    // Only a fix the vessel took steers: a fix gone stale, one held back or
    // replayed, or a place only reckoned is flagged, so the autopilot does
    // not follow it.
    const OwnPosition own = vessel != nullptr ? vessel->getOwnPosition() : OwnPosition();
    const bool positionCurrent = own.getQuality() == PositionQuality::Fix;
    const double arrivalRadius = routes->getWpAlarmDist();

    if (source == kSourceActiveRoute) {
        const RouteNavigationState state = routes->getNavigationState();
        if (!state.dataValid) return;
        const double crossTrackError = state.xteValid ? state.xte : 0.0;
        const double legCourse = state.nominalCourseValid ? state.nominalCourse : state.bearingToNextWp;
        const std::string id = state.nextWp == -1 ? std::string() : std::to_string(state.nextWp + 1);
        autoPilot->sendAPB(crossTrackError, arrivalRadius > state.distanceToNextWp, false, legCourse, id,
                           state.bearingToNextWp, state.bearingToNextWp, positionCurrent);
        return;
    }

    const int number = source - kSourceFirstDestination + 1;
    const DestinationMarker* marker = destinationMarkers[static_cast<std::size_t>(number - 1)];
    // A leg starts where the ship was when it was started; until then there is none to steer.
    if (marker == nullptr || vessel == nullptr || !marker->hasStartPosition()) return;
    // Where the ship is; while that is not known, the figures the marker last
    // worked, flagged void.
    const GeoPos here = own.current().value_or(marker->getVesselPosition());
    const GeoPos& start = marker->getStartPosition();
    const GeoPos& destination = marker->getDestination();

    double courseToTrack = 0.0;
    double distanceToTrack = 0.0;
    here.courseDistanceToSegment(start, destination, courseToTrack, distanceToTrack);
    const double crossTrackError = here.isLeftOf(start, destination) ? distanceToTrack : -distanceToTrack;
    double bearingToDestination = 0.0;
    double distanceToDestination = 0.0;
    here.rhumbCourseDistanceTo(destination, bearingToDestination, distanceToDestination);
    double legCourse = 0.0;
    double legDistance = 0.0;
    start.rhumbCourseDistanceTo(destination, legCourse, legDistance);
    const std::string id = (number < 10 ? "Dest0" : "Dest") + std::to_string(number);
    autoPilot->sendAPB(crossTrackError, arrivalRadius > distanceToDestination, false, legCourse, id,
                       bearingToDestination, bearingToDestination, positionCurrent);
}

// Without soundings the stopwatch is left running, so the next step looks again
// at once.
bool ZelvoKernal::checkTriangleMeshForUpdates() {
    if (!depthDBSensor) return false;
    if (meshCheckTimer.elapsedSeconds() < KernalSettings::getInstance()->get3dAutoUpdateTimeout()) return false;
    if (depthDBSensor->hasStored() && activeMCW) {
        activeMCW->resetTriangleAPI();
        handNewMeshTo3DView();
        meshCheckTimer.restart();
    }
    return true;
}
