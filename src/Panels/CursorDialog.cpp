/*
 * Keeps the figures for the point under the chart pointer current in up to four stacked cells.
 * Pointer position and depth are pushed in by the kernel, fixes and speed by the observed vessel.
 * Bearing and distance are computed in one place and shared, so they have to be renewed before the
 * direction and time texts are built from them. Which optional rows appear is read from
 * KernalSettings at each use, and menu commands that change this go through the host first and are
 * then followed by a new layout.
 */
#include "Panels/CursorDialog.h"

#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "Panels/DisplayCell.h"
#include "Panels/DisplayCellDialogHost.h"
#include "Panels/PanelMenus.h"
#include "Panels/PanelSizing.h"
#include "Panels/PanelTexts.h"
#include "Utility/JulianDate.h"
#include "Utility/NumericHelpers.h"
#include "Utility/StringUtility.h"
#include "Utility/TimeStamp.h"
#include "Vessel/Vessel.h"

#include <algorithm>
#include <cmath>
#include <QDialog>
#include <QMenu>

using namespace zelvo::platform;

const DialogResource& CursorDialog::dialogTemplate() {
    // Built once, on the first call. The cell rectangles are only starting values, since
    // layoutCells replaces them with shares of the real window size.
    static const DialogResource resource =
        makePanelTemplate(IDD, "Cursor", 64, 129,
                          {{IDC_POSITION, 0, 0, 64, 40},
                           {IDC_DIRECTION_DISTANCE, 0, 40, 64, 40},
                           {IDC_TIME, 0, 80, 64, 24},
                           {IDC_DEPTH, 0, 104, 64, 24}});
    return resource;
}

CursorDialog::CursorDialog(DisplayCellDialogHost* host, QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate(), parent) {}

CursorDialog::~CursorDialog() {
    // The vessel is let go before the window, because its notices write into cells that onDestroy
    // destroys. While this destructor runs, virtual calls still reach this class, so an onDestroy
    // raised from destroyWindow is the one below; left to the base destructor it would not be.
    setVessel(nullptr);
    destroyWindow();
}

std::string CursorDialog::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\Cursor View"; }

void CursorDialog::handleRightClick(unsigned flags, int x, int y) { OnRButtonDown(flags, x, y); }

void CursorDialog::getDefaultSize(int& width, int& height) const {
    const KernalSettings* settings = KernalSettings::getInstance();
    const bool showTime = settings->getMapCursorShowETA() || settings->getMapCursorShowTime();
    const bool showDepth = settings->getMapCursorShowDepth();
    // Time and ETA share one row, so there are four to six rows. layoutCells divides the window by
    // the same formula, and the two must stay equal or the default size will not fit the cells.
    const int rows = 4 + (showTime ? 1 : 0) + (showDepth ? 1 : 0);
    const panels::CellMeasure measure(font);
    const QSize size = panels::sizeForEveryLanguage(
        [&] {
            // Position and direction take two rows each, time and depth one.
            const QSizeF position = measure.cell(panels::widestPositionText());
            const QSizeF directionDistance = measure.cell(panels::widestDirectionDistanceText());
            // A default QSizeF is -1 by -1, so a row that is switched off cannot win either of the
            // maxima below.
            QSizeF time, depth;
            if (showTime) {
                // Both forms of the time are measured, whichever is chosen, so that switching
                // between them needs no wider panel.
                const QSizeF eta = measure.cell(formatTimeStamp(TimeStamp()));
                const QSizeF toGo = measure.cell(formatHoursMinutesSeconds(888.8));
                time = QSizeF(std::max(eta.width(), toGo.width()), std::max(eta.height(), toGo.height()));
            }
            if (showDepth) depth = measure.cell(UserPlotSettings::formatDepthText(8888.8, true));
            // The tallest need of a single row sets the height of them all. For example, a
            // position text 41 high needs 20.5 per row and a time text 18, which gives 21, and six
            // rows make 126.
            const double row = std::ceil(std::max({position.height() / 2, directionDistance.height() / 2,
                                                   time.height(), depth.height()}));
            return QSizeF(std::max({position.width(), directionDistance.width(), time.width(), depth.width()}),
                          rows * row);
        },
        {132, 90});
    width = size.width();
    height = size.height();
}

bool CursorDialog::onInitDialog() {
    // The base class sets up first, then the cells are made, and only then is the placement
    // restored. layoutCells tests each cell for null, so a size notice that arrives before they
    // exist does no more than skip them.
    DisplayCellDialog::onInitDialog();
    positionCell = new DisplayCell(this);
    addCell(IDC_POSITION, positionCell);
    directionDistanceCell = new DisplayCell(this);
    addCell(IDC_DIRECTION_DISTANCE, directionDistanceCell);
    timeCell = new DisplayCell(this);
    addCell(IDC_TIME, timeCell);
    depthCell = new DisplayCell(this);
    addCell(IDC_DEPTH, depthCell);
    setCaption(panels::languageText("str_CURSORDLG_TITLE"));
    restorePlacement(getRegistryKey());
    // Run explicitly, so that the cells are placed even if restoring the placement caused no size
    // notice.
    layoutCells();
    return true;
}

void CursorDialog::layoutCells() {
    QDialog* panelWindow = window();
    if (!panelWindow) return;
    const KernalSettings* settings = KernalSettings::getInstance();
    const bool showTime = settings->getMapCursorShowETA() || settings->getMapCursorShowTime();
    const bool showDepth = settings->getMapCursorShowDepth();
    const int rows = 4 + (showTime ? 1 : 0) + (showDepth ? 1 : 0);
    const int width = panelWindow->width();
    // Integer division: at 180 pixels and six rows a row is 30, so direction starts at 60, time at
    // 120 and depth at 150. With both optional rows off a row is 45. At other heights the
    // remainder, less than one row count in pixels, stays empty at the bottom.
    const int row = panelWindow->height() / rows;
    int y = 0;
    if (positionCell) positionCell->setGeometry(0, y, width, 2 * row);
    y += 2 * row;
    if (directionDistanceCell) directionDistanceCell->setGeometry(0, y, width, 2 * row);
    y += 2 * row;
    if (timeCell) {
        timeCell->setVisible(showTime);
        if (showTime) {
            timeCell->setGeometry(0, y, width, row);
            // Advanced only when the time row is shown, so that depth moves up into its place
            // otherwise.
            y += row;
        }
    }
    if (depthCell) {
        depthCell->setVisible(showDepth);
        if (showDepth) depthCell->setGeometry(0, y, width, row);
    }
}

void CursorDialog::onSize(SizeType, int, int) { layoutCells(); }

void CursorDialog::recomputeBearingDistance() {
    // Asked again at each measurement, because a position that was current earlier may have gone
    // stale. Without one, bearing and distance keep their former values, so users of them must
    // test ownShipPosition first, as both update methods below do.
    ownShipPosition = vessel ? vessel->getOwnPosition().current() : std::nullopt;
    if (!ownShipPosition) return;
    // The setting only turns the direction round. With the cursor due north of the ship, the
    // course is 0 from the ship and 180 from the cursor, over the same distance.
    if (KernalSettings::getInstance()->getMapCursorOwnshipToCursor())
        ownShipPosition->rhumbCourseDistanceTo(cursorPosition, bearing, distance);
    else
        cursorPosition.rhumbCourseDistanceTo(*ownShipPosition, bearing, distance);
}

void CursorDialog::updateCursorPos(const GeoPos& position) {
    cursorPosition = position;
    cursorKnown = true;
    if (positionCell) positionCell->setValue(panels::positionText(cursorPosition));
    // Must follow the assignment of cursorPosition and precede the two updates, which only format
    // what is measured here.
    recomputeBearingDistance();
    updateDirectionDistance();
    updateTimeToCursor();
    invalidate();
}

void CursorDialog::setDepthAtCursor(double depth) {
    depthAtCursor = depth;
    // Written even while the depth row is hidden, so the cell already holds the latest depth when
    // the row is switched on.
    if (depthCell) depthCell->setValue(UserPlotSettings::formatDepthText(depth, true));
    invalidate();
}

// A fix repaints the panel at once, as it repaints the GPS panel: waiting for the
// kernel's half-second step would show the new own-ship position beside the
// direction, distance and time to the old one.
void CursorDialog::newPosition(const GeoPos&) {
    if (!cursorKnown) return;
    recomputeBearingDistance();
    updateDirectionDistance();
    updateTimeToCursor();
    invalidate();
}

void CursorDialog::newSpeedMadeGood(const double& newSpeed) {
    // Stored even before the pointer has been over the chart, so the first cursor position already
    // has a speed to reckon with. The place is not measured again here, because a new speed alters
    // only the time.
    speed = newSpeed;
    if (!cursorKnown) return;
    updateTimeToCursor();
    invalidate();
}

void CursorDialog::systemDatumChanged() {
    // The position itself does not change; passing it through again makes its text anew in the
    // datum now chosen.
    if (cursorKnown) updateCursorPos(cursorPosition);
}

void CursorDialog::updateDirectionDistance() {
    if (!directionDistanceCell) return;
    // From a fix gone stale or held back the figures would be those of a place
    // the ship is not at.
    if (!ownShipPosition) {
        directionDistanceCell->setValue(panels::languageText("str_CURSORDLG_DIR") + " -\n" +
                                        panels::languageText("str_CURSORDLG_DIST") + " -");
        return;
    }
    directionDistanceCell->setValue(panels::directionDistanceText(bearing, distance));
}

void CursorDialog::updateTimeToCursor() {
    if (!timeCell) return;
    // Guards the division below, and keeps a distance measured from an earlier fix from being
    // turned into a time.
    if (isNearlyZero(speed) || !ownShipPosition) {
        timeCell->setValue("-");
        return;
    }
    // A distance of 12 at speed 8 gives 1.5 hours. For the ETA this becomes 1.5 / 24 = 0.0625
    // days, as Julian days count whole days.
    const double hours = distance / speed;
    const KernalSettings* settings = KernalSettings::getInstance();
    // ETA wins if both settings are on, since there is only one cell for the two.
    if (settings->getMapCursorShowETA()) {
        const JulianDate now;
        timeCell->setValue(formatTimeStamp(TimeStamp(JulianDate(now.getJulianDay() + hours / 24.0))));
    } else if (settings->getMapCursorShowTime()) {
        timeCell->setValue(formatHoursMinutesSeconds(hours));
    }
}

void CursorDialog::fillContextMenu(QMenu& menu) {
    using panels::addCommandItem;
    const KernalSettings* settings = KernalSettings::getInstance();
    const bool ownShipToCursor = settings->getMapCursorOwnshipToCursor();
    // One setting drives both entries, so exactly one of the pair is ticked.
    addCommandItem(menu, "str_CURSORDLG_OS2CSR", "cmd_CURSOR_OS2CSR", ownShipToCursor);
    addCommandItem(menu, "str_CURSORDLG_CSR2OS", "cmd_CURSOR_CSR2OS", !ownShipToCursor);
    menu.addSeparator();
    panels::addDistanceDecimalsMenu(menu, panels::languageText("str_CURSORDLG_DISTDECIMALS"));
    panels::addDistanceUnitMenu(menu);
    menu.addSeparator();
    addCommandItem(menu, "str_CURSORDLG_TIME_TO_CURSOR", "cmd_CURSOR_TIME_TO_CURSOR", settings->getMapCursorShowTime());
    addCommandItem(menu, "str_CURSORDLG_ETA_TO_CURSOR", "cmd_CURSOR_ETA_TO_CURSOR", settings->getMapCursorShowETA());
    menu.addSeparator();
    // The command name serves as its own language key.
    addCommandItem(menu, "cmd_CURSOR_DEPTH_AT_CURSOR", "cmd_CURSOR_DEPTH_AT_CURSOR", settings->getMapCursorShowDepth());
    QMenu* depthUnits = menu.addMenu(QString::fromStdString(panels::languageText("str_CURSORDLG_DEPTHUNITS_MENU")));
    const int depthUnit = UserPlotSettings::getDepthDisplayUnit();
    addCommandItem(*depthUnits, "str_CURSORDLG_DISTUNITS_METER", "cmd_DEPTHMODE_METERS", depthUnit == 0);
    addCommandItem(*depthUnits, "str_CURSORDLG_DISTUNITS_FEET", "cmd_DEPTHMODE_FEET", depthUnit == 1);
    addCommandItem(*depthUnits, "str_CURSORDLG_DISTUNITS_FATHOM", "cmd_DEPTHMODE_FATHOMS", depthUnit == 2);
}

bool CursorDialog::onContextMenuCommand(int id) {
    const std::string name = panels::commandName(id);
    // These three can change the number of rows. The host must act first, because layoutCells
    // reads the settings anew. The window keeps its height: going from six rows to five at 180
    // pixels makes each row 36 instead of 30.
    if (name == "cmd_CURSOR_TIME_TO_CURSOR" || name == "cmd_CURSOR_ETA_TO_CURSOR" ||
        name == "cmd_CURSOR_DEPTH_AT_CURSOR") {
        const bool result = host && host->executeCommandById(id);
        layoutCells();
        return result;
    }
    static constexpr const char* others[] = {"cmd_CURSOR_OS2CSR", "cmd_CURSOR_CSR2OS", "cmd_DEPTHMODE_METERS",
                                             "cmd_DEPTHMODE_FEET", "cmd_DEPTHMODE_FATHOMS"};
    // Only names listed here or known as distance commands are passed on; for others the false
    // result says that the panel did not take the command.
    bool known = panels::isDistanceCommand(name);
    for (const char* other : others) known = known || name == other;
    if (!known) return false;
    return host && host->executeCommandById(id);
}

void CursorDialog::onClose() {
    // Stops the vessel's notices as soon as the panel closes, without waiting for the destructor.
    setVessel(nullptr);
    DisplayCellDialog::onClose();
}

void CursorDialog::onDestroy() {
    DisplayCellDialog::onDestroy();
    // Saved under the key that onInitDialog restores from, so the two must keep using the same
    // one.
    APIUtility::saveWindowPlacement(window(), getRegistryKey());
    destroyCell(positionCell);
    destroyCell(directionDistanceCell);
    destroyCell(timeCell);
    destroyCell(depthCell);
}
