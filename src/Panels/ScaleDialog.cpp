/*
 * Shows the chart's scale in a single cell, either as a ratio such as 1 : 25000 or as the real
 * length that the panel's width covers on the chart, with a red bracket marking that width. One
 * kernel setting chooses the form, and both the text and the painting read it afresh, so they
 * agree without a copy of the mode being held here. The menu switches the form by sending commands
 * to the host.
 */
#include "Panels/PanelSizing.h"
#include "Panels/ScaleDialog.h"

#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "Panels/DisplayCellDialogHost.h"
#include "Panels/PanelMenus.h"
#include "Vector2D/Units.h"

#include <algorithm>
#include <cmath>
#include <QDialog>
#include <QMenu>
#include <QPainter>

#include <cstdio>

using namespace zelvo::platform;

ScaleGraphDisplayCell::ScaleGraphDisplayCell(DisplayCellDialog* owner) : DisplayCell(owner) {}

ScaleGraphDisplayCell::~ScaleGraphDisplayCell() = default;

// The bracket is drawn over the base cell's painting, and only in length form.
void ScaleGraphDisplayCell::paint(QPainter& painter) {
    DisplayCell::paint(painter);
    if (KernalSettings::getInstance()->getScaleDialogShowScale()) return;
    const int w = width();
    const int h = height();
    painter.save();
    painter.setPen(QPen(QColor(255, 32, 32), 3));
    painter.setBrush(Qt::NoBrush);
    // An open-topped U, inset by 3 pixels: a cell of 106 by 30 gives (3,15), (3,27), (103,27),
    // (103,15).
    const QPoint bracket[] = {QPoint(3, h / 2), QPoint(3, h - 3), QPoint(w - 3, h - 3), QPoint(w - 3, h / 2)};
    painter.drawPolyline(bracket, 4);
    painter.restore();
}

const DialogResource& ScaleDialog::dialogTemplate() {
    static const DialogResource resource = makePanelTemplate(IDD, "Scale", 106, 30, {{IDC_SCALE, 0, 0, 106, 30}});
    return resource;
}

ScaleDialog::ScaleDialog(DisplayCellDialogHost* host, QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate(), parent) {}

ScaleDialog::~ScaleDialog() { destroyWindow(); }

std::string ScaleDialog::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\Scale View"; }

void ScaleDialog::handleRightClick(unsigned flags, int x, int y) { OnRButtonDown(flags, x, y); }

void ScaleDialog::getDefaultSize(int& width, int& height) const {
    const panels::CellMeasure measure(font);
    const QSize size = panels::sizeForEveryLanguage(
        [&] {
            // Both forms are measured and the larger width and height taken, so switching the form
            // needs no resizing.
            const QSizeF scale = measure.cell("1 : 88888888");
            const QSizeF length = measure.cell(panels::widestDistanceText());
            return QSizeF(std::max(scale.width(), length.width()), std::max(scale.height(), length.height()));
        },
        {132, 30});
    width = size.width();
    height = size.height();
}

bool ScaleDialog::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    cell = new ScaleGraphDisplayCell(this);
    addCell(IDC_SCALE, cell);
    restorePlacement(getRegistryKey());
    setCaption(panels::languageText("str_SCALEDLG_TITLE"));
    // The cell is fitted to the restored window directly, as onSize skips it while it does not yet
    // exist.
    cell->setGeometry(window()->rect());
    return true;
}

void ScaleDialog::onSize(SizeType, int width, int height) {
    if (cell) cell->setGeometry(0, 0, width, height);
}

void ScaleDialog::setMapScale(double scale) {
    mapScale = scale;
    invalidate();
}

void ScaleDialog::prepareCellValues() {
    if (!cell) return;
    const KernalSettings* settings = KernalSettings::getInstance();
    if (settings->getScaleDialogShowScale()) {
        char text[64];
        // Rounded to a whole number, so 24999.6 shows as 1 : 25000.
        std::snprintf(text, sizeof text, "1 : %.0f", mapScale);
        cell->setValue(text);
        return;
    }
    double metresPerPixel = 0.0;
    // Without a host, a chart resolution or a window there is no length to show, and the cell's
    // value is left as it was.
    if (!host || !host->getChartMetresPerPixel(metresPerPixel) || !window()) return;
    // Window pixels times metres per pixel: 132 pixels at 10 metres each make 1320 metres. The
    // length therefore depends on the panel's width as well as on the chart.
    const double length = window()->width() * metresPerPixel;
    const int unit = settings->getMapCursorDistanceUnit();
    cell->setValue(formatDistance(length, 0, unit, settings->getMapCursorDistanceDecimals()) + " " +
                   distanceUnitText(unit));
}

void ScaleDialog::fillContextMenu(QMenu& menu) {
    // The two items get opposite states from the one setting, so they act as a pair of
    // alternatives.
    const bool showScale = KernalSettings::getInstance()->getScaleDialogShowScale();
    panels::addCommandItem(menu, "str_SCALEDLG_SHOW_SCALE", "cmd_SCALE_SHOW_SCALE", showScale);
    panels::addCommandItem(menu, "str_SCALEDLG_SHOW_RULER", "cmd_SCALE_SHOW_LENGTH", !showScale);
    menu.addSeparator();
    panels::addDistanceDecimalsMenu(menu, panels::languageText("str_CURSORDLG_DISTDECIMALS"));
    panels::addDistanceUnitMenu(menu);
    menu.addSeparator();
}

bool ScaleDialog::onContextMenuCommand(int id) {
    // An id outside the two form commands and the shared distance commands is refused before
    // anything is redrawn or sent to the host.
    const std::string name = panels::commandName(id);
    if (name != "cmd_SCALE_SHOW_SCALE" && name != "cmd_SCALE_SHOW_LENGTH" && !panels::isDistanceCommand(name))
        return false;
    invalidate();
    return host && host->executeCommandById(id);
}

void ScaleDialog::onDestroy() {
    DisplayCellDialog::onDestroy();
    // Uses the same key that onInitDialog restores from, and reads the placement before the cell
    // is destroyed.
    APIUtility::saveWindowPlacement(window(), getRegistryKey());
    destroyCell(cell);
}
