#pragma once
// Popup menus. An item is a QAction carrying a command id (0: none, as
// separators and cancel items). trackPopupMenu() runs a menu at a screen point
// and returns the chosen item's id; the chosen action is triggered as a click
// on it would trigger it. Tests install ScriptedPopupMenus, which answers every
// menu from a queue and records what the menu showed, so that no test ever
// waits on a popup menu. Without a script and without a visible GUI (offscreen
// or minimal platform) a menu is dismissed without a choice.
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QPoint;

namespace zelvo::platform {

void setMenuCommandId(QAction* action, int commandId);
// 0 for a null action or one without an id.
int menuCommandId(const QAction* action);

// Shows the menu at the global point until an item is chosen or the menu is
// dismissed. Returns the chosen action (triggered), or null.
QAction* execPopupMenu(QMenu& menu, const QPoint& globalPos);
// As execPopupMenu; the chosen item's command id, 0 when nothing was chosen.
int trackPopupMenu(QMenu& menu, const QPoint& globalPos);

// One item as the menu showed it.
struct RecordedMenuItem {
    std::string text;  // as set, '&' mnemonics included
    int commandId = 0;
    bool separator = false;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    bool hasSubMenu = false;
    std::vector<RecordedMenuItem> subItems;
};

// One menu as shown, with what was chosen.
struct RecordedPopupMenu {
    int x = 0;  // global position asked for
    int y = 0;
    std::vector<RecordedMenuItem> items;  // what the menu shows (no collapsed separators)
    int chosenId = 0;
    std::string chosenText;  // empty when nothing was chosen

    // The first item with the id or the text, searched depth first through the
    // submenus; null when there is none.
    const RecordedMenuItem* find(int commandId) const;
    const RecordedMenuItem* findText(const std::string& text) const;
    // The first submenu with the text, searched the same way.
    const RecordedMenuItem* findSubMenu(const std::string& text) const;
    // The texts of the top-level items (separators as "-").
    std::vector<std::string> texts() const;
};

// Test hook (RAII). While alive, every popup menu takes the next queued answer;
// an empty queue asks the responder when one is set, else dismisses the menu.
// An answer naming an item that is missing, hidden or grayed chooses nothing,
// as a click there would. Scripts nest: the newest one answers.
class ScriptedPopupMenus {
public:
    using Responder = std::function<int(const RecordedPopupMenu&)>;

    ScriptedPopupMenus();
    ~ScriptedPopupMenus();
    ScriptedPopupMenus(const ScriptedPopupMenus&) = delete;
    ScriptedPopupMenus& operator=(const ScriptedPopupMenus&) = delete;

    // The next menu chooses the item with this command id (0: dismiss).
    void push(int commandId);
    // The next menu chooses the first item with this text ('&' included).
    void pushText(std::string text);
    // Answers with a command id when the queue is empty.
    void setResponder(Responder responder) { m_responder = std::move(responder); }

    const std::vector<RecordedPopupMenu>& menus() const { return m_menus; }
    std::size_t count() const { return m_menus.size(); }
    std::size_t pending() const { return m_answers.size(); }
    void clear() { m_menus.clear(); }

    // The newest live script, or null.
    static ScriptedPopupMenus* current();
    // Used by execPopupMenu(): records the menu and returns the action chosen, or null.
    QAction* answer(QMenu& menu, const QPoint& globalPos);

private:
    struct Answer {
        int commandId = 0;
        std::string text;
        bool byText = false;
    };
    std::deque<Answer> m_answers;
    Responder m_responder;
    std::vector<RecordedPopupMenu> m_menus;
    ScriptedPopupMenus* m_previous;
};

} // namespace zelvo::platform
