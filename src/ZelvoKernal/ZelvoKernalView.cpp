// Moving and scaling the chart: centring on the own ship, typed and chosen
// scales, zoom steps, north-up or head-up, the automatic centring and its two
// offsets, the clipboard copy, and the scale menu kept in step with the scale.
#include "ZelvoKernal/ZelvoKernal.h"

#include "GuiUtility/APIUtility.h"
#include "LanguageManager/LanguageManager.h"
#include "MDIChildWnd/MCW.h"
#include "Panels/ScaleDialog.h"
#include "Panels/ZelvoMenuDialog.h"
#include "PresLib/PresLib.h"
#include "Utility/FileUtility.h"
#include "Utility/StringUtility.h"
#include "Vessel/Vessel.h"
#include "ZelvoDialog/SimpleInputDialog.h"
#include "ZelvoKernal/KernalFrame.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "platform/dialogs/PopupMenu.h"

#include <QMainWindow>
#include <QMenu>

#include <cstdlib>

namespace {

constexpr double ZoomFactor = 1.5;
// Offered in the offset dialog only while no chart can supply its own value.
constexpr int DefaultAutoHomeOffset = 75;
// Compared character for character with the item texts, and given to the new menu as its title, so
// the next scale change finds the entry again.
constexpr const char* ScaleMenuTexts[] = {"Skala", "Scale"};
// Marks the scale menus the kernel put in place, which it alone owns.
constexpr char KernelScaleMenuProperty[] = "zelvoKernelScaleMenu";

// Looks only at the menu's own items, not into submenus, and gives the first exact match or -1.
// The index counts in the present action list, so it holds only until an item is inserted or
// removed.
int findTopLevelItem(const QWidget& menu, const std::string& text) {
    const QList<QAction*> actions = menu.actions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->text().toStdString() == text) return i;
    return -1;
}

} // namespace

// --- centre and scale ---------------------------------------------------------------

void ZelvoKernal::cmHome() {
    if (!activeMCW || !activeMCW->getPresLib() || !vessel) return;
    activeMCW->getPresLib()->setMapCentre(vessel->getOwnPosition().lastKnown());
    forceRepaintOfAllObjects();
}

void ZelvoKernal::cmManuelScale() {
    if (!activeMCW || !activeMCW->getPresLib()) return;
    PresLib& library = *activeMCW->getPresLib();
    SimpleInputDialog dialog(nullptr);
    dialog.setTitle("Manuel Skala");
    dialog.setPrompt("Skala:  1 : ");
    dialog.setValue(formatDouble(library.getMapScale(), 0, 0, ' '));
    if (dialog.doModal() != IDOK) return;
    double scale = 0;
    // Text that does not parse leaves the chart at its old scale, without a message.
    if (!stringToDouble(dialog.getValue(), scale)) return;
    library.setMapScale(scale);
    forceRepaintOfAllObjects();
}

void ZelvoKernal::cmZoomIn() {
    if (!activeMCW || !activeMCW->getPresLib()) return;
    // The centre is a local copy, so the pointer handed to the zoom does not point into the
    // library's own state while the view changes.
    const GeoPos centre = activeMCW->getPresLib()->getMapCentre();
    activeMCW->zoomIn(&centre, ZoomFactor);
}

void ZelvoKernal::cmZoomOut() {
    if (!activeMCW || !activeMCW->getPresLib()) return;
    const GeoPos centre = activeMCW->getPresLib()->getMapCentre();
    activeMCW->zoomOut(&centre, ZoomFactor);
}

void ZelvoKernal::setMapScale(double& scale) {
    if (!activeMCW) return;
    if (PresLib* library = activeMCW->getPresLib()) library->setMapScale(scale);
    activeMCW->forceRepaintOfAllObjects();
}

void ZelvoKernal::setMapCentre(const GeoPos& position) {
    if (!activeMCW) return;
    if (PresLib* library = activeMCW->getPresLib()) library->setMapCentre(position);
    activeMCW->forceRepaintOfAllObjects();
}

void ZelvoKernal::copyChartToClipboard() {
    if (activeMCW) activeMCW->copyChartToClipboard();
}

void ZelvoKernal::cmNorthUp() {
    // Mode 0 is north-up and mode 1, set by cmHeadUp, is head-up.
    if (activeMCW && activeMCW->getPresLib()) activeMCW->getPresLib()->setPresentationMode(0);
}

void ZelvoKernal::cmHeadUp() {
    if (activeMCW && activeMCW->getPresLib()) activeMCW->getPresLib()->setPresentationMode(1);
}

// --- automatic centring ---------------------------------------------------------------

void ZelvoKernal::pauseAutoHome() {
    if (activeMCW && activeMCW->getPresLib()) activeMCW->getPresLib()->pauseAutoHome();
}

void ZelvoKernal::activateAutoHomeState(bool on) {
    if (activeMCW && activeMCW->getPresLib()) activeMCW->getPresLib()->setAutoHome(on);
}

void ZelvoKernal::cmActivateAutoHome() {
    // A toggle: the present state is read from the chart's library and its opposite goes through
    // activateAutoHomeState, which sets a given state.
    if (activeMCW && activeMCW->getPresLib()) activateAutoHomeState(!activeMCW->getPresLib()->getAutoHome());
}

void ZelvoKernal::cmChangeAutoHomeForeOffset() { changeAutoHomeOffset(true); }

void ZelvoKernal::cmChangeAutoHomeAftOffset() { changeAutoHomeOffset(false); }

// Serves both offsets: the flag picks the texts, the value shown and the setter. With fore true
// and "60" entered, the digits pass the check, atoi gives 60 and only the fore setter is called.
void ZelvoKernal::changeAutoHomeOffset(bool fore) {
    PresLib* library = activeMCW ? activeMCW->getPresLib() : nullptr;
    SimpleInputDialog dialog(nullptr);
    dialog.setTitle(LanguageManager::getStr(fore ? "str_CHANGEAUTOHOMEDLG_FORE_TITLE" : "str_CHANGEAUTOHOMEDLG_AFT_TITLE"));
    dialog.setPrompt(LanguageManager::getStr(fore ? "str_CHANGEAUTOHOMEDLG_FORE_STATIC" : "str_CHANGEAUTOHOMEDLG_AFT_STATIC"));
    int current = DefaultAutoHomeOffset;
    if (library) current = fore ? library->getAutoHomeForeOffset() : library->getAutoHomeAftOffset();
    dialog.setNumericInput(false, true);
    dialog.setIntRange(0, 90);
    dialog.setValue(formatInt(current, 0, ' '));
    // Without a chart the dialog still opens, showing 75, but its result is dropped here because
    // there is no library to take it.
    if (dialog.doModal() != IDOK || !library) return;
    const std::string& text = dialog.getValue();
    // An empty entry is no number, though it holds no other character either.
    if (text.empty() || !isAllDigits(text.c_str())) return;
    const int offset = std::atoi(text.c_str());
    if (fore)
        library->setAutoHomeForeOffset(offset);
    else
        library->setAutoHomeAftOffset(offset);
}

// --- the scale menu ---------------------------------------------------------------------

void ZelvoKernal::mapScaleChanged(double scale) {
    // Runs on each reported scale change, so the menu is rebuilt often; the replacement below
    // therefore has to clean up after itself.
    insertScaleMenu();
    if (scaleDialog) scaleDialog->setMapScale(scale);
}

void ZelvoKernal::insertScaleMenu(QWidget& menu) {
    if (!activeMCW) return;
    for (const char* text : ScaleMenuTexts) {
        const int position = findTopLevelItem(menu, text);
        // A menu normally carries its texts in one language, so a text that is not found is simply
        // passed over.
        if (position < 0) continue;
        QAction* old = menu.actions().at(position);
        std::unique_ptr<QMenu> scales = activeMCW->createScalePopupMenu(false);
        // Ownership moves from the unique_ptr to the Qt parent set in the next step; from then on
        // the parent menu deletes it.
        QMenu* fresh = scales.release();
        // The window flags are passed along because setParent without them resets them, and the
        // popup would become an ordinary child widget.
        fresh->setParent(&menu, fresh->windowFlags());
        fresh->setTitle(QString::fromUtf8(text));
        fresh->setProperty(KernelScaleMenuProperty, true);
        // Items of a menu the frame did not build reach the commands from here.
        QObject::connect(fresh, &QMenu::triggered, fresh, [this](QAction* item) {
            // Items without a positive command id are ignored. With the new menu as context
            // object, the connection ends when that menu is deleted.
            const int id = zelvo::platform::menuCommandId(item);
            if (id > 0) doCommandById(id);
        });
        // Inserting before the old entry and only then removing it keeps the place: with the old
        // one at index 3, the new one takes 3, the old moves to 4 and is taken out.
        menu.insertAction(old, fresh->menuAction());
        menu.removeAction(old);
        // A scale menu put in place earlier is the kernel's: one per scale change
        // would pile up otherwise. Menus of the frame's own tree stay its own.
        QMenu* replaced = old->menu();
        // The property tells the kernel's menus from the frame's. Deletion waits for the event
        // loop, so a menu whose own signal is still being delivered is not destroyed under it.
        if (replaced && replaced->property(KernelScaleMenuProperty).toBool()) replaced->deleteLater();
    }
}

void ZelvoKernal::insertScaleMenu() {
    if (!activeMCW) return;
    QMainWindow* window = frame.mainWindow();
    if (!window) return;
    // A window with a menu widget has its entry swapped in place; otherwise the menu dialog, if
    // there is one, gets a newly built menu.
    if (QWidget* bar = window->menuWidget()) {
        insertScaleMenu(*bar);
        return;
    }
    if (!zelvoMenuDialog) return;
    // The scroll position and the open path are read before the dialog's menu is exchanged, since
    // they describe the old one.
    const int firstItem = zelvoMenuDialog->getFirstItemIndex();
    const std::vector<std::string> path = zelvoMenuDialog->getOpenMenuPath();
    const std::filesystem::path file = ZelvoMenu::mainMenuFilePath();
    if (fileExists(file)) {
        if (std::unique_ptr<ZelvoMenu> tree = ZelvoMenu::readMenuFile(file)) {
            std::unique_ptr<QMenu> menu = tree->createCMenu();
            // The scale entry is swapped in the new menu before the dialog receives it, so the
            // dialog is never handed the plain entry from the file.
            insertScaleMenu(*menu);
            zelvoMenuDialog->setMenu(menu.get());
        }
    }
    // Put back even when the menu file is absent or unreadable; the dialog then keeps its menu and
    // gets the same values again.
    zelvoMenuDialog->setFirstItemIndex(firstItem);
    zelvoMenuDialog->openMenuPath(path);
}
