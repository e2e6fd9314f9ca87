/*
 * Turns the reports of one target into points of a track in the ARPA map. Speed reports are only
 * kept, and each position report first follows the map and then, when a point is due, stores it
 * with the latest speed and adds it to the drawing. The overrides for map, start, append and end
 * give the base class its access to the ARPA map. AIS details go into the note of the current
 * line, and again into that of the next line when the track moves on.
 */
#include "Tracker/ArpaTargetTracker.h"

#include "AISReceiver/ArpaTarget.h"
#include "Exceptions/Logger.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "Utility/TimeStamp.h"

ArpaTargetTracker::ArpaTargetTracker(const std::string& key, const std::string& map, ArpaTarget* t)
    : Tracker(key, map, KindTarget) {
    // A point stored before the first speed report carries speed 0.
    speed.set(0.0);
    resetLine();
    setTarget(t);
    loadLineSettings();
}

ArpaTargetTracker::~ArpaTargetTracker() {
    // The track file lies in the map the recorder recorded into (under its new
    // name when it was renamed), whichever map is the ARPA map now.
    followRenamedMap();
    const std::string& map = getMapName();
    if (!map.empty())
        FastPlotDB::endArpaTracking(map, getTargetId());
    else
        ZELVO_LOG("ArpaTargetTracker::~ArpaTargetTracker", "error, could not get the active map");
    // The target is left last, because getTargetId reads the id from it and would give -1 for the
    // track to be ended.
    setTarget(nullptr);
}

int ArpaTargetTracker::getTargetId() const { return target != nullptr ? target->getId() : -1; }

std::string ArpaTargetTracker::currentMap() const {
    std::string map;
    FastPlotDB::getARPAMap(map);
    return map;
}

bool ArpaTargetTracker::isRecordingIn(const std::string& map) const {
    return FastPlotDB::isRecordingArpaTrack(map, getTargetId(), lineId);
}

void ArpaTargetTracker::endTrackIn(const std::string& map) { FastPlotDB::endArpaTracking(map, getTargetId()); }

// The details go to the new track too, as soon as it is there.
void ArpaTargetTracker::trackLeft() { storedAISDetailsLineId = -1; }

std::int32_t ArpaTargetTracker::startTrackIn(const std::string& map, const FastLinePointData& point) {
    const int id = getTargetId();
    // Without a target the line is started as an ARPA track.
    const bool ais = target != nullptr && target->targetType == ArpaTarget::AISTarget;
    const std::int32_t line =
        FastPlotDB::startArpaTracking(map, id, point, ais ? LINE_TYPE_AIS_TRACK : LINE_TYPE_ARPA_TRACK);
    // The -1 is still returned after the logging, so the caller learns that there is no line.
    if (line == -1) {
        ZELVO_LOG("ArpaTargetTracker::newPosition", "error, could not start arpa tracking in map: " + map);
        ZELVO_LOG("ArpaTargetTracker::newPosition", "                                   targetNo: " + std::to_string(id));
        ZELVO_LOG("ArpaTargetTracker::newPosition",
                  "                                 targetName: " + (target != nullptr ? target->getName() : std::string()));
    }
    return line;
}

FastPlotDB::TrackPointResult ArpaTargetTracker::appendTo(const std::string& map, const FastLinePointData& point) {
    const FastPlotDB::TrackPointResult result = FastPlotDB::appendArpaTrackPoint(map, getTargetId(), point);
    if (result == FastPlotDB::TrackPointResult::Failed)
        ZELVO_LOG("ArpaTargetTracker::newPosition", "error, could not add pointData to ARPA track: " + map);
    return result;
}

void ArpaTargetTracker::newPosition(const GeoPos& p) {
    // The position is taken before the due test, so it moves with each report, even one that
    // stores no point.
    currentPosition = p;
    // The map is followed before the due test too, so a change of map is noticed without waiting
    // for the next due point.
    const std::string map = followMap();
    if (!isDue(lastStoredPoint, p)) return;

    if (map.empty()) {
        logNoMap("ArpaTargetTracker::newPosition", "error, could not get the arpa map");
        return;
    }

    FastLinePointData point;
    point.setPos(TrackDrawing::heldPosition(p));
    point.setDepth(0.0);
    point.setSpeed(speed.value);
    point.time = TimeStamp();

    const bool inStore = storePoint(map, point);
    // This is the position as reported, not the rounded one in the point, and it is set whatever
    // storePoint returned.
    lastStoredPoint.set(p);
    hasStoredPoint = true;
    // This comes after storePoint, which may have begun a new line. With trackLeft having set the
    // details' line to -1, the text written to the former track is written to the new one here.
    if (lineId != -1 && storedAISDetailsLineId == -1 && !storedAISDetails.empty()) setAISDetails(storedAISDetails);
    // The point as stored, with the target's speed: a track drawn in colours
    // by speed shows it at once, not only once the line is read again.
    addToDrawing(point, inStore);
}

// The points built in newPosition hold position, depth, speed and time, so a course report changes
// nothing.
void ArpaTargetTracker::newCourseMadeGood(const double&) {}

void ArpaTargetTracker::newSpeedMadeGood(const double& value) { speed.set(value); }

void ArpaTargetTracker::newName(const std::string&) {}

void ArpaTargetTracker::setAISDetails(const std::string& details) {
    if (lineId == -1) {
        ZELVO_LOG("ArpaTargetTracker::setAISDetails", "error, aisDetails arrives before the position is known?" + details);
        return;
    }
    // Both must match: the same text for another line still has to be written, since each track
    // has its own note.
    if (lineId == storedAISDetailsLineId && details == storedAISDetails) return;
    if (!FastPlotDB::getFastLine(mapName, lineId)) {
        ZELVO_LOG("ArpaTargetTracker::setAISDetails", "error, could not read line in map: " + mapName);
        ZELVO_LOG("ArpaTargetTracker::setAISDetails", "                           lineId: " + std::to_string(lineId));
        return;
    }
    if (!FastPlotDB::setRecordedTrackNote(mapName, lineId, details)) {
        ZELVO_LOG("ArpaTargetTracker::setAISDetails", "error, could not create/update note in map: " + mapName);
        ZELVO_LOG("ArpaTargetTracker::setAISDetails", "                                    lineId: " + std::to_string(lineId));
        return;
    }
    // Text and line are remembered only once the note is written, so after a failure the same
    // details are not taken for stored and the next report tries again. Called from newPosition,
    // details is storedAISDetails itself, and the assignment leaves it as it is.
    storedAISDetails = details;
    storedAISDetailsLineId = lineId;
}
