/*
 * Shows a menu tree as pages of buttons, with one button for the next page and one for going back.
 * menuStack is the open path, from the root to the menu on show, and firstItemIndex is the item on
 * the first button. A click is turned into an item index, which opens a submenu by pushing it on
 * the stack or runs a command through the host. The stack holds plain pointers into the tree owned
 * by root, so it has to be emptied before root is replaced.
 */
#include "Panels/ZelvoMenuDialog.h"

#include "Exceptions/Logger.h"
#include "GuiUtility/APIUtility.h"
#include "Panels/DisplayCellDialogHost.h"
#include "Panels/PanelMenus.h"
#include "ZelvoMenu/ZelvoMenu.h"
#include "ZelvoMenu/ZelvoMenuCommandManager.h"

#include <QDialog>
#include <QMenu>
#include <QPainter>

using namespace zelvo::platform;

namespace {

// The line is passed in because __LINE__ used here would name this helper and not the caller.
void logNoCurrentMenu(const char* function, int line) {
    Logger::getInstance();
    if (Logger::isLoggingEnabled())
        Logger::log(__TIMESTAMP__, "ZelvoCLibrary\\ZelvoMenu\\ZelvoMenuDialog", function, line,
                    "error, currentMenu is NULL");
}

} // namespace

const DialogResource& ZelvoMenuDialog::dialogTemplate() {
    // The template has 17 rows of 14 units: items from the top, the More button in row 15 and the
    // Back button in row 16, counted from 0. Item ids follow one another from IDC_FIRST_ITEM, as
    // onInitDialog expects.
    static const DialogResource resource = [] {
        std::vector<PanelPlaceholder> placeholders;
        for (int k = 0; k < PageSize; ++k) placeholders.push_back({IDC_FIRST_ITEM + k, 0, k * 14, 132, 14});
        placeholders.push_back({IDC_BACK, 0, 16 * 14, 132, 14});
        placeholders.push_back({IDC_MORE, 0, 15 * 14, 132, 14});
        return makePanelTemplate(IDD, "Menu", 132, 17 * 14, placeholders);
    }();
    return resource;
}

ZelvoMenuDialog::ZelvoMenuDialog(DisplayCellDialogHost* host, QWidget* parent)
    : DisplayCellDialog(host, dialogTemplate(), parent) {}

ZelvoMenuDialog::~ZelvoMenuDialog() {
    // The window goes while the stack and the tree still exist; root is a member and is freed
    // after this body.
    destroyWindow();
    menuStack.clear();
}

std::string ZelvoMenuDialog::getRegistryKey() const { return "SOFTWARE\\Zelvo\\Zelvo-C III\\Zelvo Menu"; }

void ZelvoMenuDialog::handleRightClick(unsigned flags, int x, int y) { OnRButtonDown(flags, x, y); }

void ZelvoMenuDialog::getDefaultSize(int& width, int& height) const {
    width = 264;
    height = 480;
}

bool ZelvoMenuDialog::onInitDialog() {
    DisplayCellDialog::onInitDialog();
    for (int k = 0; k < PageSize; ++k) {
        itemButtons[static_cast<std::size_t>(k)] = new MenuDisplayCell(this);
        addCell(IDC_FIRST_ITEM + k, itemButtons[static_cast<std::size_t>(k)]);
    }
    moreButton = new MenuDisplayCell(this);
    addCell(IDC_MORE, moreButton);
    // Created last on purpose of the tests elsewhere: layoutCells and updateLabels look at
    // backButton alone and take it that the other buttons exist too.
    backButton = new MenuDisplayCell(this);
    addCell(IDC_BACK, backButton);
    for (MenuDisplayCell* button : itemButtons) button->setHost(this);
    moreButton->setHost(this);
    backButton->setHost(this);
    restorePlacement(getRegistryKey());
    layoutCells();
    return true;
}

void ZelvoMenuDialog::onDestroy() {
    DisplayCellDialog::onDestroy();
    APIUtility::saveWindowPlacement(window(), getRegistryKey());
    for (MenuDisplayCell*& button : itemButtons) destroyCell(button);
    destroyCell(moreButton);
    destroyCell(backButton);
}

// The calls name the base class, so they bypass this class's overrides and the popup offers just
// the common entries. The popup is a child of the panel window and is deleted before the chosen
// command runs, as a command may close the panel.
void ZelvoMenuDialog::OnRButtonDown(unsigned, int x, int y) {
    QWidget* panelWindow = window();
    if (!panelWindow) return;
    auto* menu = new QMenu(panelWindow);
    DisplayCellDialog::fillContextMenu(*menu);
    const int id = panels::trackPanelMenu(*menu, panelWindow->mapToGlobal(QPoint(x, y)));
    APIUtility::deleteMenuTree(menu);
    DisplayCellDialog::onContextMenuCommand(id);
}

// --- the tree ------------------------------------------------------------------------------

void ZelvoMenuDialog::setMenu(const QWidget* menu) {
    firstItemIndex = 0;
    // Must come before the new root is assigned, which frees the old tree and would leave these
    // pointers dangling.
    menuStack.clear();
    root = std::make_unique<ZelvoMenu>(menu, "Menu");
    menuStack.push_back(root.get());
    layoutCells();
    invalidate();
}

void ZelvoMenuDialog::setFirstItemIndex(int index) {
    firstItemIndex = index;
    const ZelvoMenu* current = getCurrentMenu();
    if (!current || static_cast<unsigned>(index + PageSize) >= static_cast<unsigned>(current->getItemCount()))
        firstItemIndex = 0;
    layoutCells();
    invalidate();
}

// The path is made of texts, not pointers, so openMenuPath can follow it in a tree that setMenu
// has built anew.
std::vector<std::string> ZelvoMenuDialog::getOpenMenuPath() const {
    std::vector<std::string> path;
    for (const ZelvoMenu* menu : menuStack) path.push_back(menu->getText());
    return path;
}

void ZelvoMenuDialog::openMenuPath(const std::vector<std::string>& path) {
    firstItemIndex = 0;
    menuStack.clear();
    if (root) menuStack.push_back(root.get());
    // Entry 0 is the root, which is already on the stack. The path "Menu", "A", "B" opens A and
    // then B inside A. A text without a match leaves the stack as it is.
    for (std::size_t i = 1; i < path.size(); ++i) openSubmenu(path[i]);
    layoutCells();
    invalidate();
}

void ZelvoMenuDialog::openSubmenu(const std::string& text) {
    const ZelvoMenu* current = getCurrentMenu();
    if (!current || current->getItemCount() < 1) return;
    for (int i = 0; i < current->getItemCount(); ++i) {
        // An item must be a submenu and have exactly this text; among duplicates the first one is
        // taken.
        if (current->getItemType(i) != MenuItemSubmenu || current->getItemText(i) != text) continue;
        menuStack.push_back(current->getSubmenu(i));
        firstItemIndex = 0;
        return;
    }
}

int ZelvoMenuDialog::_getMenuItemType(int index) {
    const ZelvoMenu* current = getCurrentMenu();
    if (!current) {
        logNoCurrentMenu("ZelvoMenuDialog::_getMenuItemType", __LINE__);
        return MenuItemNone;
    }
    return current->getItemType(index);
}

// Gives -1 for submenus and separators as well, so a result other than -1 comes from a command
// item.
int ZelvoMenuDialog::_getMenuItemCommandId(int index) {
    const ZelvoMenu* current = getCurrentMenu();
    if (!current) {
        logNoCurrentMenu("ZelvoMenuDialog::_getMenuItemCommandId", __LINE__);
        return -1;
    }
    return current->getItemType(index) == MenuItemCommand ? current->getItemCommandId(index) : -1;
}

void ZelvoMenuDialog::menuItemActivated(int index) {
    const ZelvoMenu* current = getCurrentMenu();
    if (!current) {
        logNoCurrentMenu("ZelvoMenuDialog::menuItemActivated", __LINE__);
        return;
    }
    switch (current->getItemType(index)) {
    case MenuItemSubmenu:
        // The submenu opens at its first item, whatever page of the parent was on show.
        firstItemIndex = 0;
        menuStack.push_back(current->getSubmenu(index));
        layoutCells();
        invalidate();
        return;
    case MenuItemCommand:
        // The command may close or rebuild this panel: nothing of it is touched
        // after the call.
        if (host) host->executeCommandById(current->getItemCommandId(index));
        return;
    default: return;
    }
}

// --- the buttons ---------------------------------------------------------------------------

int ZelvoMenuDialog::indexOf(const MenuDisplayCell* button) const {
    for (int k = 0; k < PageSize; ++k)
        if (itemButtons[static_cast<std::size_t>(k)] == button) return k;
    return -1;
}

// Button k stands for item firstItemIndex + k, so on the second page it is item PageSize + k. The
// More and Back buttons are not in itemButtons and give MenuItemNone.
int ZelvoMenuDialog::getMenuItemType(MenuDisplayCell* button) {
    const int k = indexOf(button);
    return k < 0 ? MenuItemNone : _getMenuItemType(firstItemIndex + k);
}

int ZelvoMenuDialog::getMenuItemCommandId(MenuDisplayCell* button) {
    const int k = indexOf(button);
    return k < 0 ? -1 : _getMenuItemCommandId(firstItemIndex + k);
}

void ZelvoMenuDialog::cellClicked(MenuDisplayCell* button) {
    if (const int k = indexOf(button); k >= 0)
        menuItemActivated(firstItemIndex + k);
    else if (button && button == moreButton)
        moreClicked();
    else if (button && button == backButton)
        backClicked();
}

void ZelvoMenuDialog::moreClicked() {
    const ZelvoMenu* current = getCurrentMenu();
    // Stops at the last page: with 2 * PageSize items the first click moves on, and the next does
    // nothing because the sum equals the count.
    if (!current || firstItemIndex + PageSize >= current->getItemCount()) return;
    firstItemIndex += PageSize;
    layoutCells();
    invalidate();
}

void ZelvoMenuDialog::backClicked() {
    if (menuStack.empty()) return;
    // With just the root open there is nothing to go back to, and the button quits the program;
    // updateLabels names it by the same stack size.
    if (menuStack.size() == 1) {
        // The quit only asks the main window to close; still, nothing of this
        // panel is touched after the command.
        if (host) host->executeCommandById(ZelvoMenuCommandManager::getInstance()->getCommandId("cmd_QUIT_APPLICATION"));
        return;
    }
    // The parent is shown from its first page, even if the submenu was opened from a later one.
    firstItemIndex = 0;
    menuStack.pop_back();
    layoutCells();
    invalidate();
}

// --- layout and painting ----------------------------------------------------------------------

void ZelvoMenuDialog::layoutCells() {
    QDialog* panelWindow = window();
    if (!panelWindow || !backButton) return;
    const int width = panelWindow->width();
    const int height = panelWindow->height();
    // A height of 480 gives rows of 28 and separators of 7 pixels. The items are stacked from the
    // top, but More and Back are placed from the bottom, at y 424 and 452, so thin separators do
    // not move them. Since the heights depend on the item types, a new page or menu needs a new
    // layout.
    const int row = height / 17;
    const int separator = row / 4;
    int y = 0;
    for (MenuDisplayCell* button : itemButtons) {
        const int h = getMenuItemType(button) == MenuItemSeparator ? separator : row;
        button->setGeometry(0, y, width, h);
        y += h;
    }
    moreButton->setGeometry(0, height - 2 * row, width, row);
    backButton->setGeometry(0, height - row, width, row);
}

void ZelvoMenuDialog::onSize(SizeType, int, int) { layoutCells(); }

void ZelvoMenuDialog::updateLabels() {
    if (!backButton) return;
    const ZelvoMenu* current = getCurrentMenu();
    if (current) setCaption(current->getText());
    // Cleared first, or buttons that get no text below would keep that of the previous page or
    // menu.
    for (MenuDisplayCell* button : itemButtons) button->setValue("");
    moreButton->setValue("");
    backButton->setValue(menuStack.size() >= 2 ? "tilbage" : "Afslut");
    if (!current) return;
    // The same condition as in moreClicked, so the button has a label just when a click turns the
    // page.
    if (firstItemIndex + PageSize < current->getItemCount()) moreButton->setValue("Mere...");
    for (int k = 0; k < PageSize && k < current->getItemCount(); ++k)
        itemButtons[static_cast<std::size_t>(k)]->setValue(current->getItemText(firstItemIndex + k));
}

void ZelvoMenuDialog::paintFace(QPainter& painter) {
    // The cells need not cover the whole window, for instance above the More button, so the
    // background is filled here.
    painter.fillRect(window()->rect(), colorFromColorRef(getBkColor()));
}
