// The set-up commands of the own ship and the targets: how each is drawn, the
// vector and trail lengths, the collision limits and the AIS watch list. A
// cancelled dialog changes nothing; the presentation follows an accepted one at
// once.
#include "ZelvoKernal/ZelvoKernal.h"

#include "MDIChildWnd/MCW.h"
#include "SetupDialogs/DisplaySettingsDialogs.h"
#include "SetupDialogs/ShipSetupDialogs.h"
#include "TargetWindows/AISAlertsDlg.h"
#include "TargetWindows/CpaTcpaAlarmLimitDlg.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"

// Three of these commands share one pattern: copy the current values from the
// StaticMovingObjectSettings singleton into a dialog on the stack, run it modally, and copy the
// fields back only on IDOK. A value added to such a dialog therefore needs both a line before
// doModal and one after it. The show-vectors switch is a single shared setting, so accepting any
// of the three dialogs sets it for the other two as well. The last two commands only open a dialog
// on the active chart window and copy nothing back.
void ZelvoKernal::cmArpaTargetShipSetup() {
    StaticMovingObjectSettings& settings = *StaticMovingObjectSettings::getInstance();
    ArpaTargetShipSetupDialog dialog(nullptr);
    dialog.setSettings(settings.getArpaTargetSettings());
    dialog.showVectors = settings.getShowVectors();
    dialog.showTgtNumber = settings.getShowTgtNumber();
    dialog.showTgtName = settings.getShowTgtName();
    dialog.tgtInfoFont = settings.getTgtInfoFont();
    dialog.tgtInfoTxtColor = settings.getTgtInfoTxtColor();
    dialog.tgtInfoTxtPlacement = settings.getTgtInfoTxtPlacement();
    // The boxes and buttons change the dialog's fields as they are clicked, so
    // only OK may carry them over.
    if (dialog.doModal() != IDOK) return;
    settings.setArpaTargetSettings(dialog.getSettings());
    settings.setShowVectors(dialog.showVectors);
    settings.setShowTgtNumber(dialog.showTgtNumber);
    settings.setShowTgtName(dialog.showTgtName);
    settings.setTgtInfoFont(dialog.tgtInfoFont);
    settings.setTgtInfoTxtColor(dialog.tgtInfoTxtColor);
    settings.setTgtInfoTxtPlacement(dialog.tgtInfoTxtPlacement);
    // Comes after all the setters, so anything it reads from the shared settings is already the
    // new choice. Without arpa the choices are still stored.
    if (arpa) arpa->updateTargetSymbols();
}

void ZelvoKernal::cmOwnShipSetup() {
    StaticMovingObjectSettings& settings = *StaticMovingObjectSettings::getInstance();
    OwnShipSetupDialog dialog(nullptr);
    dialog.setSettings(settings.getOwnShipSettings());
    dialog.showVectors = settings.getShowVectors();
    dialog.showHeadingLine = settings.getShowHeadingLine();
    if (dialog.doModal() != IDOK) return;
    settings.setOwnShipSettings(dialog.getSettings());
    // Must follow setOwnShipSettings, because the symbol is built from the settings read back from
    // the store; the other way round it would get the old ones.
    if (vessel) vessel->createSymbol(settings.getOwnShipSettings());
    settings.setShowVectors(dialog.showVectors);
    settings.setShowHeadingLine(dialog.showHeadingLine);
}

void ZelvoKernal::cmChooseVectorLength() {
    StaticMovingObjectSettings& settings = *StaticMovingObjectSettings::getInstance();
    VectorLengthDialog dialog(nullptr);
    dialog.vectorLength = settings.getVectorLength();
    dialog.showVectors = settings.getShowVectors();
    // The vector type becomes a yes/no here: any type other than RelativeVectors shows as false,
    // and OK then stores TrueVectors.
    dialog.relativeVectors = settings.getVectorType() == StaticMovingObjectSettings::RelativeVectors;
    dialog.infiniteVector = settings.getInfiniteVectors();
    dialog.historyLength = settings.getPastHistoryLength();
    dialog.historyCount = settings.getPastHistoryIntervalCount();
    dialog.showOwnShipHistory = settings.getShowPastHistoryOS();
    dialog.showArpaHistory = settings.getShowPastHistoryARPA();
    dialog.showAisHistory = settings.getShowPastHistoryAIS();
    if (dialog.doModal() != IDOK) return;
    settings.setVectorLength(dialog.vectorLength);
    settings.setShowVectors(dialog.showVectors);
    settings.setVectorType(dialog.relativeVectors ? StaticMovingObjectSettings::RelativeVectors
                                                  : StaticMovingObjectSettings::TrueVectors);
    settings.setInfiniteVectors(dialog.infiniteVector);
    settings.setPastHistoryLength(dialog.historyLength);
    settings.setPastHistoryIntervalCount(dialog.historyCount);
    settings.setShowPastHistoryOS(dialog.showOwnShipHistory);
    settings.setShowPastHistoryARPA(dialog.showArpaHistory);
    settings.setShowPastHistoryAIS(dialog.showAisHistory);
}

// Both dialogs store what they edit themselves.
void ZelvoKernal::cmCpaLimitsSetupDlg() {
    CpaTcpaAlarmLimitDlg dialog(activeMCW);
    // The result is ignored because there is nothing to carry over here, whichever way the dialog
    // closes.
    dialog.doModal();
}

void ZelvoKernal::cmAisAlertsSetup() {
    // Without arpa the command ends before a dialog is built; the CPA limits above can be opened
    // without it.
    if (!arpa) return;
    AISAlertsDlg dialog(activeMCW);
    dialog.doModal();
}
