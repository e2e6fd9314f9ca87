// The language of the texts, the about box, the maker's web site, and the menu
// items of a chart edition this program does not offer.
#include "ZelvoKernal/ZelvoKernal.h"

#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "SetupDialogs/SplashDialog.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/PickDialogs.h"
#include "ZelvoKernal/KernalFrame.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"
#include "platform/WaitCursor.h"
#include "platform/dialogs/PopupMenu.h"

#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace {

// The maker's web site.
constexpr char kMakerWebAddress[] = "https://zelvo.example/";

// The menu bar's items as the menu helpers see a menu: its submenus.
std::vector<QMenu*> topLevelMenus(const QMenuBar& bar) {
    std::vector<QMenu*> menus;
    for (QAction* action : bar.actions())
        if (QMenu* menu = action->menu()) menus.push_back(menu);
    return menus;
}

// An id of -1 (a name the registry does not know) would match every item without a command.
void removeCommandEverywhere(QMenuBar& bar, int commandId) {
    if (commandId < 0) return;
    for (QAction* action : bar.actions())
        if (action->menu() == nullptr && zelvo::platform::menuCommandId(action) == commandId) bar.removeAction(action);
    for (QMenu* menu : topLevelMenus(bar)) APIUtility::removeMenuCommandEverywhere(menu, commandId);
}

QMenu* findMenuWithCommand(QMenuBar& bar, int commandId) {
    if (commandId < 0) return nullptr;
    for (QMenu* menu : topLevelMenus(bar))
        if (QMenu* found = APIUtility::findMenuWithCommand(menu, commandId)) return found;
    return nullptr;
}

void removeSubMenu(QMenuBar& bar, QMenu* subMenu) {
    for (QAction* action : bar.actions()) {
        if (action->menu() == subMenu) {
            bar.removeAction(action);
            subMenu->deleteLater();
            return;
        }
    }
    for (QMenu* menu : topLevelMenus(bar)) {
        QMenu* parent = APIUtility::findParentMenu(menu, subMenu);
        const int index = APIUtility::indexOfSubMenu(parent, subMenu);
        if (index < 0) continue;
        parent->removeAction(parent->actions().at(index));
        subMenu->deleteLater();
        return;
    }
}

} // namespace

void ZelvoKernal::cmChooseLanguage() {
    ComboBoxDialog dialog;
    dialog.title = "Vælg Sprog";
    dialog.prompt = "Sprog:";
    dialog.items = {"DK", "UK", "NO", "ES", "KRO"};
    std::string current = KernalSettings::getInstance()->language;
    toUpperCase(current);
    dialog.selectedText = current;
    if (dialog.doModal() != IDOK || dialog.selectedText.empty()) return;
    KernalSettings::getInstance()->language = dialog.selectedText;
    zelvo::platform::WaitCursor wait;
    // Twice: whichever menu shows now is built anew in the new language and shows again.
    cmOpenZelvoMenuDialog();
    cmOpenZelvoMenuDialog();
    insertScaleMenu();
}

void ZelvoKernal::cmAbout() {
    SplashDialog about(true, mainWindow());
    about.doModal();
}

void ZelvoKernal::cmZelvoOnWWW() {
    zelvo::platform::WaitCursor wait;
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerWebAddress)));
}

void ZelvoKernal::removeCM93e3Menus() {
    QMainWindow* window = frame.mainWindow();
    auto* bar = window != nullptr ? qobject_cast<QMenuBar*>(window->menuWidget()) : nullptr;
    if (bar == nullptr) return;
    ZelvoMenuCommandManager* commands = ZelvoMenuCommandManager::getInstance();
    removeCommandEverywhere(*bar, commands->getCommandId("cmd_MAPVIEW_TYPE_CM93E3"));
    QMenu* databaseMenu = findMenuWithCommand(*bar, commands->getCommandId("cmd_CM93E3_DATABASE_MANAGER"));
    for (const char* name : {"cmd_CM93E3_UPDATES_INFO", "cmd_CM93E3_WWW_GETUPDATES", "cmd_CM93E3_DATABASE_MANAGER",
                             "cmd_GDBADMIN"})
        removeCommandEverywhere(*bar, commands->getCommandId(name));
    if (databaseMenu != nullptr) removeSubMenu(*bar, databaseMenu);
}
