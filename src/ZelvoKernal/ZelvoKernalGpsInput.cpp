// Manual GPS input and datums: a course and speed or a position given by hand,
// the datum the GPS sends in and the datum positions are shown in; and the
// GPS's position alarm, which says why the own position is not current.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Exceptions/Logger.h"
#include "Instrument/GPS.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "SetupDialogs/NavigationSetupDialogs.h"
#include "SetupDialogs/PositionDialogs.h"
#include "Vector2D/Datum.h"
#include "Vector2D/SystemDatum.h"
#include "Vessel/Vessel.h"
#include "ZelvoDialog/DatumDialog.h"
#include "ZelvoKernal/OwnPositionTexts.h"
#include "platform/WinTypes.h"

namespace {

// A WGS 84 position in the GPS's own datum, as the GPS receives its fixes.
GeoPos toGpsDatum(const GPS& gps, const GeoPos& wgs84) {
    DatumTransform transform;
    transform.setFromTo(defaultWGS84Datum(), gps.getDatum());
    return transform.transform(wgs84);
}

} // namespace

int ZelvoKernal::getActiveGPSPosType() const { return gps != nullptr ? gps->getPosType() : 0; }

void ZelvoKernal::setActiveGPSPosition(const GeoPos& position) {
    if (gps == nullptr) return;
    // A position set by hand is taken as it is, not averaged with the fixes
    // before it; the ship did not sail to it from the last one.
    if (vessel != nullptr) vessel->clearPositionFilter();
    lastNavigatedPosition.reset();
    gps->setPosition(toGpsDatum(*gps, position));
}

void ZelvoKernal::cmGpsManualCourseSpeed() {
    if (gps == nullptr) return;
    CourseSpeedInputDialog dialog(mainWindow());
    dialog.course = gps->getCourse();
    dialog.speed = gps->getSpeed();
    if (dialog.doModal() != IDOK) return;
    gps->setSpeedAndCourse(dialog.speed, dialog.course);
}

void ZelvoKernal::cmGpsManualPos() {
    if (gps == nullptr) return;
    PositionInputDialog dialog;
    // The navigator corrects where the ship is shown to be.
    const GeoPos shown = vessel != nullptr ? vessel->getOwnPosition().current().value_or(
                                                 vessel->getOwnPosition().lastKnown())
                                           : gps->getPosition();
    dialog.setPosition(SystemDatum::fromWGS84(shown));
    if (dialog.doModal() != IDOK) return;
    setActiveGPSPosition(SystemDatum::toWGS84(dialog.getPosition()));
}

void ZelvoKernal::logOwnPositionChange(const OwnPosition& ownShip) {
    const std::string state = ownposition::logState(ownShip);
    if (state == loggedOwnPosition) return;
    loggedOwnPosition = state;
    ZELVO_LOG("ZelvoKernal::updatePositionAlarm", ownposition::logText(ownShip));
}

void ZelvoKernal::updatePositionAlarm(const OwnPosition& ownShip) {
    logOwnPositionChange(ownShip);
    KernalSettings* settings = KernalSettings::getInstance();
    // Only the active GPS speaks for the position: an alarm the other one
    // raised before it was replaced goes.
    for (const int number : {0, 1})
        if (!gps || gps->getGpsNo() != number) settings->removeAlarm(AlarmKindGpsPositionInput, number);
    if (!gps) return;
    const int id = gps->getGpsNo();
    if (ownShip.isCurrent()) {
        settings->removeAlarm(AlarmKindGpsPositionInput, id);
        return;
    }
    const std::string text = ownposition::alarmText(gps->keyName(), ownShip);
    std::optional<AlarmEntry> standing;
    for (const AlarmEntry& entry : settings->getAlarms())
        if (entry.kind == AlarmKindGpsPositionInput && entry.id == id) standing = entry;
    if (standing && standing->text == text) return;
    // The reason (and the age in it) is told as it changes; the alarm stays
    // the one alarm, acknowledged or not as the navigator left it.
    settings->removeAlarm(AlarmKindGpsPositionInput, id);
    settings->addAlarm(AlarmEntry(AlarmKindGpsPositionInput, id, text));
    if (standing && standing->acknowledged) settings->acknowledgeAlarm(AlarmKindGpsPositionInput, id);
}

void ZelvoKernal::cmChooseGPSDatum() {
    if (gps == nullptr) return;
    DatumDialog dialog(false, activeMCW != nullptr ? static_cast<QWidget*>(activeMCW) : mainWindow());
    dialog.setDatum(gps->getDatum());
    if (dialog.doModal() != IDOK) return;
    gps->setDatum(dialog.getDatum());
}

void ZelvoKernal::cmChooseSystemDatum() {
    DatumDialog dialog(true, mainWindow());
    dialog.setDatum(SystemDatum::getDatum());
    if (dialog.doModal() != IDOK) return;
    setSystemDatum(dialog.getDatum());
}
