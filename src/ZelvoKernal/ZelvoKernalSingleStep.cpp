// The heartbeat's work: the backup check, the polling of the chart window, the
// ports and the relay queue, the track timer, and the half-second block.
#include "ZelvoKernal/ZelvoKernal.h"

#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "ComPort/ComPort.h"
#include "ComPort/RelayList.h"
#include "Exceptions/SEHException.h"
#include "Exceptions/ZelvoCException.h"
#include "FastPlot/FastPlotBackup.h"
#include "FastPlot/FastPlotDB.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "Panels/CursorDialog.h"
#include "Panels/DestinationDialog.h"
#include "Panels/EchoSounderDialog.h"
#include "Panels/GPSDialog.h"
#include "Panels/GyroDialog.h"
#include "Panels/InstrumentStatusPanels.h"
#include "Panels/RouteInfoDlg.h"
#include "Panels/RubberRulerDialog.h"
#include "Panels/ScaleDialog.h"
#include "Panels/TrackTimerDialog.h"
#include "Panels/WeatherStationDlg.h"
#include "Panels/ZelvoMenuDialog.h"
#include "PresLib/PresLibRecords.h"
#include "RouteManager/RouteManager.h"
#include "TargetWindows/ARPADialog.h"
#include "TargetWindows/AlarmDlg.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"

#include <QDialog>

namespace {

constexpr double BackupIntervalSeconds = 43200.0;
constexpr double PollingSeconds = 0.1;
constexpr double HalfSecond = 0.5;

void invalidate(DisplayCellDialog* panel) {
    if (panel) panel->invalidate();
}

} // namespace

bool ZelvoKernal::singleStep() {
    if (backupTimer.elapsedSeconds() > BackupIntervalSeconds) {
        backupTimer.restart();
        backupUserPlotData();
    }
    bool work = false;
    try {
        // Round again only while the last pass moved something, and for 0.1 s
        // at the most: a pass that moved nothing ends the loop, so the GUI
        // thread never waits out the budget with nothing to do.
        const ZelvoTimer polling(*pollingCounter);
        for (;;) {
            bool moved = false;
            if (activeMCW && activeMCW->singleStep()) moved = true;
            for (std::size_t i = 0; i < openComPorts.size(); ++i)
                if (openComPorts[i]->singleStep()) moved = true;
            flushOutgoingSentences();
            work = work || moved;
            if (!moved || polling.elapsedSeconds() >= PollingSeconds) break;
        }

        // The timer shows a track only while it is being recorded: from when its
        // line reached the map (a map folder that cannot be written puts that
        // off), and not while its points cannot be stored.
        const bool ownShipTrackRecorded = vesselTracker && vesselTracker->isRecording();
        if (ownShipTrackRecorded && vesselTracker->getLineId() != timedTrackLineId) {
            timedTrackLineId = vesselTracker->getLineId();
            ownShipTrackTimer.restart();
        }
        if (trackTimerDialog && trackTimerCadence.due()) {
            if (ownShipTrackRecorded)
                trackTimerDialog->setElapsedSeconds(ownShipTrackTimer.elapsedSeconds());
            else if (KernalSettings::getInstance()->getTrackTimerResetElapsedTimeOnStop())
                trackTimerDialog->setElapsedSeconds(0.0);
            trackTimerDialog->invalidate();
        }

        if (halfSecondTimer.elapsedSeconds() > HalfSecond && runHalfSecondBlock()) work = true;
    } catch (const ZelvoCException&) {
        throw;
    } catch (const SEHException&) {
        throw;
    } catch (...) {
        throw ZelvoCException(__FILE__, "ZelvoKernal::singleStep", __LINE__, "unknown exception caught");
    }
    return work;
}

bool ZelvoKernal::runHalfSecondBlock() {
    // A block that fails before its stopwatch restarts still restarts it: the
    // failure is then reported at most every half second, not at every tick.
    struct RestartOnFailure {
        ZelvoTimer& timer;
        bool restarted = false;
        ~RestartOnFailure() {
            if (!restarted) timer.restart();
        }
    } restart{halfSecondTimer};

    bool work = false;
    // One reading of the own position for the whole round: a collision entry
    // that leaves for want of a position and the position alarm that says why
    // come in the same round, so the alarm window never closes between them.
    const OwnPosition ownShip = vessel ? vessel->getOwnPosition() : OwnPosition();
    updateSafetyNavigation();
    updatePastHistory();
    updateAisMMSIAlarmState();
    updateCPACalculations(ownShip);
    halfSecondTimer.restart();
    restart.restarted = true;
    checkIfAnyDisplayCellsWantsToClose();

    updatePositionAlarm(ownShip);
    if (gps) gps->getCourseSpeedStatus();
    if (gyro) gyro->getInputStatus();

    KernalSettings* settings = KernalSettings::getInstance();
    const bool sounding = settings->updateAlarmSound();
    const bool raised = raisedAlarms.update(settings->getAlarms());
    // A new alarm brings the window back where the navigator had minimised it.
    if (sounding && (!alarmDialog || raised))
        showAlarmDialog(false);
    else if (!sounding && alarmDialog && settings->getAlarms().empty())
        closeAlarmDialog();
    if (alarmDialog) alarmDialog->refreshAlarms();

    if (gps && gps->advanceManualPosition()) work = true;

    // Each window repaints what changed in it, nothing else: the chart its
    // moved symbols, a panel its changed cells, the lists their changed rows.
    // The alarm window's controls repaint themselves as refreshAlarms above
    // changes them.
    if (activeMCW) activeMCW->invalidateChanged();
    invalidate(zelvoMenuDialog);
    if (gpsDialog) gpsDialog->showOwnPosition(ownShip);
    invalidate(gpsDialog);
    invalidate(gyroDialog);
    if (arpaDialog) arpaDialog->refreshTargets();

    if (cursorDialog) {
        // Where the pointer was last seen: asking the X server where it is
        // would hold the GUI thread for a round trip twice a second.
        if (activeMCW) cursorDialog->updateCursorPos(activeMCW->client2Geo(activeMCW->pointerSeenClientPoint()));
        cursorDialog->invalidate();
    }
    for (DestinationDialog* panel : destinationDialogs) {
        if (panel) panel->refreshFigures();
        invalidate(panel);
    }
    for (RubberRulerDialog* panel : rubberRulerDialogs) invalidate(panel);
    invalidate(scaleDialog);
    invalidate(echoSounderDialog);

    if (vessel) {
        // Worked only from where the ship is. While that is not known the
        // state keeps its last figures, the navigator's panel shows none and
        // the autopilot's sentence says void; the first current position after
        // reaches every waypoint the way from the last one passed by.
        RouteManager* routes = RouteManager::getInstance();
        const int nextWaypoint = routes->getNavigationState().nextWp;
        if (const std::optional<GeoPos> here = ownShip.current()) {
            routes->updateNavigation(*here, vessel->getHeadingOrCourse(), vessel->getSpeedMadeGood(),
                                     lastNavigatedPosition);
            lastNavigatedPosition = here;
        }
        if (routes->getNavigationState().nextWp != nextWaypoint) forceRepaintOfAllObjects();
    }
    if (routeInfoDialog) {
        routeInfoDialog->update(vessel ? vessel->getHeadingOrCourse() : 0.0, ownShip.isCurrent());
        routeInfoDialog->invalidate();
    }

    invalidate(autoPilotDialog);
    updateAutoPilotCalculations();
    invalidate(weatherStationDialog);
    invalidate(piSensorDialog);
    invalidate(ruvekDialog);

    if (arpa) arpa->removeExpiredTargets();
    updateOwnShipIn3DView();

    updatePositionLogging();
    // Recorded track points reach the disk within a few seconds, also when no
    // new point follows them.
    FastPlotDB::syncTrackFiles();
    checkTriangleMeshForUpdates();
    if (autoUpdateArmed && checkForAutoUpdate()) cmQuitApplication();
    return work;
}

// --- the helpers of the step ------------------------------------------------------------------

void ZelvoKernal::flushOutgoingSentences() {
    RelayList* relay = RelayList::getInstance();
    const std::vector<std::string>& sentences = relay->getSentences();
    if (sentences.empty()) return;
    std::vector<ComPort*> relaying;
    for (ComPort* port : openComPorts)
        if (port->getComPortSettings().getIsRelay()) relaying.push_back(port);
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const int source = relay->getSourcePortNo(i);
        // Never back out of the port it came in on: two relaying ports would
        // otherwise echo a sentence between them for ever.
        for (ComPort* port : relaying)
            if (port->getComPortSettings().getPortNo() != source) port->addToOutBuffer(sentences[i]);
    }
    relay->clear();
}

void ZelvoKernal::updateCPACalculations(const OwnPosition& ownShip) {
    if (!arpa || !vessel) return;
    // None while the own position is not current: the AIS figures are then
    // unknown, never worked from where the ship was.
    const std::optional<GeoPos> own = ownShip.current();
    // Without a current course (nor a heading) the own ship is taken as at rest:
    // a stale course would steer the approach wrong.
    const Motion motion = vessel->getMotion();
    const double speed = motion.known ? motion.speed : 0.0;
    const double course = motion.known ? motion.course : 0.0;
    std::vector<ArpaTarget*> targets;
    arpa->getTargets(targets);
    for (ArpaTarget* target : targets) {
        if (target->getStatus() == ArpaTarget::StatusLost) continue;
        // Range, bearing and approach from the own ship's present position to
        // where the target is now. A target whose radar gives its approach keeps
        // the radar's distance and time; the computation adds only the side it
        // passes on.
        target->followOwnShip(own, course, speed);
        if (arpaDialog) arpaDialog->targetUpdated(target);
    }
}

void ZelvoKernal::updateSafetyNavigation() {
    if (!activeMCW || !activeMCW->getPresLib()) return;
    // Dangers are looked for only round where the ship is; while that is not
    // known the last finding and its alarm stand.
    if (!vessel || !vessel->getOwnPosition().isCurrent()) return;
    SafetyNavInfo info;
    activeMCW->getPresLib()->checkAntiGrounding(info);
    activeMCW->setSafetyNavInfo(info);
}

void ZelvoKernal::updatePastHistory() {
    const StaticMovingObjectSettings* settings = StaticMovingObjectSettings::getInstance();
    const int count = settings->getPastHistoryIntervalCount();
    if (count == 0) return;
    const double interval = settings->getPastHistoryLength() * 60.0 / count;
    if (pastHistoryTimer.elapsedSeconds() < interval) return;
    pastHistoryTimer.restart();
    if (vessel) vessel->addPastHistoryPoint();
    std::vector<ArpaTarget*> targets;
    if (getArpaTargets(targets))
        for (ArpaTarget* target : targets) target->addPastHistoryPoint();
}

void ZelvoKernal::checkIfAnyDisplayCellsWantsToClose() {
    auto wants = [](const DisplayCellDialog* panel) { return panel && panel->getWantsToClose(); };
    if (wants(gpsDialog)) cmOpenGpsDialog();
    if (wants(cursorDialog)) cmOpenCursorDialog();
    for (int n = 1; n <= 4; ++n)
        if (wants(destinationDialogs[n - 1])) cmOpenDestinationDialog(n);
    if (wants(rubberRulerDialogs[0])) cmOpenRubberRuler1Dialog();
    if (wants(rubberRulerDialogs[1])) cmOpenRubberRuler2Dialog();
    if (wants(gyroDialog)) cmOpenGyroDialog();
    if (wants(scaleDialog)) cmShowScaleDialog();
    if (wants(trackTimerDialog)) cmShowTrackTimerDialog();
    if (wants(echoSounderDialog)) cmShowEchoSounderDialog();
    if (wants(routeInfoDialog) && hasCommandHandler("cmd_SHOW_ROUTEINFODIALOG")) cmShowRouteInfoDialog();
    if (wants(autoPilotDialog)) cmShowAutoPilotDialog();
    if (wants(weatherStationDialog)) cmShowWeatherStationDialog();
    if (wants(piSensorDialog)) cmShowPISensorDialog();
    if (wants(ruvekDialog)) cmShowRuVekDialog();
}

void ZelvoKernal::updatePositionLogging() {
    const KernalSettings* settings = KernalSettings::getInstance();
    if (!settings->getPositionLoggingActive()) return;
    if (positionLoggingTimer.elapsedSeconds() / 60.0 <= settings->getPositionLoggingInterval()) return;
    positionLoggingTimer.restart();
    makeNewPositionLogEntry();
}
