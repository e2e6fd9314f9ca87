/*
 * Shows the latest echo sounder depth in one cell, beside a status strip whose ball reflects the
 * sounder's input status. The panel observes the sounder: a new reading is only stored and a
 * repaint requested, and the text is formatted when the cell is about to draw. The unit items in
 * the menu run host commands rather than changing anything here. The sounder pointer is null once
 * the panel has detached, so its users test it first.
 */
#include "Panels/EchoSounderDialog.h"

#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "Instrument/EchoSounder.h"
#include "Panels/DisplayCell.h"
#include "Panels/DisplayCellDialogHost.h"
#include "Panels/InstrumentPanelLayout.h"
#include "Panels/PanelMenus.h"
#include "Panels/PanelSizing.h"
#include "Panels/StatusBitmaps.h"

#include <algorithm>
#include <cmath>
#include <QDialog>
#include <QMenu>

#include <array>

using namespace zelvo::platform;

namespace {
// The index is the depth unit's number as getDepthDisplayUnit returns it, and kDepthModeKeys runs
// parallel: unit 1 checks the feet item. Reorder both arrays together or not at all.
constexpr std::array<const char*, 3> kDepthModeCommands = {"cmd_DEPTHMODE_METERS", "cmd_DEPTHMODE_FEET",
                                                           "cmd_DEPTHMODE_FATHOMS"};
constexpr std::array<const char*, 3> kDepthModeKeys = {"str_CURSORDLG_DISTUNITS_METER", "str_CURSORDLG_DISTUNITS_FEET",
                                                       "str_CURSORDLG_DISTUNITS_FATHOM"};
} // namespace

const DialogResource& EchoSounderDialog::dialogTemplate() {
    static const DialogResource resource =
        makePanelTemplate(IDD, "Echo Sounder", 106, 59, {{IDC_DEPTH, 11, 0, 95, 59}});
    return resource;
}

EchoSounderDialog::EchoSounderDialog(DisplayCellDialogHost* host, EchoSounder* observed, QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate(), parent), echoSounder(observed) {}

EchoSounderDialog::~EchoSounderDialog() {
    if (echoSounder) echoSounder->detachObserver(this);
    // Called here, while the object is still an EchoSounderDialog, so that virtual calls made
    // during destruction still reach this class's onDestroy.
    destroyWindow();
}

std::string EchoSounderDialog::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\EchoSounder View"; }

void EchoSounderDialog::handleRightClick(unsigned flags, int x, int y) { OnRButtonDown(flags, x, y); }

void EchoSounderDialog::getDefaultSize(int& width, int& height) const {
    const panels::CellMeasure measure(font);
    const QSize size = panels::sizeForEveryLanguage(
        [&] {
            // Measures a sample reading of four digits and a decimal, through the same formatter
            // as the live text.
            const QSizeF depth = measure.cell(UserPlotSettings::formatDepthText(8888.8, true));
            return QSizeF(panels::StatusStripWidth + depth.width(), depth.height());
        },
        {132, 30});
    width = size.width();
    height = size.height();
}

bool EchoSounderDialog::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    depthCell = new DisplayCell(this);
    addCell(IDC_DEPTH, depthCell);
    // The cell must already exist here, since restoring the placement can size the window.
    restorePlacement(getRegistryKey());
    setCaption(panels::languageText("str_ECHOSOUNDERDLG_TITLE"));
    panels::layoutStripRows(window(), {depthCell});
    return true;
}

void EchoSounderDialog::onSize(SizeType, int, int) { panels::layoutStripRows(window(), {depthCell}); }

void EchoSounderDialog::paintFace(QPainter& painter) {
    const int height = window()->height();
    const int status = echoSounder ? echoSounder->getInputStatus() : 0;
    panels::paintStatusStrip(painter, height, getBkColor(),
                             {{panels::statusBallBitmap(status), panels::ballRowCentred(height)}});
}

void EchoSounderDialog::prepareCellValues() {
    if (depthCell) depthCell->setValue(UserPlotSettings::formatDepthText(depth, true));
}

void EchoSounderDialog::newDepth(const double& value) {
    // The raw value is kept, so a later change of unit reformats the same reading at the next
    // paint.
    depth = value;
    invalidate();
}

void EchoSounderDialog::fillContextMenu(QMenu& menu) {
    // A separator of its own: the menu shows two in a row.
    menu.setSeparatorsCollapsible(false);
    menu.addSeparator();
    const int unit = UserPlotSettings::getDepthDisplayUnit();
    for (std::size_t i = 0; i < kDepthModeCommands.size(); ++i)
        panels::addCommandItem(menu, kDepthModeKeys[i], kDepthModeCommands[i], unit == static_cast<int>(i));
}

bool EchoSounderDialog::onContextMenuCommand(int id) {
    const std::string name = panels::commandName(id);
    // Compares names, not numbers; a foreign id returns false and stays free for another handler.
    for (const char* command : kDepthModeCommands)
        if (name == command) return host && host->executeCommandById(id);
    return false;
}

void EchoSounderDialog::onClose() {
    if (echoSounder) echoSounder->detachObserver(this);
    // Cleared so that the destructor does not detach a second time.
    echoSounder = nullptr;
    DisplayCellDialog::onClose();
}

void EchoSounderDialog::onDestroy() {
    DisplayCellDialog::onDestroy();
    // Follows the base, which writes the look, and needs the window still there to read its
    // placement.
    APIUtility::saveWindowPlacement(window(), getRegistryKey());
    destroyCell(depthCell);
}
