// The floating panels: one toggle per panel, which remembers in the registry
// whether it is open, and the commands of their look.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Exceptions/ZelvoCException.h"
#include "Instrument/AutoPilot.h"
#include "Instrument/EchoSounder.h"
#include "Instrument/GPS.h"
#include "Instrument/Gyro.h"
#include "Instrument/PISensor.h"
#include "Instrument/RUVEK.h"
#include "Instrument/WeatherStation.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/RubberRuler.h"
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
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "TargetWindows/ARPADialog.h"
#include "TargetWindows/AlarmDlg.h"
#include "Vessel/DestinationMarker.h"
#include "Vessel/Vessel.h"
#include "ZelvoKernal/KernalFrame.h"

#include <QDialog>
#include <QMainWindow>

namespace {

// The on-screen menu's open flag is named by the whole key path of its panel.
constexpr char ZelvoMenuOpenFlag[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\Zelvo Menu";

// Indexed by destination number minus one, so destination 3 uses entry 2. The texts are registry
// value names: changing one loses the open state already stored under it.
constexpr const char* PanelDestinationOpenFlags[4] = {"Destination 1 Dialog open", "Destination 2 Dialog open",
                                                 "Destination 3 Dialog open", "Destination 4 Dialog open"};

// Common writer for the open flags of the panels and the target list. The alarm window does not
// use it, so its state is not recorded here.
void writeOpenFlag(const char* name, bool open) { writeRegistryBool(ProductRegistryKey, name, open); }

// Guards the step from a number counted from 1 to an array index: 1 to 4 become 0 to 3, and
// anything else must not reach the arrays.
bool validDestination(int number) { return number >= 1 && number <= 4; }

} // namespace

// --- the toggle ------------------------------------------------------------------

template <class Panel>
bool ZelvoKernal::closePanelIfOpen(Panel*& panel, const char* openFlag) {
    // First half of each toggle. False means nothing was open and the caller should go on to open
    // the panel; true means the panel has been closed and the caller should stop.
    if (!panel) return false;
    // panel is a reference to the kernel's own member, so the address has to be copied before the
    // member is cleared.
    DisplayCellDialog* closing = panel;
    // Cleared before the panel is released, so that anything running during its destruction
    // already sees it as closed.
    panel = nullptr;
    releasePanel(closing);
    writeOpenFlag(openFlag, false);
    return true;
}

// Second half of the toggle. The unique_ptr owns the panel until it is shown and its flag written;
// if create fails, the panel is destroyed, the flag keeps its old value and the exception reaches
// the command. The caller must store the returned pointer in the same member it gave to
// closePanelIfOpen, or the next toggle would open a second panel.
template <class Panel>
Panel* ZelvoKernal::showPanel(std::unique_ptr<Panel> panel, const char* openFlag) {
    if (!panel->create())
        throw ZelvoCException(__FILE__, "ZelvoKernal::showPanel", __LINE__,
                              "could not create the panel " + std::to_string(panel->templateId()));
    // Before the first start's layout a panel shows as the layout leaves it
    // (frameless, at its default size): a window manager still taking up a
    // panel whose caption goes can keep the frame's extents and an older size.
    if (!isDialogsAutolayoutPerformed()) panel->resetToDefaults();
    // The defaults are applied before this call, so the panel first appears in its final look.
    panel->window()->show();
    writeOpenFlag(openFlag, true);
    return panel.release();
}

// When the call comes through closePanelIfOpen, zelvoMenuDialog has already been cleared and no
// longer equals the panel. The dynamic_cast is what recognises the on-screen menu on that path, so
// it is not a repetition of the test before it. Other panels are gone by the time this returns.
void ZelvoKernal::releasePanel(DisplayCellDialog* panel) {
    // A panel that is handling the event that closes it (its close box, or a key
    // or button of the on-screen menu) must outlive that event.
    if (panel == selfClosingPanel || panel == static_cast<DisplayCellDialog*>(zelvoMenuDialog) ||
        dynamic_cast<ZelvoMenuDialog*>(panel))
        DisplayCellDialog::deleteLater(panel);
    else
        delete panel;
}

// --- instrument panels -------------------------------------------------------------

void ZelvoKernal::cmOpenGpsDialog() {
    // Pattern for the instrument panels: close and stop if open, otherwise create, show, store,
    // and then observe the instrument. The instrument may be null; the panel then opens but is not
    // attached to anything.
    if (closePanelIfOpen(gpsDialog, "GPS Dialog open")) return;
    gpsDialog = showPanel(std::make_unique<GPSDialog>(this, gps, mainWindow()), "GPS Dialog open");
    if (gps) gps->attachObserver(gpsDialog);
}

void ZelvoKernal::cmOpenCursorDialog() {
    if (closePanelIfOpen(cursorDialog, "Cursor Dialog open")) return;
    cursorDialog = showPanel(std::make_unique<CursorDialog>(this, mainWindow()), "Cursor Dialog open");
    // It measures from where the vessel says the ship is.
    cursorDialog->setVessel(vessel);
}

void ZelvoKernal::cmOpenGyroDialog() {
    if (closePanelIfOpen(gyroDialog, "Gyro Dialog open")) return;
    gyroDialog = showPanel(std::make_unique<GyroDialog>(this, gyro, mainWindow()), "Gyro Dialog open");
    // Opening the panel also makes the vessel an observer of the gyro. The cast names which
    // observer interface of the vessel is passed. Without a gyro neither is attached, and without
    // a vessel only the panel is.
    if (gyro) {
        gyro->attachObserver(gyroDialog);
        if (vessel) gyro->attachObserver(static_cast<VesselGyroObserver*>(vessel));
    }
}

// Same toggle as the GPS panel, with the vessel attached to the echo sounder as well.
void ZelvoKernal::cmShowEchoSounderDialog() {
    if (closePanelIfOpen(echoSounderDialog, "EchoSounder Dialog open")) return;
    echoSounderDialog =
        showPanel(std::make_unique<EchoSounderDialog>(this, echoSounder, mainWindow()), "EchoSounder Dialog open");
    if (echoSounder) {
        echoSounder->attachObserver(echoSounderDialog);
        if (vessel) echoSounder->attachObserver(vessel);
    }
}

void ZelvoKernal::cmShowAutoPilotDialog() {
    if (closePanelIfOpen(autoPilotDialog, "AutoPilot Dialog open")) return;
    autoPilotDialog =
        showPanel(std::make_unique<AutoPilotDialog>(this, autoPilot, mainWindow()), "AutoPilot Dialog open");
    // The vessel observes the autopilot through its own interface, chosen by the cast, separate
    // from the one used for the gyro.
    if (autoPilot) {
        autoPilot->attachObserver(autoPilotDialog);
        if (vessel) autoPilot->attachObserver(static_cast<VesselAutoPilotObserver*>(vessel));
    }
}

void ZelvoKernal::cmShowWeatherStationDialog() {
    if (closePanelIfOpen(weatherStationDialog, "Weather Station Dialog open")) return;
    weatherStationDialog = showPanel(std::make_unique<WeatherStationDlg>(this, weatherStation, mainWindow()),
                                     "Weather Station Dialog open");
    // Attached only after showPanel has succeeded, so the station never holds a pointer to a panel
    // that could not be created.
    if (weatherStation) {
        weatherStation->attachObserver(weatherStationDialog);
        if (vessel) weatherStation->attachObserver(vessel);
    }
}

void ZelvoKernal::cmShowPISensorDialog() {
    if (closePanelIfOpen(piSensorDialog, "PI Sensor Dialog open")) return;
    piSensorDialog = showPanel(std::make_unique<PISensorDlg>(this, piSensor, mainWindow()), "PI Sensor Dialog open");
    // Both attachments depend on the sensor; a missing vessel leaves just the panel observing.
    if (piSensor) {
        piSensor->attachObserver(piSensorDialog);
        if (vessel) piSensor->attachObserver(vessel);
    }
}

void ZelvoKernal::cmShowRuVekDialog() {
    if (closePanelIfOpen(ruvekDialog, "RUVEK Dialog open")) return;
    ruvekDialog = showPanel(std::make_unique<RUVEKDlg>(this, ruvek, mainWindow()), "RUVEK Dialog open");
    // The panel is opened even without this instrument, so the toggle and its stored flag work the
    // same either way.
    if (ruvek) {
        ruvek->attachObserver(ruvekDialog);
        if (vessel) ruvek->attachObserver(vessel);
    }
}

// --- panels without an instrument ----------------------------------------------------

void ZelvoKernal::cmShowScaleDialog() {
    if (closePanelIfOpen(scaleDialog, "Scale Dialog open")) return;
    scaleDialog = showPanel(std::make_unique<ScaleDialog>(this, mainWindow()), "Scale Dialog open");
    // Gives the new panel the current scale straight away. With no chart window or no library
    // there is no scale to give, and the panel keeps what it was created with.
    if (activeMCW && activeMCW->getPresLib()) scaleDialog->setMapScale(activeMCW->getPresLib()->getMapScale());
}

void ZelvoKernal::cmShowTrackTimerDialog() {
    if (closePanelIfOpen(trackTimerDialog, "TrackTimer Dialog open")) return;
    trackTimerDialog = showPanel(std::make_unique<TrackTimerDialog>(this, mainWindow()), "TrackTimer Dialog open");
}

void ZelvoKernal::cmOpenDestinationDialog(int number) {
    // An invalid number is ignored without a message, before it can be used as an index.
    if (!validDestination(number)) return;
    // A reference to the array slot, not a copy: closePanelIfOpen clears the slot through it and
    // the assignment below fills it. Number 3, for instance, works on slot 2 and the flag
    // \"Destination 3 Dialog open\".
    DestinationDialog*& panel = destinationDialogs[number - 1];
    const char* flag = PanelDestinationOpenFlags[number - 1];
    if (closePanelIfOpen(panel, flag)) return;
    // May be null. The panel is then built without a marker and is not registered as an observer.
    DestinationMarker* marker = destinationMarkers[number - 1];
    panel = showPanel(std::make_unique<DestinationDialog>(number, this, marker, mainWindow()), flag);
    if (marker) marker->addObserver(panel);
}

// A ruler panel opens unattached while its ruler is not started.
void ZelvoKernal::cmOpenRubberRuler1Dialog() {
    if (closePanelIfOpen(rubberRulerDialogs[0], "RubberRuler1 Dialog open")) return;
    rubberRulerDialogs[0] = showPanel(std::make_unique<RubberRulerDialog>(this, rubberRulers[0], mainWindow()),
                                      "RubberRuler1 Dialog open");
    // The ruler is tested again here because the panel is shown whether or not there is a ruler to
    // observe.
    if (rubberRulers[0]) rubberRulers[0]->attachObserver(rubberRulerDialogs[0]);
}

// Index 1 in both arrays and a flag of its own, so the two ruler panels open and close
// independently.
void ZelvoKernal::cmOpenRubberRuler2Dialog() {
    if (closePanelIfOpen(rubberRulerDialogs[1], "RubberRuler2 Dialog open")) return;
    rubberRulerDialogs[1] = showPanel(std::make_unique<RubberRulerDialog>(this, rubberRulers[1], mainWindow()),
                                      "RubberRuler2 Dialog open");
    if (rubberRulers[1]) rubberRulers[1]->attachObserver(rubberRulerDialogs[1]);
}

void ZelvoKernal::cmOpenZelvoMenuDialog() {
    // The on-screen menu and the ordinary menu bar replace each other: closing the panel builds
    // the bar again from the menu file, opening it takes the bar away.
    if (closePanelIfOpen(zelvoMenuDialog, ZelvoMenuOpenFlag)) {
        frame.rebuildMenuFromFile();
        return;
    }
    zelvoMenuDialog = showPanel(std::make_unique<ZelvoMenuDialog>(this, mainWindow()), ZelvoMenuOpenFlag);
    // Must come before removeMenu, because the panel takes its menu from the bar that is about to
    // be removed. If there is no bar, the panel is left without this call.
    if (const QWidget* bar = frame.mainWindow()->menuWidget()) zelvoMenuDialog->setMenu(bar);
    frame.removeMenu();
}

// --- windows of the targets and alarms -------------------------------------------------

void ZelvoKernal::cmOpenArpaDialog() {
    // Without target tracking there is no list to open or close. This toggle is written out by
    // hand instead of using the panel helpers, but it keeps the same flag convention.
    if (!arpa) return;
    if (arpaDialog) {
        delete arpaDialog;
        arpaDialog = nullptr;
        writeOpenFlag("ARPA Dialog open", false);
        return;
    }
    // Built with a null last argument where the panels get the main window. The unique_ptr frees
    // the list if create fails or showing it throws.
    auto list = std::make_unique<ARPADialog>(this, arpa, nullptr);
    if (!list->create())
        throw ZelvoCException(__FILE__, "ZelvoKernal::cmOpenArpaDialog", __LINE__, "could not create the target list");
    list->window()->show();
    arpaDialog = list.release();
    // The observer is registered after the member is set, and the flag is written last, so it
    // becomes true only for a list that is fully open.
    arpa->attachObserver(arpaDialog);
    writeOpenFlag("ARPA Dialog open", true);
}

void ZelvoKernal::openAlarmDialog() { showAlarmDialog(true); }

// asked tells a request to open the window from the program bringing it up by itself. If the
// window is already open, a request changes nothing, while an unasked call lets the window decide
// through showUnasked. There is only ever one alarm window, held in alarmDialog.
void ZelvoKernal::showAlarmDialog(bool asked) {
    if (alarmDialog) {
        if (!asked) alarmDialog->showUnasked();
        return;
    }
    auto alarms = std::make_unique<AlarmDlg>(this, nullptr);
    if (!alarms->create())
        throw ZelvoCException(__FILE__, "ZelvoKernal::openAlarmDialog", __LINE__, "could not create the alarm window");
    // A new window follows the same distinction: shown directly on request, otherwise through
    // showUnasked.
    if (asked)
        alarms->window()->show();
    else
        alarms->showUnasked();
    // Stored only after creation and showing have succeeded; a failure before this leaves the
    // member null, so a later call tries again.
    alarmDialog = alarms.release();
}

void ZelvoKernal::closeAlarmDialog() {
    // Closing a window that is not open does nothing, so callers need not check first.
    if (!alarmDialog) return;
    delete alarmDialog;
    alarmDialog = nullptr;
}

// --- the panels by kind -----------------------------------------------------------------

DisplayCellDialog* ZelvoKernal::getPanel(KernelPanel panel) const {
    // Gives null for a closed panel, because the toggles clear these members. The kernel keeps the
    // ownership, and the next toggle destroys the panel, so callers should ask again instead of
    // keeping the pointer. A new panel kind needs a case here, or it falls through to the null at
    // the end.
    switch (panel) {
    case KernelPanel::Gps: return gpsDialog;
    case KernelPanel::Cursor: return cursorDialog;
    case KernelPanel::Gyro: return gyroDialog;
    case KernelPanel::Scale: return scaleDialog;
    case KernelPanel::TrackTimer: return trackTimerDialog;
    case KernelPanel::RouteInfo: return routeInfoDialog;
    case KernelPanel::EchoSounder: return echoSounderDialog;
    case KernelPanel::AutoPilot: return autoPilotDialog;
    case KernelPanel::WeatherStation: return weatherStationDialog;
    case KernelPanel::PISensor: return piSensorDialog;
    case KernelPanel::RuVek: return ruvekDialog;
    // The destination and ruler kinds count from 1 and the arrays from 0, so Destination1 is slot
    // 0.
    case KernelPanel::Destination1: return destinationDialogs[0];
    case KernelPanel::Destination2: return destinationDialogs[1];
    case KernelPanel::Destination3: return destinationDialogs[2];
    case KernelPanel::Destination4: return destinationDialogs[3];
    case KernelPanel::RubberRuler1: return rubberRulerDialogs[0];
    case KernelPanel::RubberRuler2: return rubberRulerDialogs[1];
    }
    return nullptr;
}

// --- look commands: each works on its open panel and does nothing while it is closed ----

namespace {

// Takes the panel as its base class and the action as a member pointer, so one helper serves all
// the panel types. A null panel is a closed one and is ignored.
void chooseLook(DisplayCellDialog* panel, void (DisplayCellDialog::*choose)()) {
    if (panel) (panel->*choose)();
}

// Short names for the three actions, used in the table of commands below: cmSelectGyroFont, for
// example, ends in gyroDialog->selectFont() if that panel is open.
constexpr auto Font = &DisplayCellDialog::selectFont;
constexpr auto BkColor = &DisplayCellDialog::selectBkColor;
constexpr auto Transparency = &DisplayCellDialog::selectTransparency;

} // namespace

void ZelvoKernal::cmSelectCursorDialogFont() { chooseLook(cursorDialog, Font); }
void ZelvoKernal::cmSelectCursorDialogBkColor() { chooseLook(cursorDialog, BkColor); }
void ZelvoKernal::cmSelectCursorTransparency() { chooseLook(cursorDialog, Transparency); }
// Ruler 1 is index 0 and ruler 2 is index 1, as in the commands that open their panels.
void ZelvoKernal::cmSelectRubberRuler1DialogFont() { chooseLook(rubberRulerDialogs[0], Font); }
void ZelvoKernal::cmSelectRubberRuler1DialogBkColor() { chooseLook(rubberRulerDialogs[0], BkColor); }
void ZelvoKernal::cmSelectRubberRuler1Transparency() { chooseLook(rubberRulerDialogs[0], Transparency); }
void ZelvoKernal::cmSelectRubberRuler2DialogFont() { chooseLook(rubberRulerDialogs[1], Font); }
void ZelvoKernal::cmSelectRubberRuler2DialogBkColor() { chooseLook(rubberRulerDialogs[1], BkColor); }
void ZelvoKernal::cmSelectRubberRuler2Transparency() { chooseLook(rubberRulerDialogs[1], Transparency); }
void ZelvoKernal::cmSelectDestinationDialogFont(int number) {
    // The range is tested before the subtraction is used as an index: 4 reaches slot 3, while 0 or
    // 5 does nothing. A valid number whose panel is closed is then stopped in chooseLook.
    if (validDestination(number)) chooseLook(destinationDialogs[number - 1], Font);
}
void ZelvoKernal::cmSelectDestinationDialogBkColor(int number) {
    if (validDestination(number)) chooseLook(destinationDialogs[number - 1], BkColor);
}
void ZelvoKernal::cmSelectDestinationTransparency(int number) {
    if (validDestination(number)) chooseLook(destinationDialogs[number - 1], Transparency);
}
void ZelvoKernal::cmSelectGPSFont() { chooseLook(gpsDialog, Font); }
void ZelvoKernal::cmSelectGPSBkColor() { chooseLook(gpsDialog, BkColor); }
void ZelvoKernal::cmSelectGPSTransparency() { chooseLook(gpsDialog, Transparency); }
void ZelvoKernal::cmSelectGyroFont() { chooseLook(gyroDialog, Font); }
void ZelvoKernal::cmSelectGyroBkColor() { chooseLook(gyroDialog, BkColor); }
void ZelvoKernal::cmSelectGyroTransparency() { chooseLook(gyroDialog, Transparency); }
void ZelvoKernal::cmSelectEchoSounderFont() { chooseLook(echoSounderDialog, Font); }
void ZelvoKernal::cmSelectEchoSounderBkColor() { chooseLook(echoSounderDialog, BkColor); }
void ZelvoKernal::cmSelectEchoSounderTransparency() { chooseLook(echoSounderDialog, Transparency); }
void ZelvoKernal::cmSelectAutoPilotFont() { chooseLook(autoPilotDialog, Font); }
void ZelvoKernal::cmSelectAutoPilotBkColor() { chooseLook(autoPilotDialog, BkColor); }
void ZelvoKernal::cmSelectAutoPilotTransparency() { chooseLook(autoPilotDialog, Transparency); }
void ZelvoKernal::cmSelectWeatherStationFont() { chooseLook(weatherStationDialog, Font); }
void ZelvoKernal::cmSelectWeatherStationBkColor() { chooseLook(weatherStationDialog, BkColor); }
void ZelvoKernal::cmSelectWeatherStationTransparency() { chooseLook(weatherStationDialog, Transparency); }
void ZelvoKernal::cmSelectPISensorFont() { chooseLook(piSensorDialog, Font); }
void ZelvoKernal::cmSelectPISensorBkColor() { chooseLook(piSensorDialog, BkColor); }
void ZelvoKernal::cmSelectPISensorTransparency() { chooseLook(piSensorDialog, Transparency); }
void ZelvoKernal::cmSelectRuVekFont() { chooseLook(ruvekDialog, Font); }
void ZelvoKernal::cmSelectRuVekBkColor() { chooseLook(ruvekDialog, BkColor); }
void ZelvoKernal::cmSelectRuVekTransparency() { chooseLook(ruvekDialog, Transparency); }
void ZelvoKernal::cmSelectScaleFont() { chooseLook(scaleDialog, Font); }
void ZelvoKernal::cmSelectScaleBkColor() { chooseLook(scaleDialog, BkColor); }
void ZelvoKernal::cmSelectScaleTransparency() { chooseLook(scaleDialog, Transparency); }
void ZelvoKernal::cmSelectTrackTimerFont() { chooseLook(trackTimerDialog, Font); }
void ZelvoKernal::cmSelectTrackTimerBkColor() { chooseLook(trackTimerDialog, BkColor); }
void ZelvoKernal::cmSelectTrackTimerTransparency() { chooseLook(trackTimerDialog, Transparency); }

// The route information panel's toggle lives with the route commands.
template bool ZelvoKernal::closePanelIfOpen<RouteInfoDlg>(RouteInfoDlg*&, const char*);
// The template bodies are in this source file, so another one can use them for RouteInfoDlg only
// because both are instantiated here. A further panel type toggled from elsewhere would need its
// own pair of lines.
template RouteInfoDlg* ZelvoKernal::showPanel<RouteInfoDlg>(std::unique_ptr<RouteInfoDlg>, const char*);
