/*
 * Shows one GPS's position, and its course and speed, in two text cells, with three status images
 * in a strip on their left. Readings arrive through the observer callbacks, become text and go
 * straight into the cells, while the strip asks the GPS for its state at each paint. The vessel's
 * verdict comes separately through showOwnPosition; it can replace the position text and overrule
 * the receiver's ball. Cells are created in onInitDialog and destroyed in onDestroy, and the GPS
 * may be null or be dropped by onClose, so the code tests each pointer before using it.
 */
#include "Panels/GPSDialog.h"

#include "GuiUtility/APIUtility.h"
#include "Instrument/GPS.h"
#include "Instrument/InputStatus.h"
#include "Panels/DisplayCell.h"
#include "Panels/PanelMenus.h"
#include "Panels/PanelSizing.h"
#include "Panels/PanelTexts.h"
#include "Panels/StatusBitmaps.h"
#include "Utility/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <QDialog>
#include <QMenu>

#include <cstdio>

using namespace zelvo::platform;

const DialogResource& GPSDialog::dialogTemplate() {
    static const DialogResource resource =
        makePanelTemplate(IDD, "GPS", 71, 81, {{IDC_POSITION, 11, 0, 60, 40}, {IDC_COURSE_SPEED, 11, 40, 60, 40}});
    return resource;
}

// Keeps the pointer without registering the panel as an observer, so that is left to the creator;
// detaching is done here, in onClose or in the destructor.
GPSDialog::GPSDialog(DisplayCellDialogHost* host, GPS* observed, QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate(), parent), gps(observed) {}

// The pointer is still set only if onClose did not run, so the panel is never detached twice.
// Destroying the window here, not in the base class, lets virtual calls made on the way still
// reach this class's overrides.
GPSDialog::~GPSDialog() {
    if (gps) gps->detachObserver(this);
    destroyWindow();
}

// Both restorePlacement and saveWindowPlacement use this key, so changing it loses the placement
// users have stored.
std::string GPSDialog::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\GPS View"; }

void GPSDialog::handleRightClick(unsigned flags, int x, int y) { OnRButtonDownPassingToHost(flags, x, y); }

void GPSDialog::getDefaultSize(int& width, int& height) const {
    const panels::CellMeasure measure(font);
    const QSize size = panels::sizeForEveryLanguage(
        [&] {
            // Captions are looked up inside the lambda instead of being captured beforehand, so
            // every run measures the texts afresh.
            const QSizeF position = measure.cell(panels::widestPositionText());
            const QSizeF courseSpeed = measure.cell(panels::languageText("str_GPSDLG_COURSE") + ": " +
                                                    formatBearing(358.8, 1) + "\n" +
                                                    panels::languageText("str_GPSDLG_SPEED") + ": 88.8 kn");
            // layoutCells gives both cells half the height, so the taller text counts twice.
            // Rounding up before doubling keeps the halves whole: heights of 30.2 and 28 give 31
            // each and 62 in all.
            return QSizeF(panels::StatusStripWidth + std::max(position.width(), courseSpeed.width()),
                          2 * std::ceil(std::max(position.height(), courseSpeed.height())));
        },
        {132, 90});
    width = size.width();
    height = size.height();
}

bool GPSDialog::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    positionCell = new DisplayCell(this);
    addCell(IDC_POSITION, positionCell);
    courseSpeedCell = new DisplayCell(this);
    addCell(IDC_COURSE_SPEED, courseSpeedCell);
    restorePlacement(getRegistryKey());
    // The caption is chosen once, at creation; only GPS numbers 0 and 1 have a title of their own.
    if (!gps)
        setCaption(dialogResource().caption);
    else if (gps->getGpsNo() == 0)
        setCaption(panels::languageText("str_GPSDLG_PRIMARY"));
    else if (gps->getGpsNo() == 1)
        setCaption(panels::languageText("str_GPSDLG_SECONDARY"));
    else
        setCaption("??? GPS");
    layoutCells();
    return true;
}

void GPSDialog::layoutCells() {
    QDialog* panelWindow = window();
    if (!panelWindow) return;
    const int width = panelWindow->width();
    const int height = panelWindow->height();
    // Integer halving leaves the last pixel row of an odd height uncovered: a height of 81 gives
    // two cells of 40.
    if (positionCell) positionCell->setGeometry(panels::StatusStripWidth, 0, width - panels::StatusStripWidth, height / 2);
    if (courseSpeedCell)
        courseSpeedCell->setGeometry(panels::StatusStripWidth, height / 2, width - panels::StatusStripWidth, height / 2);
}

void GPSDialog::onSize(SizeType, int, int) { layoutCells(); }

void GPSDialog::paintFace(QPainter& painter) {
    const int height = window()->height();
    const int third = height / 3;
    // Each image is 16 pixels high and sits in the middle of its third, hence a sixth of the
    // height less 8. At height 90 the images start at 7, 37 and 67.
    const int top = height / 6 - 8;
    const int positionStatus = positionBallStatus();
    const int courseSpeedStatus = gps ? gps->getCourseSpeedStatus() : 0;
    const int type = gps ? gps->getPosType() : 0;
    // Types 1 to 3 are the GLL, GGA and RMC sentences. Type 4, and the 0 used without a GPS, show
    // the dead-reckoning image.
    const int source = type >= 1 && type <= 3 ? panels::SatelliteBitmap : panels::DeadReckoningBitmap;
    panels::paintStatusStrip(painter, height, getBkColor(),
                             {{panels::statusBallBitmap(positionStatus), top},
                              {source, top + third},
                              {panels::statusBallBitmap(courseSpeedStatus), top + 2 * third}});
}

int GPSDialog::positionBallStatus() {
    const int receiver = gps ? gps->getPositionStatus() : InputStatusNone;
    if (!ownQuality) return receiver;
    // Only a fix the vessel accepted shows the receiver's own status, so a fresh but refused fix
    // cannot appear as current. The return after the switch covers a value outside the listed
    // cases.
    switch (*ownQuality) {
    case PositionQuality::Fix: return receiver;
    case PositionQuality::DeadReckoning: return InputStatusOld;
    case PositionQuality::NotCurrent: return InputStatusNone;
    }
    return receiver;
}

void GPSDialog::showOwnPosition(const OwnPosition& own) {
    const NotCurrentReason reason = own.reason();
    // An empty ownQuality equals no quality, so the first call always gets through. After that,
    // only a change of quality or reason rebuilds the text, which spares a repaint on each
    // unchanged step.
    if (ownQuality == own.getQuality() && ownReason == reason) return;
    ownQuality = own.getQuality();
    ownReason = reason;
    showPosition();
}

void GPSDialog::newPosition(const GeoPos& newPos) {
    // Stored even while a held-back or replayed notice covers the figures, so the latest position
    // appears as soon as the reason clears.
    position = newPos;
    showPosition();
}

void GPSDialog::showPosition() {
    // A fix the vessel did not take says so in place of its figures: a caption
    // beside them would squeeze both into a panel sized for the figures alone,
    // and the refused place must not read as where the ship is.
    std::string text = panels::positionText(position);
    if (ownReason == NotCurrentReason::HeldBack) text = panels::languageText("str_GPSDLG_HELD_BACK");
    if (ownReason == NotCurrentReason::Replayed) text = panels::languageText("str_GPSDLG_REPLAYED");
    if (positionCell) positionCell->setValue(text);
    invalidate();
}

void GPSDialog::newSpeedAndCourse(const double& speed, const double& course) {
    showSpeedAndCourse(speed, formatBearing(course, 1));
}

void GPSDialog::newSpeed(const double& speed, const bool& courseKnown) {
    // This callback carries no course, so the one the GPS holds is read back. Without a known
    // course or a GPS the speed is still shown, beside the not-available text.
    if (courseKnown && gps)
        newSpeedAndCourse(speed, gps->getCourse());
    else
        showSpeedAndCourse(speed, NotAvailableText);
}

void GPSDialog::showSpeedAndCourse(double speed, const std::string& courseText) {
    char speedText[64];
    std::snprintf(speedText, sizeof speedText, "%.1f kn", speed);
    if (courseSpeedCell)
        courseSpeedCell->setValue(panels::languageText("str_GPSDLG_COURSE") + ": " + courseText + "\n" +
                                  panels::languageText("str_GPSDLG_SPEED") + ": " + speedText);
    invalidate();
}

// Formats the stored position again, because its text depends on the datum while the position
// itself has not changed.
void GPSDialog::systemDatumChanged() { newPosition(position); }

void GPSDialog::fillContextMenu(QMenu& menu) {
    using panels::addMenuItem;
    using panels::languageText;
    const int type = gps ? gps->getPosType() : 0;
    QMenu* types = menu.addMenu(QString::fromStdString(languageText("str_GPSDLG_POSTYPE")));
    addMenuItem(*types, "GLL", MenuGLL, true, type == 1);
    addMenuItem(*types, "GGA", MenuGGA, true, type == 2);
    addMenuItem(*types, "RMC", MenuRMC, true, type == 3);
    addMenuItem(*types, languageText("str_GPSDLG_DEADRECOGN"), MenuDeadReckoning, true, type == 4);
    menu.addSeparator();
    // Without a GPS nothing can be entered by hand, and the datum command is the
    // primary one's.
    const bool manual = type == 4;
    addMenuItem(menu, languageText("str_GPSDLG_MANUELPOS"), panels::commandId("cmd_GPS_MANUELPOSITION"), false, false,
                manual);
    addMenuItem(menu, languageText("str_GPSDLG_MANUELCOURSESPEED"), panels::commandId("cmd_GPS_MANUELCOURSESPEED"),
                false, false, manual);
    const bool secondary = gps && gps->getGpsNo() != 0;
    addMenuItem(menu, languageText("str_GPSDLG_MANUELINPUTDATUM"),
                panels::commandId(secondary ? "cmd_CHOOSE_SECONDARY_GPS_DATUM" : "cmd_CHOOSE_PRIMARY_GPS_DATUM"));
}

bool GPSDialog::onContextMenuCommand(int id) {
    int type = 0;
    // The menu ids do not run in the order of the types: RMC is 104 but type 3, dead reckoning 103
    // but type 4. They must be mapped one by one, not by subtracting 100.
    switch (id) {
    case MenuGLL: type = 1; break;
    case MenuGGA: type = 2; break;
    case MenuRMC: type = 3; break;
    case MenuDeadReckoning: type = 4; break;
    default: return false;
    }
    if (gps) gps->setPosType(type);
    invalidate();
    return true;
}

void GPSDialog::onClose() {
    if (gps) gps->detachObserver(this);
    // Cleared so that the destructor does not detach again and later paints or menus take their
    // branches for no GPS.
    gps = nullptr;
    DisplayCellDialog::onClose();
}

void GPSDialog::onDestroy() {
    DisplayCellDialog::onDestroy();
    APIUtility::saveWindowPlacement(window(), getRegistryKey());
    destroyCell(positionCell);
    destroyCell(courseSpeedCell);
}
