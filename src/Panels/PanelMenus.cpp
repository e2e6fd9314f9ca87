/*
 * Assembles popup menus whose items carry integer command ids, so that a caller can act on the id
 * trackPanelMenu returns. Names are turned into ids by the command manager and keys into text by
 * the language manager, both at the time the menu is built. The distance submenus are driven by
 * parallel tables, and isDistanceCommand searches the same command tables, so an entry added there
 * is recognised as well.
 */
#include "Panels/PanelMenus.h"

#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"
#include "platform/dialogs/PopupMenu.h"

#include <QAction>
#include <QMenu>

#include <array>

namespace panels {

namespace {

// The three decimals tables are read with one index and must keep the same order. The value -1
// stands for the automatic setting.
constexpr std::array<const char*, 5> kDecimalsCommands = {"cmd_CURSOR_DIST_0", "cmd_CURSOR_DIST_1",
                                                          "cmd_CURSOR_DIST_2", "cmd_CURSOR_DIST_3",
                                                          "cmd_CURSOR_DIST_AUTO"};
constexpr std::array<const char*, 5> kDecimalsTexts = {"0", "1", "2", "3", "auto"};
constexpr std::array<int, 5> kDecimalsValues = {0, 1, 2, 3, -1};

// The position in this table is the stored unit setting: 0 is metres and 4 nautical miles.
// Reordering it would check the wrong item.
constexpr std::array<const char*, 5> kUnitCommands = {"cmd_CURSOR_DIST_UNIT_METER", "cmd_CURSOR_DIST_UNIT_FEET",
                                                      "cmd_CURSOR_DIST_UNIT_FATHOM", "cmd_CURSOR_DIST_UNIT_KM",
                                                      "cmd_CURSOR_DIST_UNIT_NM"};
constexpr std::array<const char*, 5> kUnitKeys = {"str_CURSORDLG_DISTUNITS_METER", "str_CURSORDLG_DISTUNITS_FEET",
                                                  "str_CURSORDLG_DISTUNITS_FATHOM", "str_CURSORDLG_DISTUNITS_KM",
                                                  "str_CURSORDLG_DISTUNITS_NM"};

} // namespace

std::string languageText(const std::string& key) {
    // The instance is requested for its side effect only; the lookup itself is static.
    LanguageManager::getInstance();
    return LanguageManager::getStr(key);
}

QAction* addMenuItem(QMenu& menu, const std::string& text, int id, bool checkable, bool checked, bool enabled) {
    QAction* action = menu.addAction(QString::fromStdString(text));
    setMenuCommandId(action, id);
    // For an item that is not checkable, the checked argument is ignored.
    if (checkable) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
    action->setEnabled(enabled);
    return action;
}

QAction* addCommandItem(QMenu& menu, const std::string& textKey, const std::string& command, bool checked,
                        bool enabled) {
    // Takes a language key, whereas addMenuItem takes finished text.
    return addMenuItem(menu, languageText(textKey), commandId(command), true, checked, enabled);
}

int commandId(const std::string& command) { return ZelvoMenuCommandManager::getInstance()->getCommandId(command); }

std::string commandName(int id) { return ZelvoMenuCommandManager::getInstance()->getCommandName(id); }

void addDistanceDecimalsMenu(QMenu& menu, const std::string& title) {
    QMenu* sub = menu.addMenu(QString::fromStdString(title));
    const int decimals = KernalSettings::getInstance()->getMapCursorDistanceDecimals();
    // The digits need no translation, so they bypass the language table. A setting of -1 checks
    // "auto", and a value outside the table leaves all items unchecked.
    for (std::size_t i = 0; i < kDecimalsCommands.size(); ++i)
        addMenuItem(*sub, kDecimalsTexts[i], commandId(kDecimalsCommands[i]), true, decimals == kDecimalsValues[i]);
}

void addDistanceUnitMenu(QMenu& menu) {
    QMenu* sub = menu.addMenu(QString::fromStdString(languageText("str_CURSORDLG_DISTUNITS_MENU")));
    const int unit = KernalSettings::getInstance()->getMapCursorDistanceUnit();
    // The index is compared with the setting, so unit 3 checks the kilometre item.
    for (std::size_t i = 0; i < kUnitCommands.size(); ++i)
        addCommandItem(*sub, kUnitKeys[i], kUnitCommands[i], unit == static_cast<int>(i));
}

bool isDistanceCommand(const std::string& command) {
    // Comparing a std::string with a C string compares the characters, not the pointers.
    for (const char* name : kDecimalsCommands)
        if (command == name) return true;
    for (const char* name : kUnitCommands)
        if (command == name) return true;
    return false;
}

int trackPanelMenu(QMenu& menu, const QPoint& globalPos) { return zelvo::platform::trackPopupMenu(menu, globalPos); }

} // namespace panels
