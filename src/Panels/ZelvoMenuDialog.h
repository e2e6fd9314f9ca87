#pragma once
// The on-screen menu: a floating panel of seventeen large buttons that shows the
// menu bar's tree in place of the bar. Fifteen buttons show one page of the
// current menu; a submenu button opens it, a command button runs the command
// through the host, a separator is a thin bar. The more button pages forward by
// fifteen, the back button returns to the parent menu and in the top menu quits
// the program. The caption names the current menu.
#include "Panels/DisplayCellDialog.h"
#include "Panels/MenuDisplayCell.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class ZelvoMenu;

class ZelvoMenuDialog : public DisplayCellDialog, public MenuDisplayCellHost {
public:
    enum { IDD = 290, IDC_FIRST_ITEM = 1364, IDC_BACK = 1379, IDC_MORE = 1380 };
    static constexpr int PageSize = 15;

    static const zelvo::platform::DialogResource& dialogTemplate();

    ZelvoMenuDialog(DisplayCellDialogHost* host, QWidget* parent);
    ~ZelvoMenuDialog() override;

    std::string getRegistryKey() const override;
    void handleRightClick(unsigned flags, int x, int y) override;
    void getDefaultSize(int& width, int& height) const override;

    // The tree becomes a copy of the built menu (a QMenu or a menu bar) under the
    // text "Menu", shown from its top on its first page.
    void setMenu(const QWidget* menu);
    int getFirstItemIndex() const { return firstItemIndex; }
    // Kept only when items follow the page it starts; otherwise 0.
    void setFirstItemIndex(int index);
    // The texts of the open menus, "Menu" first.
    std::vector<std::string> getOpenMenuPath() const;
    // Opens the path again from the top (its first entry stands for the top).
    void openMenuPath(const std::vector<std::string>& path);
    // Opens the first submenu of the current menu with exactly that text.
    void openSubmenu(const std::string& text);

    // MenuDisplayCellHost
    void cellClicked(MenuDisplayCell* button) override;
    int getMenuItemType(MenuDisplayCell* button) override;
    int getMenuItemCommandId(MenuDisplayCell* button) override;

    // The current menu's items by index.
    int _getMenuItemType(int index);
    int _getMenuItemCommandId(int index);
    void menuItemActivated(int index);

    void layoutCells();
    // Gives every button its label and the caption its menu's name (the paint
    // handler does this before the buttons draw).
    void updateLabels();
    void prepareCellValues() override { updateLabels(); }

    MenuDisplayCell* getItemButton(int k) const { return itemButtons[static_cast<std::size_t>(k)]; }
    MenuDisplayCell* getMoreButton() const { return moreButton; }
    MenuDisplayCell* getBackButton() const { return backButton; }
    const ZelvoMenu* getCurrentMenu() const { return menuStack.empty() ? nullptr : menuStack.back(); }
    std::size_t getMenuDepth() const { return menuStack.size(); }

protected:
    bool onInitDialog() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;
    void paintFace(QPainter& painter) override;
    void onDestroy() override;

private:
    void OnRButtonDown(unsigned flags, int x, int y);
    int indexOf(const MenuDisplayCell* button) const;
    void moreClicked();
    void backClicked();

    int firstItemIndex = 0;
    std::unique_ptr<ZelvoMenu> root;
    std::vector<const ZelvoMenu*> menuStack;
    std::array<MenuDisplayCell*, PageSize> itemButtons{};
    MenuDisplayCell* moreButton = nullptr;
    MenuDisplayCell* backButton = nullptr;
};
