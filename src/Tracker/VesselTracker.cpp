/*
 * Turns position reports into stored track points, joined with the latest speed and depth, which
 * arrive through their own callbacks and wait in stamped values. newPosition drives the work: it
 * refuses a position that is not current, lets followMap settle the map, asks isDue, then stores
 * the point, extends the drawing and adds a depth point if a fresh depth is at hand. The private
 * overrides supply the map database's side of this. Course and heading reports are ignored.
 */
#include "Tracker/VesselTracker.h"

#include "Exceptions/Logger.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/FastPoint.h"
#include "FastPlot/UserPlotSettingsAttributes.h"
#include "Utility/TimeStamp.h"
#include "Vessel/Vessel.h"

namespace {
const char kUserPlotSettingsKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\User Plot Settings";
}

VesselTracker::VesselTracker(const std::string& key, const std::string& map, Vessel* v)
    : Tracker(key, map, KindOwnVessel) {
    // Speed and line need their starting state before setVessel, which delivers a position at once
    // and so may run newPosition inside this constructor.
    speed.set(0.0);
    resetLine();
    setVessel(v);
    loadLineSettings();
}

VesselTracker::~VesselTracker() {
    std::string map;
    if (FastPlotDB::getActiveMap(map) && !map.empty())
        FastPlotDB::endOwnShipTracking(map);
    else
        ZELVO_LOG("VesselTracker::~VesselTracker", "error, could not get the active map");
    // Leaves the vessel last but still inside this destructor, while this class's overrides and
    // members exist.
    setVessel(nullptr);
}

// The limit is strict: an age of exactly 10 seconds is already stale.
bool VesselTracker::isDepthFresh() const { return depth.valid && depth.ageSeconds() < FreshDepthSeconds; }

std::string VesselTracker::currentMap() const {
    std::string map;
    FastPlotDB::getActiveMap(map);
    return map;
}

bool VesselTracker::isRecordingIn(const std::string& map) const {
    return FastPlotDB::isRecordingOwnShipTrack(map, lineId);
}

void VesselTracker::endTrackIn(const std::string& map) { FastPlotDB::endOwnShipTracking(map); }

// Makes isRecording false until a point is stored again.
void VesselTracker::trackLeft() { lastPointStored = false; }

// An id of -1 means failure; it is logged and still returned to the caller.
std::int32_t VesselTracker::startTrackIn(const std::string& map, const FastLinePointData& point) {
    const std::int32_t id = FastPlotDB::startOwnShipTracking(map, point);
    if (id == -1) ZELVO_LOG("VesselTracker::newPosition", "error, could not start vessel tracking in map: " + map);
    return id;
}

FastPlotDB::TrackPointResult VesselTracker::appendTo(const std::string& map, const FastLinePointData& point) {
    const FastPlotDB::TrackPointResult result = FastPlotDB::appendOwnShipTrackPoint(map, point);
    if (result == FastPlotDB::TrackPointResult::Failed)
        ZELVO_LOG("VesselTracker::newPosition", "error, could not add pointData to vessel track: " + map);
    return result;
}

bool VesselTracker::hasCurrentPosition() const { return vessel != nullptr && vessel->getOwnPosition().isCurrent(); }

void VesselTracker::newPosition(const GeoPos& p) {
    // Nothing is recorded, nor drawn, from a place the ship is not known to be at.
    if (!hasCurrentPosition()) return;
    currentPosition = p;
    // Runs before the due test, so a change of map is noticed even while no point is due.
    const std::string map = followMap();
    if (!isDue(lastStoredPoint, p)) return;

    if (map.empty()) {
        logNoMap("VesselTracker::newPosition", "error, could not get the active map");
        return;
    }

    FastLinePointData point;
    point.setPos(TrackDrawing::heldPosition(p));
    point.setDepth(isDepthFresh() ? depth.value : 0.0);
    point.setSpeed(speed.value);
    point.time = TimeStamp();

    const bool inStore = storePoint(map, point);
    lastPointStored = inStore;
    // Set even if storing failed, so the next attempt also waits until isDue allows it.
    lastStoredPoint.set(p);
    hasStoredPoint = true;
    addToDrawing(point, inStore);

    if (isDepthFresh()) {
        FastPoint depthPoint;
        // Takes the track point's held position, not p, so both points coincide.
        depthPoint.setPosition(point.getPos());
        UserPlotSettingsAttributes attributes;
        // Read for each depth point, so a changed colour applies from the next one.
        attributes.readFromRegistry(kUserPlotSettingsKey);
        depthPoint.attributes.depthActive = true;
        depthPoint.attributes.depth = depth.value;
        depthPoint.setDepthColor(attributes.depthColor);
        if (FastPlotDB::addFastPoint(map, depthPoint))
            FastPlotDB::queuePointForPaint(depthPoint);
        else
            ZELVO_LOG("VesselTracker::newPosition", "error, could not add FastPoint to map: " + map);
        // Each depth reading gives at most one depth point.
        depth.valid = false;
    }
}

void VesselTracker::newCourseMadeGood(const double&) {}

void VesselTracker::newSpeedMadeGood(const double& value) { speed.set(value); }

void VesselTracker::newHeading(const double&) {}

void VesselTracker::newDepth(const double& value) { depth.set(value); }
