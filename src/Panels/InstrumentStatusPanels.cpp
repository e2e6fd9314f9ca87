/*
 * Implements three instrument panels on a common base that creates the cells, lays them out in
 * rows, measures the default size and paints the status ball. Each panel supplies its captions,
 * its input status and the ball's row, and writes incoming readings into the cells by row index.
 * The shared rows vector is filled by createCells during onInitDialog and emptied in onDestroy;
 * outside that span the cell getters return null and readings are not displayed. Each panel
 * detaches from its instrument once, in onClose or else in its destructor.
 */
#include "Panels/InstrumentStatusPanels.h"

#include "GuiUtility/APIUtility.h"
#include "Instrument/AutoPilot.h"
#include "Instrument/PISensor.h"
#include "Instrument/RUVEK.h"
#include "Panels/DisplayCell.h"
#include "Panels/InstrumentPanelLayout.h"
#include "Panels/PanelMenus.h"
#include "Panels/PanelSizing.h"
#include "Panels/StatusBitmaps.h"
#include "Utility/StringUtility.h"

#include <QDialog>

using namespace zelvo::platform;

// --- shared -----------------------------------------------------------------------

InstrumentStatusPanel::InstrumentStatusPanel(DisplayCellDialogHost* host, const DialogResource& dialogTemplate,
                                             QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate, parent) {}

void InstrumentStatusPanel::handleRightClick(unsigned flags, int x, int y) { OnRButtonDown(flags, x, y); }

void InstrumentStatusPanel::fillContextMenu(QMenu&) {}

bool InstrumentStatusPanel::onContextMenuCommand(int) { return false; }

// The order of the list fixes both the place on the panel and the index by which getCell and
// getHeadingCell find a cell, so reordering it moves readings to other captions.
void InstrumentStatusPanel::createCells(const std::vector<std::pair<int, const char*>>& placeholdersAndCaptions) {
    for (const auto& [placeholder, captionKey] : placeholdersAndCaptions) {
        auto* cell = new DisplayCell(this);
        addCell(placeholder, cell);
        // A null key leaves the cell without a caption, as the autopilot's single row does.
        if (captionKey) cell->setCaption(panels::languageText(captionKey), true);
        rows.push_back(cell);
    }
}

void InstrumentStatusPanel::layoutCells() { panels::layoutStripRows(window(), rows); }

void InstrumentStatusPanel::stripRowsSize(const std::vector<std::pair<const char*, std::string>>& captionKeysAndValues,
                                          int floorWidth, int floorHeight, int& width, int& height) const {
    const panels::CellMeasure measure(font);
    const QSize size = panels::sizeForEveryLanguage(
        [&] {
            std::vector<std::pair<std::string, std::string>> rowTexts;
            // No caption is marked here by an empty string, not by null as in createCells: the key
            // is dereferenced, so it must not be null.
            for (const auto& [key, value] : captionKeysAndValues)
                rowTexts.emplace_back(*key ? panels::languageText(key) : std::string(), value);
            const QSizeF column =
                panels::captionedRowsSize(measure, rowTexts, static_cast<int>(captionKeysAndValues.size()));
            return QSizeF(panels::StatusStripWidth + column.width(), column.height());
        },
        {floorWidth, floorHeight});
    width = size.width();
    height = size.height();
}

void InstrumentStatusPanel::onSize(SizeType, int, int) { layoutCells(); }

void InstrumentStatusPanel::paintFace(QPainter& painter) {
    const int height = window()->height();
    // Both values come from the derived panel. For odd heights the rows differ by a pixel: at 59
    // the autopilot's ball starts at 21, those of the other two panels at 22.
    panels::paintStatusStrip(painter, height, getBkColor(),
                             {{panels::statusBallBitmap(inputStatus()), ballRow(height)}});
}

void InstrumentStatusPanel::onDestroy() {
    DisplayCellDialog::onDestroy();
    // The key is virtual, so each panel stores its placement under its own name.
    APIUtility::saveWindowPlacement(window(), getRegistryKey());
    for (DisplayCell*& cell : rows) destroyCell(cell);
    // With the vector empty, getHeadingCell and getCell return null, so a reading that comes late
    // finds no cell instead of a destroyed one.
    rows.clear();
}

// --- autopilot ------------------------------------------------------------------------

const DialogResource& AutoPilotDialog::dialogTemplate() {
    static const DialogResource resource =
        makePanelTemplate(IDD, "AutoPilot", 71, 81, {{IDC_HEADING, 11, 0, 60, 81}});
    return resource;
}

AutoPilotDialog::AutoPilotDialog(DisplayCellDialogHost* host, AutoPilot* observed, QWidget* parent)
    : InstrumentStatusPanel(host, dialogTemplate(), parent), autoPilot(observed) {}

AutoPilotDialog::~AutoPilotDialog() {
    if (autoPilot) autoPilot->detachObserver(this);
    // Each panel destroys its window in its own destructor, while its overrides are still in
    // force. By the time the base destructor runs, inputStatus and ballRow would be pure virtual
    // again.
    destroyWindow();
}

std::string AutoPilotDialog::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\AutoPilot View"; }

void AutoPilotDialog::getDefaultSize(int& width, int& height) const {
    // One row without a caption, measured with a three-digit bearing; 132 by 90 is the least size.
    stripRowsSize({{"", formatBearing(358.8, 1)}}, 132, 90, width, height);
}

bool AutoPilotDialog::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    createCells({{IDC_HEADING, nullptr}});
    restorePlacement(getRegistryKey());
    setCaption("AutoPilot");
    // Has to come after createCells, because the layout does nothing while there are no rows.
    layoutCells();
    return true;
}

void AutoPilotDialog::newHeading(const double& heading) {
    // The cell is null before onInitDialog and after onDestroy; the heading is then dropped and
    // not kept for later.
    if (DisplayCell* cell = getHeadingCell()) cell->setValue(formatBearing(heading, 1));
    invalidate();
}

int AutoPilotDialog::inputStatus() { return autoPilot ? autoPilot->getInputStatus() : 0; }

void AutoPilotDialog::onClose() {
    if (autoPilot) autoPilot->detachObserver(this);
    // Makes inputStatus return 0 from here on and keeps the destructor from detaching again.
    autoPilot = nullptr;
    DisplayCellDialog::onClose();
}

// --- trawl sensors ---------------------------------------------------------------------

const DialogResource& PISensorDlg::dialogTemplate() {
    static const DialogResource resource = makePanelTemplate(
        IDD, "PI Sensor", 106, 59, {{IDC_SPREAD_1, 11, 0, 95, 29}, {IDC_SPREAD_2, 11, 29, 95, 29}});
    return resource;
}

PISensorDlg::PISensorDlg(DisplayCellDialogHost* host, PISensor* observed, QWidget* parent)
    : InstrumentStatusPanel(host, dialogTemplate(), parent), sensor(observed) {}

PISensorDlg::~PISensorDlg() {
    if (sensor) sensor->detachObserver(this);
    destroyWindow();
}

std::string PISensorDlg::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\PI Sensor View"; }

void PISensorDlg::getDefaultSize(int& width, int& height) const {
    // Uses the format and unit of newMeasurement, so the measured width fits the readings. Both
    // rows take the same sample, as they show the same kind of value.
    const std::string spread = formatDouble(888.8, 1, 0, ' ') + " m";
    stripRowsSize({{"str_WEATHERSTATIONDLG_SPREAD", spread}, {"str_WEATHERSTATIONDLG_SPREAD", spread}}, 132, 30, width,
                  height);
}

bool PISensorDlg::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    // Both rows carry the same caption; only their order tells measurement 1 from measurement 2.
    createCells({{IDC_SPREAD_1, "str_WEATHERSTATIONDLG_SPREAD"}, {IDC_SPREAD_2, "str_WEATHERSTATIONDLG_SPREAD"}});
    restorePlacement(getRegistryKey());
    setCaption(panels::languageText("str_PISENSORDLG_TITLE"));
    layoutCells();
    return true;
}

void PISensorDlg::newMeasurement(int measurementNo, const double& value) {
    if (measurementNo == -1) return;
    // Stored before the check for a cell, so the value is kept in the map even when there is
    // nowhere to show it.
    measurements[measurementNo] = value;
    if (measurementNo != 1 && measurementNo != 2) return;
    // Measurement numbers start at 1 and rows at 0, so measurement 2 goes to row 1. The check
    // above also keeps a negative index away from getCell, which tests only the upper bound.
    DisplayCell* cell = getCell(measurementNo - 1);
    if (!cell) return;
    const auto found = measurements.find(measurementNo);
    cell->setValue((found == measurements.end() ? std::string(" - ") : formatDouble(found->second.getValue(), 1, 0, ' ')) +
                   " m");
    cell->update();
}

int PISensorDlg::inputStatus() { return sensor ? sensor->getInputStatus() : 0; }

void PISensorDlg::onClose() {
    if (sensor) sensor->detachObserver(this);
    sensor = nullptr;
    DisplayCellDialog::onClose();
}

// --- modem -------------------------------------------------------------------------------

const DialogResource& RUVEKDlg::dialogTemplate() {
    static const DialogResource resource =
        makePanelTemplate(IDD, "RUVEK", 106, 59,
                          {{IDC_MODULATION_UP, 11, 0, 95, 19},
                           {IDC_MODULATION_DOWN, 11, 19, 95, 19},
                           {IDC_SNR, 11, 38, 95, 19}});
    return resource;
}

RUVEKDlg::RUVEKDlg(DisplayCellDialogHost* host, RUVEK* observed, QWidget* parent)
    : InstrumentStatusPanel(host, dialogTemplate(), parent), modem(observed) {}

RUVEKDlg::~RUVEKDlg() {
    if (modem) modem->detachObserver(this);
    destroyWindow();
}

std::string RUVEKDlg::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\RUVEK View"; }

void RUVEKDlg::getDefaultSize(int& width, int& height) const {
    // Formatted with the same arguments as in setRuVekValues; a five-digit sample leaves room for
    // large figures.
    const std::string figure = formatDouble(88888.0, 0, 0, ' ');
    stripRowsSize({{"str_RUVEKDLG_MODUP", figure}, {"str_RUVEKDLG_MODDOWN", figure}, {"str_RUVEKDLG_SNR", figure}}, 132,
                  30, width, height);
}

bool RUVEKDlg::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    // This order must match the values array in setRuVekValues: up in row 0, down in row 1, signal
    // to noise in row 2.
    createCells({{IDC_MODULATION_UP, "str_RUVEKDLG_MODUP"},
                 {IDC_MODULATION_DOWN, "str_RUVEKDLG_MODDOWN"},
                 {IDC_SNR, "str_RUVEKDLG_SNR"}});
    restorePlacement(getRegistryKey());
    setCaption(panels::languageText("str_RUVEKDLG_TITLE"));
    layoutCells();
    return true;
}

void RUVEKDlg::setRuVekValues(const double& up, const double& down, const double& signalToNoise) {
    const double values[] = {up, down, signalToNoise};
    // Value and row are paired by index alone. A missing cell is skipped, so a call before
    // onInitDialog or after onDestroy changes nothing.
    for (int i = 0; i < 3; ++i)
        if (DisplayCell* cell = getCell(i)) {
            cell->setValue(formatDouble(values[i], 0, 0, ' '));
            cell->update();
        }
}

int RUVEKDlg::inputStatus() { return modem ? modem->getInputStatus() : 0; }

void RUVEKDlg::onClose() {
    if (modem) modem->detachObserver(this);
    // The null pointer tells the destructor that the panel is already detached.
    modem = nullptr;
    DisplayCellDialog::onClose();
}
