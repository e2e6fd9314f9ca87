/*
 * Builds a menu tree from menu-file text or a live Qt menu, and turns it into text or a new QMenu.
 * Reading is recursive descent over one shared stream: read() takes lines up to its own END, and
 * each nested MENU or COMMAND block is consumed by the child's constructor before the parent goes
 * on. One item counter passes by reference through the nested submenus, and a failed stream stops
 * all levels together. Output and queries walk m_children and cast by the stored item type.
 */
#include "ZelvoMenu/ZelvoMenu.h"

#include "Exceptions/Logger.h"
#include "LanguageManager/LanguageManager.h"
#include "Registry/SettingsPaths.h"
#include "Utility/BoundedFileReading.h"
#include "Utility/StringUtility.h"
#include "ZelvoMenu/DispatchedCommands.h"
#include "ZelvoMenu/MenuFileLines.h"
#include "ZelvoMenu/ZelvoMenuCommand.h"
#include "platform/dialogs/PopupMenu.h"

#include <QAction>
#include <QMenu>

#include <fstream>

namespace {
constexpr char MenuReaderFunction[] = "ZelvoMenu::ZelvoMenu";

// Passes over a submenu block, its nested blocks included, up to its "END"
// line, without building anything and without recursion. Command blocks nest
// nothing: inside one only its "END" counts.
void skipMenuBlock(std::istream& in, const std::string& language) {
    // Starts at 1 because the caller has already consumed the block's MENU line. For the lines
    // MENU, COMMAND, END, END, END the count rises to 2, stays there while the first END closes
    // the command, then falls to 1 and 0.
    long long openMenus = 1;
    bool inCommand = false;
    zelvo::menu::MenuFileLine line;
    while (openMenus > 0 && zelvo::menu::readMenuFileLine(in, line, MenuReaderFunction)) {
        if (startsWith(line.text, "END")) {
            if (inCommand) inCommand = false;
            else --openMenus;
        } else if (inCommand || (line.keyed && startsWith(line.key, language)) || isKnownLanguageCode(line.key)) {
            // a line of the command block, or a text line
        } else if (startsWith(line.text, "MENU")) {
            ++openMenus;
        } else if (startsWith(line.text, "COMMAND")) {
            // From here a line starting with MENU is command content, as it is for the command
            // reader; counting it would make the skip swallow an END of an outer block.
            inCommand = true;
        }
    }
}

// Counts one more item of the tree. Past the bound it logs and fails the
// stream, which ends the reading of every block still open, as a line that no
// menu file has does.
bool takeMenuItem(std::istream& in, std::size_t& items) {
    // Counts before comparing, so item 10000 is accepted and item 10001 refused.
    if (++items <= zelvo::menu::MaxMenuItems) return true;
    ZELVO_LOG(MenuReaderFunction, "error, more than " + std::to_string(zelvo::menu::MaxMenuItems) +
                                      " menu items, the rest of the menu file is ignored");
    // Returning false alone would end only the innermost block, and its parent would read the
    // remaining lines as its own.
    in.setstate(std::ios::failbit);
    return false;
}

} // namespace

ZelvoMenu::ZelvoMenu() : ZelvoMenuItem(MenuItemSubmenu, {}) {}

ZelvoMenu::ZelvoMenu(std::istream& in) : ZelvoMenu(in, LanguageManager::currentLanguage()) {}

ZelvoMenu::ZelvoMenu(std::istream& in, const std::string& language) : ZelvoMenuItem(MenuItemSubmenu, {}) {
    // Nested blocks increment this same variable, so the limit applies to the whole tree and not
    // to each submenu.
    std::size_t items = 0;
    read(in, language, 0, items);
}

ZelvoMenu::ZelvoMenu(std::istream& in, const std::string& language, int depth, std::size_t& items)
    : ZelvoMenuItem(MenuItemSubmenu, {}) {
    read(in, language, depth, items);
}

ZelvoMenu::ZelvoMenu(const QWidget* menu, std::string text) : ZelvoMenuItem(MenuItemSubmenu, std::move(text)) {
    copy(menu);
}

ZelvoMenu::~ZelvoMenu() { clear(); }

std::unique_ptr<ZelvoMenu> ZelvoMenu::readMenuFile(const std::filesystem::path& path) {
    std::ifstream in;
    std::uintmax_t size = 0;
    // The size is checked before the file is opened. The tests below judge whichever step ran
    // last: a missing file gives null silently, any other failure is logged.
    FileReadStatus opened = regularFileWithin(path, zelvo::menu::MaxMenuFileBytes, size);
    if (opened == FileReadStatus::Read) opened = openRegularFile(in, path);
    if (opened == FileReadStatus::Missing) return nullptr;
    if (opened != FileReadStatus::Read) {
        ZELVO_LOG(MenuReaderFunction, "error, the menu file " + path.string() + " is " +
                                          fileReadProblem(opened, zelvo::menu::MaxMenuFileBytes) +
                                          ", the window keeps its menu");
        return nullptr;
    }
    // Faulty lines or a reading cut short do not give null; the tree then holds what was read.
    return std::make_unique<ZelvoMenu>(in);
}

std::filesystem::path ZelvoMenu::mainMenuFilePath() {
    std::string systemPath;
    getSystemPath(systemPath);
    return std::filesystem::path(systemPath + "MainMenu.txt");
}

// The tests go by prefix and the first match wins. END returns to the parent, which continues with
// the next line of the same stream. A root file needs no END, so its loop can run to the end of
// the stream, where a missing label is not logged.
void ZelvoMenu::read(std::istream& in, const std::string& language, int depth, std::size_t& items) {
    bool textSet = false;
    zelvo::menu::MenuFileLine line;
    while (zelvo::menu::readMenuFileLine(in, line, MenuReaderFunction)) {
        if (startsWith(line.text, "END")) {
            if (!textSet) ZELVO_LOG(MenuReaderFunction, "error, no text set for menu");
            return;
        }
        if (line.keyed && startsWith(line.key, language)) {
            m_text = line.value;
            textSet = true;
        } else if (isKnownLanguageCode(line.key)) {
            // another language's text
        } else if (startsWith(line.text, "MENU")) {
            // With the root at 0, submenus are built down to depth 16; a MENU line inside a block
            // of that depth is skipped.
            if (depth >= zelvo::menu::MaxMenuDepth) {
                ZELVO_LOG(MenuReaderFunction, "error, menu nested deeper than " +
                                                  std::to_string(zelvo::menu::MaxMenuDepth) +
                                                  " levels, the block is skipped: " + line.text);
                // The nested lines must still be consumed, or the skipped block's first END would
                // close this block too early.
                skipMenuBlock(in, language);
                continue;
            }
            if (!takeMenuItem(in, items)) return;
            // Plain new, because std::make_unique cannot reach the private constructor that takes
            // the depth and the counter.
            m_children.push_back(std::unique_ptr<ZelvoMenu>(new ZelvoMenu(in, language, depth + 1, items)));
        } else if (startsWith(line.text, "COMMAND")) {
            if (!takeMenuItem(in, items)) return;
            m_children.push_back(std::make_unique<ZelvoMenuCommand>(in, language));
        } else if (startsWith(line.text, "SEPARATOR")) {
            if (!takeMenuItem(in, items)) return;
            m_children.push_back(std::make_unique<ZelvoMenuSeparator>());
        } else if (startsWith(line.text, ";") || line.text.empty()) {
            // a comment or nothing
        } else {
            ZELVO_LOG(MenuReaderFunction, "error, do not understand this line: " + line.text);
        }
    }
}

void ZelvoMenu::copy(const QWidget* menu) {
    clear();
    if (!menu) return;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            m_children.push_back(std::make_unique<ZelvoMenuSeparator>());
        else if (const QMenu* submenu = action->menu())
            m_children.push_back(std::make_unique<ZelvoMenu>(submenu, action->text().toStdString()));
        else
            m_children.push_back(std::make_unique<ZelvoMenuCommand>(zelvo::platform::menuCommandId(action),
                                                                    action->text().toStdString()));
    }
}

std::string ZelvoMenu::write(const std::string& prefix) const {
    std::string text = prefix + "MENU\n" + zelvo::menu::menuFileTextLines(prefix, m_text);
    // A child's text already ends its last line, so the added line feed leaves an empty line after
    // it.
    for (const auto& child : m_children)
        text += "\n" + child->write(prefix + "  ") + "\n";
    return text + prefix + "END\n";
}

std::unique_ptr<QMenu> ZelvoMenu::createCMenu() const {
    auto menu = std::make_unique<QMenu>(QString::fromStdString(m_text));
    fillMenu(*menu);
    return menu;
}

void ZelvoMenu::fillMenu(QMenu& menu) const {
    for (const auto& child : m_children) {
        const QString text = QString::fromStdString(child->getText());
        // Each class passes its fixed type to the base constructor, which makes the casts below
        // valid. A type without a case here is left out of the built menu.
        switch (child->getType()) {
        case MenuItemSubmenu:
            // The popup belongs to the menu it is appended to.
            static_cast<const ZelvoMenu&>(*child).fillMenu(*menu.addMenu(text));
            break;
        case MenuItemCommand:
            zelvo::platform::setMenuCommandId(menu.addAction(text),
                                              static_cast<const ZelvoMenuCommand&>(*child).getCommandId());
            break;
        case MenuItemSeparator:
            menu.addSeparator();
            break;
        default:
            break;
        }
    }
}

// A command whose ID line was not recognised has an empty name, so only the label identifies its
// entry.
void ZelvoMenu::findUnknownCommands(std::vector<std::string>& entries) const {
    for (const auto& child : m_children) {
        if (child->getType() == MenuItemSubmenu) {
            static_cast<const ZelvoMenu&>(*child).findUnknownCommands(entries);
        } else if (child->getType() == MenuItemCommand) {
            const auto& command = static_cast<const ZelvoMenuCommand&>(*child);
            if (!isDispatchedCommand(command.getCommandName()))
                entries.push_back("menuText = \"" + command.getText() + "\", menuCommand = \"" +
                                  command.getCommandName() + "\"");
        }
    }
}

const ZelvoMenuItem* ZelvoMenu::itemAt(int index) const {
    // Checked before the cast, since a negative index would become a huge unsigned one.
    if (index < 0 || index >= getItemCount()) return nullptr;
    return m_children[static_cast<std::size_t>(index)].get();
}

int ZelvoMenu::getItemType(int index) const {
    const ZelvoMenuItem* item = itemAt(index);
    return item ? item->getType() : MenuItemNone;
}

const std::string& ZelvoMenu::getItemText(int index) const {
    static const std::string none;
    const ZelvoMenuItem* item = itemAt(index);
    return item ? item->getText() : none;
}

const ZelvoMenu* ZelvoMenu::getSubmenu(int index) const {
    const ZelvoMenuItem* item = itemAt(index);
    if (!item || item->getType() != MenuItemSubmenu) return nullptr;
    return static_cast<const ZelvoMenu*>(item);
}

int ZelvoMenu::getItemCommandId(int index) const {
    const ZelvoMenuItem* item = itemAt(index);
    if (!item) return 0;
    // A command with an unrecognised name also has id -1, so getItemType() is needed to tell it
    // from a submenu or separator.
    if (item->getType() != MenuItemCommand) return -1;
    return static_cast<const ZelvoMenuCommand*>(item)->getCommandId();
}

// vector::clear() alone leaves the order of destruction open, so the children are released one by
// one first.
void ZelvoMenu::clear() {
    // Children go in menu order.
    for (auto& child : m_children) child.reset();
    m_children.clear();
}
