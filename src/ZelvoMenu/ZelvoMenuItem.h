#pragma once
// The nodes of a menu tree as "MainMenu.txt" describes it: submenus
// (ZelvoMenu.h), commands (ZelvoMenuCommand.h) and separators. Every item has a
// label in the current language and knows how to write itself back in the file's
// grammar.
#include <string>

// What an item is. MenuItemNone is only an answer: the type of an index outside
// a menu.
enum ZelvoMenuItemType : int {
    MenuItemCommand = 0,
    MenuItemSubmenu = 1,
    MenuItemSeparator = 2,
    MenuItemNone = 3,
};

class ZelvoMenuItem {
public:
    virtual ~ZelvoMenuItem() = default;
    ZelvoMenuItem(const ZelvoMenuItem&) = delete;
    ZelvoMenuItem& operator=(const ZelvoMenuItem&) = delete;

    // The item as menu-file lines, each beginning with the prefix and ending with
    // a line feed. The one label the item holds stands in all five language lines.
    virtual std::string write(const std::string& prefix) const = 0;

    const std::string& getText() const { return m_text; }
    int getType() const { return m_type; }

protected:
    ZelvoMenuItem(int type, std::string text) : m_text(std::move(text)), m_type(type) {}

    std::string m_text;

private:
    int m_type;
};

class ZelvoMenuSeparator final : public ZelvoMenuItem {
public:
    ZelvoMenuSeparator() : ZelvoMenuItem(MenuItemSeparator, "------") {}
    std::string write(const std::string& prefix) const override { return prefix + "SEPARATOR\n"; }
};
