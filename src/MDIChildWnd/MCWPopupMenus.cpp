/*
 * Builds the popup menus of the chart window and carries out what the user picks. Each item
 * carries a number, which is either a local one handled here or an id from
 * ZelvoMenuCommandManager. The chart menu is built from the current state, shown, and its result
 * passed on together with the position clicked; local numbers are tried first, and the rest is
 * turned back into a command name. The tables below serve both for building the menu and for
 * decoding the choice, so a change to them affects both sides.
 */
#include "MDIChildWnd/MCW.h"

#include "DepthDB/DepthDB.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/ChartTools.h"
#include "MDIChildWnd/ChartWindowServices.h"
#include "Utility/StringUtility.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "platform/dialogs/PopupMenu.h"

#include <QMenu>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// One fixed entry of the scale menu. A mark of 0 means that the scale has no letter.
struct StandardScale {
    int scale;
    const char* command;
    char mark;
};

// The scales must stay in falling order, because insertCurrentScale stops at the first one smaller
// than the current scale. The command names are also compared in runChartPopupChoice to find the
// scale that was picked.
const std::array<StandardScale, 16> kStandardScales{{
    {20000000, "cmd_SCALE_Z", 'Z'},
    {5000000, "cmd_SCALE_5000000", 0},
    {3000000, "cmd_SCALE_A", 'A'},
    {1000000, "cmd_SCALE_B", 'B'},
    {500000, "cmd_SCALE_500000", 0},
    {250000, "cmd_SCALE_250000", 0},
    {200000, "cmd_SCALE_C", 'C'},
    {100000, "cmd_SCALE_D", 'D'},
    {50000, "cmd_SCALE_E", 'E'},
    {25000, "cmd_SCALE_25000", 0},
    {20000, "cmd_SCALE_F", 'F'},
    {10000, "cmd_SCALE_10000", 0},
    {7500, "cmd_SCALE_G", 'G'},
    {5000, "cmd_SCALE_5000", 0},
    {2500, "cmd_SCALE_2500", 0},
    {1000, "cmd_SCALE_1000", 0},
}};

constexpr char kCurrentScaleCommand[] = "cmd_SCALE_CURRENT_SCALE";

// The user objects the area operations work on, in menu order, with their type masks.
struct AreaObject {
    const char* key;
    // Each kind of object has a bit of its own, and -1 has all bits set, so it covers every kind
    // at once.
    int mask;
};
// The position in this table links an object to its number in kAreaSubmenus, so a row added or
// moved here needs the same change in all four number lists.
const std::array<AreaObject, 9> kAreaObjects{{
    {"str_MCW_MENU_AREA_TRACKS", 1},
    {"str_MCW_MENU_AREA_ARPATRACKS", 64},
    {"str_MCW_MENU_AREA_AISTRACKS", 256},
    {"str_MCW_MENU_AREA_LINES", 2},
    {"str_MCW_MENU_AREA_SYMBOLS", 4},
    {"str_MCW_MENU_AREA_EVENTMARKS", 8},
    {"str_MCW_MENU_AREA_TEXTS", 16},
    {"str_MCW_MENU_AREA_DEPTHS", 32},
    {"str_MCW_MENU_AREA_ALL_OBJECTS", -1},
}};

enum class AreaOperation { Edit, Delete, Copy, Move };

// The local item number of each object of kAreaObjects, per operation (0: no item).
struct AreaSubmenu {
    AreaOperation operation;
    const char* key;
    std::array<int, 9> numbers;
};
// No number may occur twice, since the choice is decoded by the first match. Number 28, for
// example, is found under Delete at index 3, which is the lines entry with mask 2. Edit has no
// item for all objects, hence its 0 at the end.
const std::array<AreaSubmenu, 4> kAreaSubmenus{{
    {AreaOperation::Edit, "str_MCW_MENU_AREA_EDIT", {36, 37, 38, 39, 40, 41, 42, 43, 0}},
    {AreaOperation::Delete, "str_MCW_MENU_AREA_DELETE", {27, 33, 34, 28, 29, 30, 31, 32, 35}},
    {AreaOperation::Copy, "str_MCW_MENU_AREA_COPY", {57, 58, 59, 60, 61, 62, 63, 64, 74}},
    {AreaOperation::Move, "str_MCW_MENU_AREA_MOVE", {65, 66, 67, 68, 69, 70, 71, 72, 73}},
}};

// The index is added to TerrainElevationFirst to form the item number, so TerrainElevationFirst +
// 3 stands for 250 m. The decoding uses the same order.
const std::array<int, 10> kTerrainElevations{10, 50, 100, 250, 500, 1000, 2000, 3000, 4000, 9000};

int commandId(const char* name) { return ZelvoMenuCommandManager::getInstance()->getCommandId(name); }

// Returns the action so that the caller can still disable it or give it a check mark.
QAction* addItem(QMenu& menu, const std::string& text, int id) {
    QAction* action = menu.addAction(QString::fromStdString(text));
    setMenuCommandId(action, id);
    return action;
}

QAction* addLanguageItem(QMenu& menu, const char* key, int id) { return addItem(menu, languageText(key), id); }

QMenu* addLanguageSubmenu(QMenu& menu, const char* key) {
    return menu.addMenu(QString::fromStdString(languageText(key)));
}

} // namespace

ScaleMenuEntry::ScaleMenuEntry(int s, const std::string& commandName, char m)
    : scale(s), commandId(ZelvoMenuCommandManager::getInstance()->getCommandId(commandName)), mark(m) {}

void MCW::appendStandardFunctions(QMenu& menu, bool withSetPosition) const {
    addLanguageItem(menu, "str_MCW_MENU_HOME", commandId("cmd_HOME"));
    addLanguageItem(menu, "str_MCW_MENU_GOTO", commandId("cmd_MANUEL_CENTER"));
    addLanguageItem(menu, "str_MCW_MENU_SETSCALE", commandId("cmd_MANUEL_SCALE"));
    addLanguageItem(menu, "str_MCW_MENU_ZOOMIN", commandId("cmd_ZOOM_IN"));
    addLanguageItem(menu, "str_MCW_MENU_ZOOMOUT", commandId("cmd_ZOOM_OUT"));
    // Setting the position only means something at a click on the chart, and
    // only while the active GPS runs on dead reckoning.
    if (withSetPosition && kernel.window != nullptr && kernel.window->getActiveGPSPosType() == 4)
        addLanguageItem(menu, "str_MCW_MENU_SETPOSITION", SetPosition);
    menu.addSeparator();
    addLanguageItem(menu, "str_MCW_MENU_COPYMAP", commandId("cmd_COPY_MAP"));
}

// Without presLib the current scale counts as 0, which matches no entry, so the list holds just
// the standard scales.
std::vector<ScaleMenuEntry> MCW::createStandardPopupScaleMenuVector() const {
    std::vector<ScaleMenuEntry> entries;
    for (const StandardScale& s : kStandardScales) entries.emplace_back(s.scale, s.command, s.mark);
    insertCurrentScale(presLib ? presLib->getMapScale() : 0.0, entries);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ScaleMenuEntry& a, const ScaleMenuEntry& b) { return a.scale > b.scale; });
    return entries;
}

// Expects the entries in falling order. A current scale of 30000 goes in front of 25000, the first
// smaller entry. One of exactly 50000 adds nothing: the standard entry keeps its mark and only
// takes over the command of the current scale. Below 1000 no smaller entry exists and the list
// stays as it is.
void MCW::insertCurrentScale(double currentScale, std::vector<ScaleMenuEntry>& entries) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->scale < currentScale) {
            // The fraction is cut off, so 50000.4 becomes a second 50000 ahead of the standard
            // one, and the stable sort keeps them in that order. Inserting invalidates the
            // iterator, so the loop has to end here.
            entries.insert(it, ScaleMenuEntry(static_cast<int>(currentScale), kCurrentScaleCommand, 0));
            return;
        }
        if (it->scale == currentScale) {
            it->commandId = commandId(kCurrentScaleCommand);
            return;
        }
    }
}

// The caller owns the menu. The item for setting the position is left out of the standard
// functions here, because this menu has no click on the chart to refer to.
std::unique_ptr<QMenu> MCW::createScalePopupMenu(bool withoutStandardFunctions) const {
    auto menu = std::make_unique<QMenu>();
    if (!withoutStandardFunctions) appendStandardFunctions(*menu, false);
    const int current = commandId(kCurrentScaleCommand);
    for (const ScaleMenuEntry& entry : createStandardPopupScaleMenuVector()) {
        QAction* item = addItem(*menu, formatScaleText(entry.scale, entry.mark), entry.commandId);
        item->setCheckable(true);
        // The check mark goes by command, not by scale value, so of two entries that both read
        // 50000 only the current one is checked.
        item->setChecked(entry.commandId == current);
    }
    return menu;
}

void MCW::showChartPopupMenu(const QPoint& clientPoint) {
    // Taken before the menu opens, so the choice acts on the spot that was clicked even if the
    // chart moves while the menu is up.
    const GeoPos clickPosition = client2Geo(clientPoint);
    QMenu menu(this);
    // QMenu::addMenu does not take ownership of a menu passed to it, so this pointer is declared
    // outside the block below and keeps the submenu alive while the popup is shown.
    std::unique_ptr<QMenu> scales;
    {
        // The block limits the wait cursor to building the menu; it is gone again before the user
        // has to choose.
        const zelvo::platform::WaitCursor wait;
        appendStandardFunctions(menu, true);
        scales = createScalePopupMenu(true);
        scales->setTitle(QString::fromStdString(languageText("str_MCW_MENU_SCALE")));
        menu.addMenu(scales.get());
        menu.addSeparator();
        addLanguageItem(menu, "str_MCW_MENU_SHOW_2D3DSETUPDLG", commandId("cmd_SHOW_2D3DSETUPDLG"));
        const bool depthDBActive = DepthDB::getActive();
        if (depthDBActive) {
            menu.addSeparator();
            addLanguageItem(menu, "local_CM_DEPTHDB_EDIT_DEPTH", EditDepthDBSounding);
        }
        if (!areaSelectors.empty()) {
            menu.addSeparator();
            QMenu* area = addLanguageSubmenu(menu, "str_MCW_MENU_AREA");
            for (const AreaSubmenu& submenu : kAreaSubmenus) {
                QMenu* operation = addLanguageSubmenu(*area, submenu.key);
                for (std::size_t i = 0; i < kAreaObjects.size(); ++i) {
                    if (submenu.numbers[i] == 0) continue;
                    if (kAreaObjects[i].mask == -1) operation->addSeparator();
                    addLanguageItem(*operation, kAreaObjects[i].key, submenu.numbers[i]);
                }
            }
            if (depthDBActive) {
                area->addSeparator();
                // The filter needs its dialog; without it the item cannot run.
                addLanguageItem(*area, "str_DEPTHDB_FILTER_DLG_TITLE", AreaDepthFilter)
                    ->setEnabled(depthFilterDialog != nullptr);
                addLanguageItem(*area, "str_DEPTHDB_DELETE_DEPTHS_DLG_TITLE", AreaDeleteDepths);
            }
        }
        if (presLib && presLib->isTerrainBase()) {
            menu.addSeparator();
            QMenu* terrain = addLanguageSubmenu(menu, "str_MCW_MENU_TERRAIN_BASE");
            addLanguageItem(*terrain, "str_MCW_MENU_TERRAIN_BASE_DOWNLOAD", TerrainDownload);
            terrain->addSeparator();
            // The check mark needs an exact match: with a limit of 300, say, none of the items is
            // checked.
            const int maximum = KernalSettings::getInstance()->getTbMaxElevation();
            for (std::size_t i = 0; i < kTerrainElevations.size(); ++i) {
                QAction* item = addItem(*terrain, "0 - " + std::to_string(kTerrainElevations[i]) + " m",
                                        TerrainElevationFirst + static_cast<int>(i));
                item->setCheckable(true);
                item->setChecked(maximum == kTerrainElevations[i]);
            }
        }
    }
    const int chosen = zelvo::platform::trackPopupMenu(menu, mapToGlobal(clientPoint));
    // 0 means that nothing was chosen. It must not reach runChartPopupChoice, where it would match
    // the empty Edit slot, whose mask stands for all objects.
    if (chosen == 0) return;
    const zelvo::platform::WaitCursor wait;
    runChartPopupChoice(chosen, clickPosition);
}

// Tries the local numbers first and treats what is left as a command id. Local numbers must
// therefore differ from the ids of the commands offered in the same menu.
void MCW::runChartPopupChoice(int chosen, const GeoPos& clickPosition) {
    if (chosen == SetPosition) {
        setPrimaryGPSPositionAtCursor(&clickPosition);
        return;
    }
    for (const AreaSubmenu& submenu : kAreaSubmenus) {
        for (std::size_t i = 0; i < kAreaObjects.size(); ++i) {
            if (submenu.numbers[i] != chosen) continue;
            if (kernel.commands == nullptr) return;
            const int mask = kAreaObjects[i].mask;
            switch (submenu.operation) {
            case AreaOperation::Edit: kernel.commands->editSelectedAreaObjects(mask, true); break;
            case AreaOperation::Delete: kernel.commands->deleteSelectedAreaObjects(mask, true); break;
            case AreaOperation::Copy: kernel.commands->copySelectedAreaObjects(mask, true); break;
            case AreaOperation::Move: kernel.commands->moveSelectedAreaObjects(mask, true); break;
            }
            return;
        }
    }
    if (chosen >= TerrainElevationFirst && chosen < TerrainElevationFirst + static_cast<int>(kTerrainElevations.size())) {
        setTerrainBaseElevationLimits(0, kTerrainElevations[static_cast<std::size_t>(chosen - TerrainElevationFirst)]);
        return;
    }
    switch (chosen) {
    case AreaDepthFilter: filterDepthsInArea(); return;
    case AreaDeleteDepths: deleteDepthsInArea(); return;
    case TerrainDownload:
        if (presLib && presLib->isTerrainBase()) {
            presLib->downloadVisibleArea();
            forceRepaintOfAllObjects();
        }
        return;
    case EditDepthDBSounding:
        if (kernel.commands != nullptr) kernel.commands->editNearestDepthDBEntry(clickPosition);
        return;
    default: break;
    }
    // The entry of the current scale has a command that is not in kStandardScales, so it passes
    // the loop and goes to doCommandByString like the other commands, without centring at the
    // click.
    const std::string name = ZelvoMenuCommandManager::getInstance()->getCommandName(chosen);
    // A scale chosen here also centres the chart at the click.
    for (const StandardScale& s : kStandardScales) {
        if (name == s.command) {
            setMapScaleAndCenter(s.scale, clickPosition);
            return;
        }
    }
    if (kernel.commands != nullptr) kernel.commands->doCommandByString(name);
}

void MCW::filterDepthsInArea() {
    GeoPosPolygon area;
    // Only the first area selector counts. If it yields no area, nothing is asked and nothing is
    // changed.
    if (areaSelectors.empty() || depthFilterDialog == nullptr || !areaSelectors.front()->getArea(area)) return;
    double upper = 5.0;
    double lower = 0.0;
    if (!depthFilterDialog->askLimits(this, upper, lower)) return;
    DepthDB::getInstance()->filterDepths(area, upper, lower);
    resetTriangleAPI();
    repaintChartBitmap();
}

void MCW::deleteDepthsInArea() {
    GeoPosPolygon area;
    if (areaSelectors.empty() || !areaSelectors.front()->getArea(area)) return;
    // MB_DEFBUTTON2 puts the default on No, so pressing Enter by habit deletes nothing. No, Cancel
    // and a closed box all end the operation.
    const int answer = zelvo::platform::messageBox(languageText("str_DEPTHDB_DELETE_DEPTHS_DLG_TXT"),
                                                   languageText("str_DEPTHDB_DELETE_DEPTHS_DLG_TITLE"),
                                                   MB_TASKMODAL | MB_ICONSTOP | MB_YESNOCANCEL | MB_DEFBUTTON2);
    if (answer != IDYES) return;
    DepthDB::getInstance()->deleteDepths(area);
    resetTriangleAPI();
    repaintChartBitmap();
}

// Items that do not apply are disabled rather than left out, so the menu keeps its layout. Without
// an input host just the cancel item can be chosen.
void MCW::showDeleteObjectPopupMenu() {
    ChartInputHost* input = kernel.input;
    QMenu menu(this);
    const auto add = [&](const char* key, const char* command, bool enabled) {
        addLanguageItem(menu, key, commandId(command))->setEnabled(enabled);
    };
    // Asked once, because deleting a point and both ways of splitting a line depend on the same
    // line point.
    const bool linePoint = input != nullptr && input->readyToDeleteUserLinePoint();
    add("str_MCW_MENU_DELETE_OBJ_LINE", "cmd_DRAW_DELETE_LINE", input != nullptr && input->readyToDeleteUserLine());
    add("str_MCW_MENU_DELETE_OBJ_LINE_POINT", "cmd_DRAW_DELETE_LINE_POINT", linePoint);
    add("str_MCW_MENU_DELETE_OBJ_SPLITLINE_DELETEPOINT", "cmd_DRAW_SPLIT_LINE_AND_DELETE_POINT", linePoint);
    add("str_MCW_MENU_DELETE_OBJ_SPLITLINE_KEEPPOINT", "cmd_DRAW_SPLIT_LINE_AT_POINT", linePoint);
    add("str_MCW_MENU_DELETE_OBJ_SYMBOL", "cmd_DRAW_DELETE_USERPOINT", input != nullptr && input->readyToDeleteUserPoint());
    add("str_MCW_MENU_DELETE_OBJ_BITMAP", "cmd_DRAW_DELETE_BITMAP", input != nullptr && input->readyToDeleteBitmap());
    // Cancel carries 0, the value that also stands for no choice, so the test below covers both.
    addLanguageItem(menu, "str_MCW_MENU_DELETE_OBJ_CANCEL", 0);
    const int chosen = zelvo::platform::trackPopupMenu(menu, mapToGlobal(pointerClientPoint()) + QPoint(20, 20));
    // The chart is repainted only when the command reports success.
    if (chosen != 0 && kernel.commands != nullptr && kernel.commands->doCommandById(chosen)) forceRepaintOfAllObjects();
}
