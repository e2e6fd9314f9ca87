// Recording the own ship's track and the tracks of targets into user maps, the
// set-up of their lines, and how tracks are shown.
#include "ZelvoKernal/ZelvoKernal.h"

#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "Exceptions/Logger.h"
#include "FastPlot/FastLine.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCW.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/TrackingSetupDialog.h"
#include "Tracker/VesselTracker.h"
#include "Vessel/Vessel.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "ZelvoKernal/ActiveMapNames.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr char OwnShipTrackerKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Own Ship Tracker";
constexpr char ArpaTrackerKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\ARPA Tracker";

void logAttributeFailure(const std::string& mapName, std::int32_t lineId) {
    ZELVO_LOG("ZelvoKernal::updateTrackLineAttributes", "error, could not update line attributes in map: " + mapName);
    ZELVO_LOG("ZelvoKernal::updateTrackLineAttributes", std::string(40, ' ') + "lineId: " + std::to_string(lineId));
}

// Gives the map's line the pen; logged when the map refuses.
void updateLinePen(const std::string& mapName, std::int32_t lineId, const TrackLineSettings& settings) {
    FastLineAttributeUpdate update;
    update.lineAttributes = settings.getLineAttributes();
    if (!FastPlotDB::updateFastLineAttributes(mapName, lineId, update)) logAttributeFailure(mapName, lineId);
}

} // namespace

// --- the own ship ------------------------------------------------------------------------------

void ZelvoKernal::cmStartOwnShipTrack() {
    const std::string mapName = activeMapName();
    if (vesselTracker) {
        if (KernalSettings::getInstance()->getTrackTimerResetElapsedTimeOnStop()) ownShipTrackTimer.stop();
        const std::int32_t lineId = vesselTracker->getLineId();
        // The track's own map: the active map may have changed since it started,
        // or been renamed.
        vesselTracker->followRenamedMap();
        const std::string trackMap = vesselTracker->getMapName();
        delete vesselTracker;
        vesselTracker = nullptr;
        paintFinishedTrack(trackMap, lineId);
        updateDrawToolbox();
        return;
    }
    if (mapName.empty()) {
        showErrorBox(nullptr, "str_KERNAL_OS_START_TRACKING_ERROR");
        return;
    }
    if (!vessel) {
        zelvo::platform::messageBox("ownShip doesn't exist?", "fejl", MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return;
    }
    vesselTracker = new VesselTracker(OwnShipTrackerKey, mapName, vessel);
    ownShipTrackTimer.restart();
    updateDrawToolbox();
}

// A finished track stays on the chart until the next full repaint.
void ZelvoKernal::paintFinishedTrack(const std::string& mapName, std::int32_t lineId) {
    if (lineId == -1 || mapName.empty()) return;
    std::unique_ptr<FastLine> line = FastPlotDB::getFastLine(mapName, lineId);
    if (line && activeMCW) activeMCW->paintImmediately(*line);
}

void ZelvoKernal::cmOwnShipTrackSetup() {
    TrackLineSettings settings;
    settings.load(OwnShipTrackerKey);
    TrackingSetupDialog dialog("Slæb Opsætning", settings, nullptr);
    if (dialog.doModal() != IDOK) return;
    if (vesselTracker) {
        // The new pen starts a new line at the vessel's present position; the old
        // line keeps its points and its pen.
        const std::string mapName = activeMapName();
        delete vesselTracker;
        vesselTracker = new VesselTracker(OwnShipTrackerKey, mapName, vessel);
    }
    settings = dialog.getSettings();
    settings.save(OwnShipTrackerKey);
    if (vessel) vessel->setTrackLineSettings(settings);
    if (vesselTracker) {
        if (vesselTracker->getLineId() != -1)
            updateLinePen(vesselTracker->getMapName(), vesselTracker->getLineId(), settings);
        vesselTracker->setLineSettings(vessel ? vessel->getTrackLineSettings() : settings);
        forceRepaintOfAllObjects();
    }
}

// --- targets ------------------------------------------------------------------------------------

// The navigator is asked to choose an ARPA map before a target's track is
// started; a target the instrument tracks on its own (auto track) is recorded
// without one too, into the ARPA map from its first report after one is chosen.
void ZelvoKernal::cmStartArpaTargetTrack(std::int32_t id, bool interactive) {
    if (!arpa || findArpaTargetTracker(id)) return;
    const std::string mapName = arpaMapName();
    if (mapName.empty() && interactive) {
        showErrorBox(nullptr, "str_KERNAL_ARPA_START_TRACKING_ERROR");
        return;
    }
    ArpaTarget* target = arpa->findTarget(id);
    if (!target) {
        if (interactive)
            zelvo::platform::messageBox("arpaTarget eksisterer ikke?", "fejl", MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return;
    }
    auto* tracker = new ArpaTargetTracker(ArpaTrackerKey, mapName, target);
    tracker->setLineSettings(target->getTrackLineSettings());
    arpaTargetTrackers.push_back(tracker);
    updateDrawToolbox();
    ZELVO_LOG("ZelvoKernal::cmStartArpaTargetTrack", "arpa target tracking started for target no: " + std::to_string(id));
}

void ZelvoKernal::cmStopArpaTargetTrack(std::int32_t id) { endArpaTargetTracks({id}); }

// The recorders end their tracks in the maps they recorded into, also when no
// ARPA map is chosen any more: kept running they would outlive their targets.
// What ended in the ARPA map stays on the chart until its next full repaint,
// painted from the lines the store moved rather than read back one by one.
void ZelvoKernal::endArpaTargetTracks(const std::vector<std::int32_t>& ids) {
    const std::set<std::int32_t> ending(ids.begin(), ids.end());
    const auto endingFrom =
        std::stable_partition(arpaTargetTrackers.begin(), arpaTargetTrackers.end(),
                              [&](const ArpaTargetTracker* tracker) { return !ending.contains(tracker->getTargetId()); });
    const std::vector<ArpaTargetTracker*> ended(endingFrom, arpaTargetTrackers.end());
    arpaTargetTrackers.erase(endingFrom, arpaTargetTrackers.end());
    if (ended.empty()) return;
    // A track whose map was renamed since its last point ends there.
    for (ArpaTargetTracker* tracker : ended) tracker->followRenamedMap();

    std::map<std::string, std::vector<int>> tracksOfMaps;
    for (const ArpaTargetTracker* tracker : ended)
        if (!tracker->getMapName().empty()) tracksOfMaps[tracker->getMapName()].push_back(tracker->getTargetId());
    const std::string shownMap = activeMCW ? arpaMapName() : std::string();
    std::vector<FastLine> finished;
    for (const auto& [mapName, targetNumbers] : tracksOfMaps)
        FastPlotDB::endArpaTracking(mapName, targetNumbers, mapName == shownMap ? &finished : nullptr);
    // The recorders find their tracks ended (one the store could not end yet tries
    // again on its own).
    for (ArpaTargetTracker* tracker : ended) {
        ZELVO_LOG("ZelvoKernal::cmStopArpaTargetTrack",
                  "arpa target tracking stoped for target no: " + std::to_string(tracker->getTargetId()));
        delete tracker;
    }
    if (activeMCW)
        for (const FastLine& line : finished) activeMCW->paintImmediately(line);
    updateDrawToolbox();
}

std::vector<std::int32_t> ZelvoKernal::trackedTargets() const {
    std::vector<std::int32_t> ids;
    for (const ArpaTargetTracker* tracker : arpaTargetTrackers) ids.push_back(tracker->getTargetId());
    return ids;
}

void ZelvoKernal::cmArpaTrackSetup(int targetId) {
    if (!arpa) return;
    ArpaTarget* target = targetId != -1 ? arpa->findTarget(targetId) : nullptr;
    std::string title;
    TrackLineSettings settings;
    if (target) {
        // The language text is a message with a placeholder, never a format.
        title = fillTextPlaceholders(LanguageManager::getStr("str_KERNAL_ARPA_TRACK_SETUP"), {std::to_string(targetId)});
        settings = target->getTrackLineSettings();
    } else {
        title = LanguageManager::getStr("str_KERNAL_DEFAULT_ARPA_TRACK_SETUP");
        settings.load(ArpaTrackerKey);
    }
    TrackingSetupDialog dialog(title, settings, nullptr);
    if (dialog.doModal() != IDOK) return;
    if (!target) {
        dialog.getSettings().save(ArpaTrackerKey);
        return;
    }
    const std::string mapName = arpaMapName();
    // A recorder with no track yet (waiting for a map, or for the target's
    // first report) simply takes the new settings below: there is no line to end.
    if (ArpaTargetTracker* running = findArpaTargetTracker(targetId); running && running->getLineId() != -1) {
        const std::int32_t oldLineId = running->getLineId();
        cmStopArpaTargetTrack(targetId);
        cmStartArpaTargetTrack(targetId, true);
        // A new target recorder stores nothing until it gets a position: the new
        // line begins where the old one ended.
        ArpaTargetTracker* fresh = findArpaTargetTracker(targetId);
        if (fresh && oldLineId != -1) {
            std::unique_ptr<FastLine> old = FastPlotDB::getFastLine(mapName, oldLineId);
            if (old && old->getNumberOfPoints() > 0)
                fresh->newPosition(old->getPointPos(old->getNumberOfPoints() - 1));
        }
    }
    // The recorder's restart may have lost the target.
    target = arpa->findTarget(targetId);
    if (!target) return;
    target->setTrackLineSettings(dialog.getSettings());
    if (ArpaTargetTracker* tracker = findArpaTargetTracker(targetId)) {
        if (tracker->getLineId() != -1) updateLinePen(tracker->getMapName(), tracker->getLineId(), dialog.getSettings());
        tracker->setLineSettings(dialog.getSettings());
    }
}

void ZelvoKernal::reloadTrackerLines() {
    if (vesselTracker) vesselTracker->reloadFastLine();
    for (ArpaTargetTracker* tracker : arpaTargetTrackers) tracker->reloadFastLine();
}

// --- how tracks are shown --------------------------------------------------------------------------

void ZelvoKernal::setTrackColorMode(int mode) {
    UserPlotSettings::setTrackColorMode(mode);
    if (activeMCW) activeMCW->forceRepaintOfAllObjects();
}

void ZelvoKernal::cmNormalTrackColor() { setTrackColorMode(0); }
void ZelvoKernal::cmTrackColorBySpeed() { setTrackColorMode(1); }
void ZelvoKernal::cmTrackColorByDepth() { setTrackColorMode(2); }

void ZelvoKernal::cmSetDepthDisplayUnit(int unit) {
    UserPlotSettings::setDepthDisplayUnit(unit);
    if (activeMCW) activeMCW->forceRepaintOfAllObjects();
}

void ZelvoKernal::cmAllowTrackPointMoving() {
    if (UserPlotSettings::getAllowMovingTrackPoints()) {
        UserPlotSettings::setAllowMovingTrackPoints(false);
        return;
    }
    if (zelvo::platform::messageBox(LanguageManager::getStr("str_KERNAL_ALLOW_TRACK_POINT_MOVING"), "Advarsel",
                                    MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING | MB_TASKMODAL) == IDYES)
        UserPlotSettings::setAllowMovingTrackPoints(true);
}
