/*
 * Shows an elapsed time as text in a single cell that fills the panel. setElapsedSeconds just
 * stores the number; it reaches the cell when prepareCellValues formats it. The cell is made in
 * onInitDialog and given up in onDestroy, so onSize and prepareCellValues test it first.
 */
#include "Panels/PanelSizing.h"
#include "Panels/TrackTimerDialog.h"

#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "Panels/DisplayCell.h"
#include "Panels/DisplayCellDialogHost.h"
#include "Panels/PanelMenus.h"
#include "Panels/PanelTexts.h"

#include <algorithm>
#include <cmath>
#include <QDialog>
#include <QMenu>

using namespace zelvo::platform;

const DialogResource& TrackTimerDialog::dialogTemplate() {
    static const DialogResource resource = makePanelTemplate(IDD, "Track Timer", 106, 30, {{IDC_TIME, 0, 0, 106, 30}});
    return resource;
}

TrackTimerDialog::TrackTimerDialog(DisplayCellDialogHost* host, QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate(), parent) {}

// Called here and not left to the base class: once the base destructor runs, a virtual call no
// longer reaches this class's onDestroy.
TrackTimerDialog::~TrackTimerDialog() { destroyWindow(); }

std::string TrackTimerDialog::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\TrackTimer View"; }

void TrackTimerDialog::handleRightClick(unsigned flags, int x, int y) { OnRButtonDown(flags, x, y); }

void TrackTimerDialog::getDefaultSize(int& width, int& height) const {
    const panels::CellMeasure measure(font);
    // The sample is 888 days, or 76,723,200 seconds, so that a three-digit day count fits.
    const QSize size = panels::sizeForEveryLanguage([&] { return measure.cell(panels::trackTimerText(888 * 86400.0)); },
                                                    {132, 30});
    width = size.width();
    height = size.height();
}

bool TrackTimerDialog::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    cell = new DisplayCell(this);
    addCell(IDC_TIME, cell);
    restorePlacement(getRegistryKey());
    setCaption(panels::languageText("str_TRACKTIMERDLG_TITLE"));
    // Comes after restorePlacement, so the cell takes the window's size as restored.
    cell->setGeometry(window()->rect());
    return true;
}

void TrackTimerDialog::onSize(SizeType, int width, int height) {
    if (cell) cell->setGeometry(0, 0, width, height);
}

void TrackTimerDialog::prepareCellValues() {
    if (cell) cell->setValue(panels::trackTimerText(elapsedSeconds));
}

void TrackTimerDialog::fillContextMenu(QMenu& menu) {
    panels::addCommandItem(menu, "str_RESET_TRACK_TIMER_ELAPSED_TIME_ON_STOP",
                           "cmd_RESET_TRACK_TIMER_ELAPSED_TIME_ON_STOP",
                           KernalSettings::getInstance()->getTrackTimerResetElapsedTimeOnStop());
    menu.addSeparator();
}

bool TrackTimerDialog::onContextMenuCommand(int id) {
    // Other commands are answered with false and not run here; a missing host gives false as well.
    if (panels::commandName(id) != "cmd_RESET_TRACK_TIMER_ELAPSED_TIME_ON_STOP") return false;
    return host && host->executeCommandById(id);
}

void TrackTimerDialog::onDestroy() {
    DisplayCellDialog::onDestroy();
    // Saved under the key that onInitDialog restores from.
    APIUtility::saveWindowPlacement(window(), getRegistryKey());
    destroyCell(cell);
}
