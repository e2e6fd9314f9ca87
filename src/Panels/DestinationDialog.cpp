/*
 * Shows position, direction with distance, and time to go or ETA for one destination marker, in
 * three equal rows. The marker pushes new values in; each is stored as well as shown, so that a
 * change of datum, of time format or of the age of the fix can be displayed by replaying the
 * stored value. Without a marker, or without current figures, dashes stand in for what cannot be
 * given. Time format and following the ship are handled in the panel itself, while distance
 * commands go to the host.
 */
#include "Panels/DestinationDialog.h"

#include "GuiUtility/APIUtility.h"
#include "Panels/DisplayCell.h"
#include "Panels/DisplayCellDialogHost.h"
#include "Panels/PanelMenus.h"
#include "Panels/PanelSizing.h"
#include "Panels/PanelTexts.h"
#include "Registry/Registry.h"
#include "Utility/JulianDate.h"
#include "Utility/StringUtility.h"
#include "Vessel/DestinationMarker.h"

#include <algorithm>
#include <cmath>
#include <QDialog>
#include <QMenu>

using namespace zelvo::platform;

namespace {

// Builds the name by which a menu entry is both added and recognised: 2 and "SHOW_ETA" give
// "cmd_DESTINATION_2_SHOW_ETA".
std::string destinationCommand(int n, const char* what) {
    return "cmd_DESTINATION_" + std::to_string(n) + "_" + what;
}

} // namespace

const DialogResource& DestinationDialog::dialogTemplate() {
    static const DialogResource resource = makePanelTemplate(
        IDD, "Destination", 64, 95,
        {{IDC_POSITION, 0, 0, 64, 31}, {IDC_DIRECTION_DISTANCE, 0, 31, 64, 31}, {IDC_TIME, 0, 62, 64, 31}});
    return resource;
}

DestinationDialog::DestinationDialog(int panelNumber, DisplayCellDialogHost* host, DestinationMarker* observed,
                                     QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate(), parent), number(panelNumber) {
    // May be null; the panel then shows dashes, and its own number takes the place of the
    // marker's.
    marker = observed;
}

DestinationDialog::~DestinationDialog() {
    // After onClose the pointer is already null and this is skipped. Otherwise the marker would go
    // on notifying a destroyed panel.
    if (marker) marker->removeObserver(this);
    destroyWindow();
}

std::string DestinationDialog::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\Destination View"; }

void DestinationDialog::handleRightClick(unsigned flags, int x, int y) { OnRButtonDown(flags, x, y); }

void DestinationDialog::getDefaultSize(int& width, int& height) const {
    const panels::CellMeasure measure(font);
    const QSize size = panels::sizeForEveryLanguage(
        [&] {
            // Three rows of a third each.
            const QSizeF position = measure.cell(panels::widestDisplayDatumText());
            const QSizeF directionDistance = measure.cell(panels::widestDirectionDistanceText());
            // ETA and time to go are both measured, so changing the format does not call for
            // another size.
            const QSizeF eta = measure.cell(panels::destinationEtaText(JulianDate(), 888.8));
            const QSizeF toGo = measure.cell(formatHoursMinutes(888.8));
            return QSizeF(std::max({position.width(), directionDistance.width(), eta.width(), toGo.width()}),
                          3 * std::ceil(std::max({position.height(), directionDistance.height(), eta.height(),
                                                  toGo.height()})));
        },
        {132, 90});
    width = size.width();
    height = size.height();
}

int DestinationDialog::markerNumber() const {
    // The marker's own number takes precedence over the one given at construction. Anything
    // outside 1 to 4 becomes 0, which callers take to mean that there are no numbered commands.
    const int n = marker ? marker->getNumber() : number;
    return n >= 1 && n <= 4 ? n : 0;
}

bool DestinationDialog::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    const int shownNumber = marker ? marker->getNumber() : number;
    // Fixed here once and kept, because onClose clears the marker before onDestroy needs the key
    // again. The number at the end, as in "Destination View 2", gives each panel its own placement
    // and time format.
    placementKey = getRegistryKey() + " " + std::to_string(shownNumber);
    positionCell = new DisplayCell(this);
    addCell(IDC_POSITION, positionCell);
    directionDistanceCell = new DisplayCell(this);
    addCell(IDC_DIRECTION_DISTANCE, directionDistanceCell);
    timeCell = new DisplayCell(this);
    addCell(IDC_TIME, timeCell);
    readRegistryBool(placementKey, "show eta", showETA);
    restorePlacement(placementKey);
    setCaption(panels::substituteNumber(panels::languageText("str_DESTINATIONDLG_TITLE"), shownNumber));
    layoutCells();
    return true;
}

void DestinationDialog::layoutCells() {
    QDialog* panelWindow = window();
    if (!panelWindow) return;
    const int width = panelWindow->width();
    const int height = panelWindow->height();
    // The time row is placed from the bottom edge, so the pixels lost in the division fall above
    // it. At height 100 a third is 33: the rows start at 0, 33 and 67, with one pixel free before
    // the last.
    const int third = height / 3;
    if (positionCell) positionCell->setGeometry(0, 0, width, third);
    if (directionDistanceCell) directionDistanceCell->setGeometry(0, third, width, third);
    if (timeCell) timeCell->setGeometry(0, height - third, width, third);
}

void DestinationDialog::onSize(SizeType, int, int) { layoutCells(); }

void DestinationDialog::newDestination(const GeoPos& position) {
    // Stored even without a marker. On a datum change the argument is this very member, so the
    // assignment then changes nothing and only the text is made again.
    destination = position;
    if (positionCell) {
        if (marker) {
            positionCell->setValue(panels::displayDatumText(destination));
        } else {
            positionCell->setValue("--°--'--- N\n---°--'--- E");
        }
    }
    if (marker) updateDirectionDistance();
    invalidate();
}

void DestinationDialog::newBearingAndDistance(const double& newBearing, const double& newDistance) {
    bearing = newBearing;
    distance = newDistance;
    if (marker)
        updateDirectionDistance();
    else if (directionDistanceCell)
        directionDistanceCell->setValue(panels::languageText("str_CURSORDLG_DIR") + " ---°-\n" +
                                        panels::languageText("str_CURSORDLG_DIST") + " -.-");
    invalidate();
}

void DestinationDialog::updateDirectionDistance() {
    if (!directionDistanceCell) return;
    // From a fix gone stale they would be the figures of a place the ship left.
    if (marker && !marker->hasCurrentFigures())
        directionDistanceCell->setValue(panels::languageText("str_CURSORDLG_DIR") + " ---°-\n" +
                                        panels::languageText("str_CURSORDLG_DIST") + " -.-");
    else
        directionDistanceCell->setValue(panels::directionDistanceText(bearing, distance));
}

void DestinationDialog::refreshFigures() {
    if (marker) updateDirectionDistance();
    // Passes the stored time back in, so that whether the figures are current is judged afresh for
    // this cell as well.
    newTimeToGo(timeToGo);
}

void DestinationDialog::newTimeToGo(const double& hours) {
    timeToGo = hours;
    if (timeCell) {
        // Written as a negated comparison so that NaN, for which every comparison is false, ends
        // in dashes together with negative times. Zero hours is still shown as a time.
        if (!marker || !(hours >= 0.0) || !marker->hasCurrentFigures())
            timeCell->setValue("--:--");
        else if (showETA)
            timeCell->setValue(panels::destinationEtaText(JulianDate(), hours));
        else
            timeCell->setValue(formatHoursMinutes(hours));
    }
    invalidate();
}

void DestinationDialog::systemDatumChanged() { newDestination(destination); }

void DestinationDialog::setShowETA(bool show) {
    showETA = show;
    // Replays the last time to go, so the cell changes format at once instead of at the marker's
    // next notice. The choice is written to the registry only in onDestroy.
    newTimeToGo(timeToGo);
}

void DestinationDialog::fillContextMenu(QMenu& menu) {
    panels::addDistanceDecimalsMenu(menu, "dist decimaler");
    panels::addDistanceUnitMenu(menu);
    menu.addSeparator();
    // The entries below need a marker to act on and a number from 1 to 4 to form their names;
    // otherwise the menu ends with the distance choices.
    if (!marker) return;
    const int n = markerNumber();
    if (n == 0) return;
    panels::addCommandItem(menu, "str_DESTINATIONDLG_SHOWETA", destinationCommand(n, "SHOW_ETA"), showETA);
    panels::addCommandItem(menu, "str_DESTINATIONDLG_FOLLOW_OWNSHIP", destinationCommand(n, "FOLLOW_OWNSHIP"),
                           marker->getFollowVessel());
    panels::addCommandItem(menu, "str_DESTINATIONDLG_SHOWHOURS", destinationCommand(n, "SHOW_TIME_TO_ARRIVAL"),
                           !showETA);
}

bool DestinationDialog::onContextMenuCommand(int id) {
    const std::string name = panels::commandName(id);
    if (marker) {
        if (const int n = markerNumber(); n != 0) {
            // Only commands with this panel's own number match, so panel 2 does not react to those
            // of panel 3. Following is toggled, whereas the two time commands each set a fixed
            // state, so repeating one changes nothing.
            if (name == destinationCommand(n, "FOLLOW_OWNSHIP")) {
                marker->setFollowVessel(!marker->getFollowVessel());
                return true;
            }
            if (name == destinationCommand(n, "SHOW_ETA")) {
                setShowETA(true);
                return true;
            }
            if (name == destinationCommand(n, "SHOW_TIME_TO_ARRIVAL")) {
                setShowETA(false);
                return true;
            }
        }
    }
    // Reached also by marker commands that did not match above; they are not distance commands, so
    // they are returned as not handled.
    if (!panels::isDistanceCommand(name)) return false;
    return host && host->executeCommandById(id);
}

void DestinationDialog::onClose() {
    if (marker) marker->removeObserver(this);
    // The marker no longer knows this panel, so it could not clear the pointer.
    marker = nullptr;
    DisplayCellDialog::onClose();
}

void DestinationDialog::onDestroy() {
    DisplayCellDialog::onDestroy();
    // Uses the key stored at the start, as getRegistryKey alone lacks the panel number.
    APIUtility::saveWindowPlacement(window(), placementKey);
    writeRegistryBool(placementKey, "show eta", showETA);
    destroyCell(positionCell);
    destroyCell(directionDistanceCell);
    destroyCell(timeCell);
}
