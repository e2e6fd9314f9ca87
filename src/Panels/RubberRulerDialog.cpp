/*
 * Shows a rubber ruler's two end points and the bearing and distance between them in three stacked
 * text cells. The ruler pushes new figures in; they are only stored and the panel is invalidated,
 * and the texts are formed from them when the cell values are prepared. Menu choices change
 * nothing here but go to the host as commands. The link to the ruler is a plain pointer that may
 * be null, so it is tested before use and given up on close or, failing that, in the destructor.
 */
#include "Panels/PanelSizing.h"
#include "Panels/RubberRulerDialog.h"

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

namespace {

// The row is the ruler and the column the action: swap, line setup, great circle. fillContextMenu
// picks the columns by position, so both rows must keep this order.
const char* const kRulerCommands[2][3] = {
    {"cmd_RUBBERRULER1_SWAPPOINTS", "cmd_RUBBERRULER1_PENSETTINGS", "cmd_SELECT_RUBBERRULER1_GCMODE"},
    {"cmd_RUBBERRULER2_SWAPPOINTS", "cmd_RUBBERRULER2_PENSETTINGS", "cmd_SELECT_RUBBERRULER2_GCMODE"}};

} // namespace

const DialogResource& RubberRulerDialog::dialogTemplate() {
    static const DialogResource resource = makePanelTemplate(
        IDD, "Ruler", 66, 124, {{IDC_START, 0, 0, 66, 41}, {IDC_END, 0, 41, 66, 41}, {IDC_BEARING_DISTANCE, 0, 82, 66, 41}});
    return resource;
}

RubberRulerDialog::RubberRulerDialog(DisplayCellDialogHost* host, ObservedRubberRuler* observed, QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate(), parent), RubberRulerObserver(observed) {
    // The key is kept as text, so onDestroy can still save the placement after onClose has cleared
    // the ruler. Without a ruler it stays empty, which turns off both restoring and saving.
    if (ruler)
        registryKey = ruler->getIndex() == 1 ? "SOFTWARE\\Zelvo\\Zelvo-C III\\RubberRuler 2 View"
                                             : "SOFTWARE\\Zelvo\\Zelvo-C III\\RubberRuler 1 View";
}

RubberRulerDialog::~RubberRulerDialog() {
    // A ruler that outlives the panel must not go on reporting to a destroyed observer. After
    // onClose the pointer is null, so nothing is detached twice.
    if (ruler) ruler->detachObserver(this);
    // Done while the object is still a RubberRulerDialog: virtual handlers called from a base
    // destructor would no longer reach the overrides here.
    destroyWindow();
}

bool RubberRulerDialog::isSecondRuler() const { return ruler && ruler->getIndex() == 1; }

void RubberRulerDialog::handleRightClick(unsigned flags, int x, int y) { OnRButtonDown(flags, x, y); }

void RubberRulerDialog::getDefaultSize(int& width, int& height) const {
    const panels::CellMeasure measure(font);
    const QSize size = panels::sizeForEveryLanguage(
        [&] {
            // Three rows of a third each.
            const QSizeF position = measure.cell(panels::widestDisplayDatumText());
            // Rounding up before multiplying gives each row whole pixels: a text height of 20.3
            // makes 3 * 21 = 63, not 61.
            const QSizeF bearingDistance = measure.cell(panels::widestDirectionDistanceText());
            return QSizeF(std::max(position.width(), bearingDistance.width()),
                          3 * std::ceil(std::max(position.height(), bearingDistance.height())));
        },
        {132, 124});
    width = size.width();
    height = size.height();
}

bool RubberRulerDialog::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    startCell = new DisplayCell(this);
    addCell(IDC_START, startCell);
    endCell = new DisplayCell(this);
    addCell(IDC_END, endCell);
    bearingDistanceCell = new DisplayCell(this);
    addCell(IDC_BEARING_DISTANCE, bearingDistanceCell);
    // The saved size has to be in place before layoutCells reads the window's size.
    if (!registryKey.empty()) restorePlacement(registryKey);
    layoutCells();
    if (ruler)
        setCaption(panels::languageText(isSecondRuler() ? "str_RUBBERRULER2DLG_TITLE" : "str_RUBBERRULER1DLG_TITLE"));
    return true;
}

void RubberRulerDialog::layoutCells() {
    QDialog* panelWindow = window();
    if (!panelWindow) return;
    const int width = panelWindow->width();
    const int height = panelWindow->height();
    // Integer division can leave one or two pixels over. The last row is placed from the bottom
    // edge, so they fall between the second and third rows: height 125 gives rows of 41 at 0, 41
    // and 84.
    const int h = height / 3;
    if (startCell) startCell->setGeometry(0, 0, width, h);
    if (endCell) endCell->setGeometry(0, h, width, h);
    if (bearingDistanceCell) bearingDistanceCell->setGeometry(0, height - h, width, h);
}

void RubberRulerDialog::onSize(SizeType, int, int) { layoutCells(); }

void RubberRulerDialog::newStartPoint(const GeoPos& position) {
    startPoint = position;
    invalidate();
}

void RubberRulerDialog::newEndPoint(const GeoPos& position) {
    endPoint = position;
    invalidate();
}

void RubberRulerDialog::newDistanceAndBearing(double newBearing, double newDistance) {
    bearing = newBearing;
    distance = newDistance;
    invalidate();
}

// Reports that arrive before onInitDialog has made the cells are not lost, since the stored values
// are read here.
void RubberRulerDialog::prepareCellValues() {
    if (startCell) startCell->setValue(panels::displayDatumText(startPoint));
    if (endCell) endCell->setValue(panels::displayDatumText(endPoint));
    if (bearingDistanceCell) bearingDistanceCell->setValue(panels::directionDistanceText(bearing, distance));
}

void RubberRulerDialog::fillContextMenu(QMenu& menu) {
    const bool second = isSecondRuler();
    const char* const* commands = kRulerCommands[second ? 1 : 0];
    const KernalSettings* settings = KernalSettings::getInstance();
    const bool greatCircle = second ? settings->getRubberRuler2GCMode() : settings->getRubberRuler1GCMode();
    panels::addCommandItem(menu, "str_RUBBERRULERDLG_SWAP", commands[0], false);
    panels::addCommandItem(menu, "str_RUBBERRULERDLG_LINESETUP", commands[1], false);
    panels::addCommandItem(menu, "str_RUBBERRULERDLG_GC", commands[2], greatCircle);
    panels::addDistanceDecimalsMenu(menu, panels::languageText("str_CURSORDLG_DISTDECIMALS"));
    panels::addDistanceUnitMenu(menu);
}

bool RubberRulerDialog::onContextMenuCommand(int id) {
    const std::string name = panels::commandName(id);
    // The commands of both rulers are accepted, whichever ruler this panel shows. A known command
    // still yields false when there is no host or the host returns false.
    bool known = panels::isDistanceCommand(name);
    for (const auto& commands : kRulerCommands)
        for (const char* command : commands) known = known || name == command;
    if (!known) return false;
    return host && host->executeCommandById(id);
}

void RubberRulerDialog::onClose() {
    if (ruler) ruler->detachObserver(this);
    ruler = nullptr;
    DisplayCellDialog::onClose();
}

void RubberRulerDialog::onDestroy() {
    DisplayCellDialog::onDestroy();
    if (!registryKey.empty()) APIUtility::saveWindowPlacement(window(), registryKey);
    destroyCell(startCell);
    destroyCell(endCell);
    destroyCell(bearingDistanceCell);
}
