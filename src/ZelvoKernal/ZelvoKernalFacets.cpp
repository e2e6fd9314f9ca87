// What the chart window, the command dispatcher, the panels and the target
// windows ask of the kernel's state.
#include "ZelvoKernal/ZelvoKernal.h"

#include "AISReceiver/Arpa.h"
#include "AISReceiver/ArpaTarget.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/ZelvoPalette.h"
#include "Panels/DestinationDialog.h"
#include "Panels/WeatherStationDlg.h"
#include "PresLib/PresLib.h"
#include "Sar/SARExpandingSquare.h"
#include "Tracker/ArpaTargetTracker.h"
#include "Tracker/VesselTracker.h"
#include "Vessel/Vessel.h"


// --- chart window ----------------------------------------------------------------------

const MovingObject* ZelvoKernal::getOwnVessel() const { return vessel; }

// --- what the chart layers draw -------------------------------------------------------------

ArpaCursor* ZelvoKernal::getArpaCursor() { return arpa ? arpa->getArpaCursor() : nullptr; }

// The kernel keeps ownership: its destructor closes the pattern's edit dialog and then deletes the
// pattern, so the pointer must not be held beyond the kernel. Null means no pattern is active.
SARPattern* ZelvoKernal::getActiveSARPattern() { return activeSARPattern; }

// The own ship's tracker and the targets' trackers go to the track layer in one list, own ship
// first. The list only borrows the pointers. The layer can draw its picture aside and have the
// chart window repainted once it is done, as set up in the constructor.
void ZelvoKernal::paintActiveTracks(QPainter& painter, const PresLib& library) {
    std::vector<Tracker*> trackers;
    // Room for the own ship's tracker as well: with three targets, four places are reserved and
    // neither insertion below reallocates.
    trackers.reserve(arpaTargetTrackers.size() + 1);
    if (vesselTracker) trackers.push_back(vesselTracker);
    trackers.insert(trackers.end(), arpaTargetTrackers.begin(), arpaTargetTrackers.end());
    trackLayer.paint(painter, library, trackers);
}

COLORREF ZelvoKernal::getChartWindowBkColor() const { return mapBkColor; }

// Numbers run from 1 to 4, the array from 0: 4 reads destinationMarkers[3], while 0 and 5 give
// null without touching the array.
DestinationMarker* ZelvoKernal::getDestinationMarker(int number) {
    return number >= 1 && number <= 4 ? destinationMarkers[number - 1] : nullptr;
}

ArpaTarget* ZelvoKernal::findNearestArpaTarget(const GeoPos& position) {
    return arpa ? arpa->findNearestTarget(position) : nullptr;
}

bool ZelvoKernal::getShowCM93e2TidalWaveInfo() const { return showCM93e2TidalWaveInfo; }
// Tells whether the dialog object exists, independently of the switch above: either can be true
// without the other.
bool ZelvoKernal::isCM93e2TidalWaveDlgOpen() const { return cm93e2TideWaveDialog != nullptr; }

// --- objects the kernel holds ------------------------------------------------------------

GPS* ZelvoKernal::getActiveGPS() { return gps; }
// Null when there is no such instrument. deleteAllInstruments() deletes the object and clears the
// member, so ask again rather than keep the pointer.
Gyro* ZelvoKernal::getGyro() { return gyro; }
EchoSounder* ZelvoKernal::getEchoSounder() { return echoSounder; }
AutoPilot* ZelvoKernal::getAutoPilot() { return autoPilot; }
WeatherStation* ZelvoKernal::getWeatherStation() { return weatherStation; }
PISensor* ZelvoKernal::getPISensor() { return piSensor; }
RUVEK* ZelvoKernal::getRuVek() { return ruvek; }
bool ZelvoKernal::hasVessel() const { return vessel != nullptr; }
bool ZelvoKernal::hasOwnShipTracker() const { return vesselTracker != nullptr; }
bool ZelvoKernal::hasActiveSARPattern() const { return activeSARPattern != nullptr; }
// The range is tested before the array is read, so 3 gives false instead of reading past the
// second ruler.
bool ZelvoKernal::hasRubberRuler(int number) const {
    return number >= 1 && number <= 2 && rubberRulers[number - 1] != nullptr;
}
bool ZelvoKernal::isPanelOpen(KernelPanel panel) const { return getPanel(panel) != nullptr; }

// Open means here that the dialog object exists, not that its window is visible.
bool ZelvoKernal::isDialogOpen(KernelDialog dialog) const {
    switch (dialog) {
    case KernelDialog::View3D: return oglDialog != nullptr;
    case KernelDialog::CM93e2TideWave: return cm93e2TideWaveDialog != nullptr;
    case KernelDialog::TargetList: return arpaDialog != nullptr;
    case KernelDialog::Alarms: return alarmDialog != nullptr;
    case KernelDialog::DrawToolbox: return drawToolboxDialog != nullptr;
    case KernelDialog::SARPatternEdit: return editSARPatternDialog != nullptr;
    case KernelDialog::Tides: return tidesDialog != nullptr;
    }
    // Reached by a value that none of the cases names; it counts as not open.
    return false;
}

// The destructor clears activeMCW before deleting the chart window, so a call coming back during
// that deletion finds no chart.
bool ZelvoKernal::hasChartWindow() const { return activeMCW != nullptr; }
PresLib* ZelvoKernal::getChartPresLib() { return activeMCW ? activeMCW->getPresLib() : nullptr; }
int ZelvoKernal::getPaletteIndex() const { return palette ? palette->getIndex() : 0; }

// --- switches -----------------------------------------------------------------------------

bool ZelvoKernal::getShowUserMapProgress() const { return showUserMapProgress; }
bool ZelvoKernal::getShowGridLines() const { return showGridLines; }
bool ZelvoKernal::getShowGridValues() const { return showGridValues; }
bool ZelvoKernal::getShowPOLHydroTidalVector() const { return showPOLHydroTidalVector; }
bool ZelvoKernal::getShowPOLHydroTidalVectorText() const { return showPOLHydroTidalVectorText; }
bool ZelvoKernal::getShowPOLHydroTidalCoverage() const { return showPOLHydroTidalCoverage; }

// False has three causes: a number outside 1 to 4, no such panel, or a panel with its ETA switched
// off.
bool ZelvoKernal::getDestinationPanelShowETA(int number) const {
    const DestinationDialog* panel = number >= 1 && number <= 4 ? destinationDialogs[number - 1] : nullptr;
    return panel && panel->getShowETA();
}

// Without the panel the value is dropped, not kept for a later one.
void ZelvoKernal::setDestinationPanelShowETA(int number, bool showEta) {
    if (number >= 1 && number <= 4 && destinationDialogs[number - 1]) destinationDialogs[number - 1]->setShowETA(showEta);
}

void ZelvoKernal::refreshWeatherStationWindCells() {
    if (weatherStationDialog) weatherStationDialog->refreshWindCells();
}

void ZelvoKernal::refreshWeatherStationMeteorologicalCells() {
    if (weatherStationDialog) weatherStationDialog->refreshMeteorologicalCells();
}

// --- targets --------------------------------------------------------------------------------

bool ZelvoKernal::getArpaTargets(std::vector<ArpaTarget*>& targets) {
    // The caller's vector stays untouched here, so test the result and not the vector: old entries
    // may still be in it. True says only that the ARPA exists, not that it has targets.
    if (!arpa) return false;
    arpa->getTargets(targets);
    return true;
}

ArpaTarget* ZelvoKernal::findArpaTarget(int id) { return arpa ? arpa->findTarget(id) : nullptr; }

// Searches by the target's id, not by place in the list. Null means that no tracker follows this
// target, even if findArpaTarget() finds it.
ArpaTargetTracker* ZelvoKernal::findArpaTargetTracker(int id) {
    for (ArpaTargetTracker* tracker : arpaTargetTrackers)
        if (tracker->getTargetId() == id) return tracker;
    return nullptr;
}
