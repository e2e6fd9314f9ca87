/*
 * Shows the heading of one gyro in a single cell, with a status ball on its left. newHeading
 * writes the formatted bearing into the cell, while paintFace asks the gyro for its input status
 * at each paint. The menu reads and sets the gyro's heading type, so the panel keeps no copy of
 * that choice. The gyro may be null, and is dropped in onClose; the cell is missing until
 * onInitDialog has run.
 */
#include "Panels/GyroDialog.h"

#include "GuiUtility/APIUtility.h"
#include "Instrument/Gyro.h"
#include "Panels/DisplayCell.h"
#include "Panels/InstrumentPanelLayout.h"
#include "Panels/PanelMenus.h"
#include "Panels/PanelSizing.h"
#include "Panels/StatusBitmaps.h"
#include "Utility/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <QDialog>
#include <QMenu>

using namespace zelvo::platform;

const DialogResource& GyroDialog::dialogTemplate() {
    static const DialogResource resource = makePanelTemplate(IDD, "Gyro", 106, 59, {{IDC_HEADING, 11, 0, 95, 59}});
    return resource;
}

GyroDialog::GyroDialog(DisplayCellDialogHost* host, Gyro* observed, QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate(), parent), gyro(observed) {}

GyroDialog::~GyroDialog() {
    // Skipped when onClose has already detached the panel and cleared the pointer.
    if (gyro) gyro->detachObserver(this);
    destroyWindow();
}

std::string GyroDialog::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\Gyro View"; }

void GyroDialog::handleRightClick(unsigned flags, int x, int y) { OnRButtonDown(flags, x, y); }

void GyroDialog::getDefaultSize(int& width, int& height) const {
    const panels::CellMeasure measure(font);
    const QSize size = panels::sizeForEveryLanguage(
        [&] {
            // The sample is formatted by the same call as in newHeading, so the default size suits
            // the text really shown.
            const QSizeF heading = measure.cell(formatBearing(358.8, 1));
            return QSizeF(panels::StatusStripWidth + heading.width(), heading.height());
        },
        {132, 30});
    width = size.width();
    height = size.height();
}

bool GyroDialog::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    headingCell = new DisplayCell(this);
    addCell(IDC_HEADING, headingCell);
    restorePlacement(getRegistryKey());
    setCaption(panels::languageText("str_GYRODLG_TITLE"));
    // Must follow the creation of the cell, since a null entry is passed over and the cell would
    // stay unplaced until the next resize.
    panels::layoutStripRows(window(), {headingCell});
    return true;
}

void GyroDialog::onSize(SizeType, int, int) { panels::layoutStripRows(window(), {headingCell}); }

void GyroDialog::paintFace(QPainter& painter) {
    const int height = window()->height();
    const int status = gyro ? gyro->getInputStatus() : 0;
    // With one ball the row is the middle of the height: at 59 it starts at 29 - 8 = 21.
    panels::paintStatusStrip(painter, height, getBkColor(),
                             {{panels::statusBallBitmap(status), panels::ballRowCentred(height)}});
}

void GyroDialog::newHeading(const double& heading) {
    if (headingCell) headingCell->setValue(formatBearing(heading, 1));
    invalidate();
}

void GyroDialog::fillContextMenu(QMenu& menu) {
    // Type 0, used without a gyro, matches no item, so none is marked.
    const int type = gyro ? gyro->getHeadingType() : 0;
    QMenu* types = menu.addMenu(QString::fromStdString(panels::languageText("str_GYRODLG_HEADINGTYPE")));
    // The items stand in display order, not in order of type: HDG is type 3 and VHW type 2, as
    // onContextMenuCommand maps them.
    panels::addMenuItem(*types, "HDT", MenuHDT, true, type == 1);
    panels::addMenuItem(*types, "HDG", MenuHDG, true, type == 3);
    panels::addMenuItem(*types, "VHW", MenuVHW, true, type == 2);
}

bool GyroDialog::onContextMenuCommand(int id) {
    int type = 0;
    switch (id) {
    case MenuHDT: type = 1; break;
    case MenuVHW: type = 2; break;
    case MenuHDG: type = 3; break;
    default: return false;
    }
    if (gyro) gyro->setHeadingType(type);
    return true;
}

void GyroDialog::onClose() {
    if (gyro) gyro->detachObserver(this);
    // Prevents a second detach in the destructor.
    gyro = nullptr;
    DisplayCellDialog::onClose();
}

void GyroDialog::onDestroy() {
    DisplayCellDialog::onDestroy();
    APIUtility::saveWindowPlacement(window(), getRegistryKey());
    destroyCell(headingCell);
}
