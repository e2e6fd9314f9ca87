#pragma once
// A submenu of the menu tree, and the root of a whole tree. The tree is read from
// "MainMenu.txt" (the program's menu bar and on-screen menu), copied from a built
// menu, written back in the file's grammar and built into a QMenu whose command
// items carry the command ids (setMenuCommandId).
//
//   std::unique_ptr<ZelvoMenu> tree = ZelvoMenu::readMenuFile(ZelvoMenu::mainMenuFilePath());
//   if (tree) menuBar = tree->createCMenu();
//
// The file grammar: a "MENU" line opens a submenu block and a "COMMAND" line a
// command block, each closed by an "END" line; "SEPARATOR" is a whole item. A
// block holds "<code>=<label>" lines for the languages "DK", "UK", "NO", "ES" and
// "KRO" (the current language's label is kept), a command block also an
// "ID=<command name>" line. ";" starts a comment. Lines the reader does not
// understand are logged and skipped.
#include "ZelvoMenu/ZelvoMenuItem.h"

#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QWidget;

class ZelvoMenu final : public ZelvoMenuItem {
public:
    // An empty menu without text.
    ZelvoMenu();
    // Reads a menu block from the line after its "MENU" line (or the start of the
    // file for the root) up to and including its "END" line, or to the end of the
    // stream, in the current language. Reading ends (logged) at an item past
    // the most a menu file may hold.
    explicit ZelvoMenu(std::istream& in);
    // The same with the language code given (as a parent block passes it on).
    ZelvoMenu(std::istream& in, const std::string& language);
    // Copies the items of a built menu (a QMenu or a menu bar) under the given
    // text; submenus are copied whole, commands keep only their ids. No menu gives
    // an empty menu.
    ZelvoMenu(const QWidget* menu, std::string text);
    ~ZelvoMenu() override;

    // The whole file read as the root's block; null when the file does not exist,
    // cannot be opened or is larger than any menu file (logged).
    static std::unique_ptr<ZelvoMenu> readMenuFile(const std::filesystem::path& path);
    // "MainMenu.txt" in the program folder.
    static std::filesystem::path mainMenuFilePath();

    // "MENU", the five text lines, each child between empty lines with two more
    // blanks of prefix, "END".
    std::string write(const std::string& prefix) const override;

    // A new QMenu holding the tree: submenus as popups, commands as items whose
    // command id is set (-1 for an unknown command), separators. The caller owns it.
    std::unique_ptr<QMenu> createCMenu() const;

    // Appends "menuText = "<label>", menuCommand = "<name>"" for every command of
    // the tree, depth first in file order, that the dispatcher does not run.
    void findUnknownCommands(std::vector<std::string>& entries) const;

    // Queries by index; an index outside the menu gives MenuItemNone, an empty
    // text, no submenu and command id 0.
    int getItemCount() const { return static_cast<int>(m_children.size()); }
    int getItemType(int index) const;
    const std::string& getItemText(int index) const;
    const ZelvoMenu* getSubmenu(int index) const;
    // The command's id; -1 for a submenu or separator.
    int getItemCommandId(int index) const;
    void clear();

private:
    // A submenu block at the given depth below the root (the root is 0); items
    // counts the items of the whole tree read so far.
    ZelvoMenu(std::istream& in, const std::string& language, int depth, std::size_t& items);
    void read(std::istream& in, const std::string& language, int depth, std::size_t& items);
    void copy(const QWidget* menu);
    void fillMenu(QMenu& menu) const;
    const ZelvoMenuItem* itemAt(int index) const;

    std::vector<std::unique_ptr<ZelvoMenuItem>> m_children;
};
