// Manual GPS input and datums: a course and speed or a position given by hand,
// the datum the GPS sends in and the datum positions are shown in.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Instrument/GPS.h"
#include "MDIChildWnd/MCW.h"
#include "SetupDialogs/NavigationSetupDialogs.h"
#include "SetupDialogs/PositionDialogs.h"
#include "Vector2D/Datum.h"
#include "Vector2D/SystemDatum.h"
#include "Vessel/Vessel.h"
#include "ZelvoDialog/DatumDialog.h"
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
    // A position set by hand is taken as it is, not averaged with the fixes before it.
    if (vessel != nullptr) vessel->clearPositionFilter();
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
    dialog.setPosition(SystemDatum::fromWGS84(gps->getPosition()));
    if (dialog.doModal() != IDOK) return;
    if (vessel != nullptr) vessel->clearPositionFilter();
    gps->setPosition(toGpsDatum(*gps, SystemDatum::toWGS84(dialog.getPosition())));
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
