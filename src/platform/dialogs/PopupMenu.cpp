/*
 * Runs a popup menu and reports the chosen action or its command id, which is kept as a dynamic
 * property on the QAction. execPopupMenu picks the route: the newest script, else the real menu,
 * else a logged dismissal. A script first copies the shown items into a record, then settles on an
 * answer, looks it up in the live menu and triggers it. The records are plain copies, so they can
 * be searched after the menu itself is gone.
 */
#include "platform/dialogs/PopupMenu.h"

#include "platform/dialogs/CommonDialogs.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include <cstdio>
#include <vector>

namespace zelvo::platform {

namespace {
ScriptedPopupMenus* g_popupScript = nullptr;
constexpr const char* kCommandIdProperty = "zelvoCommandId";

// The items the menu shows: the visible ones, less the separators a menu with
// collapsible separators hides (leading, trailing and repeated ones).
std::vector<const QAction*> shownActions(const QMenu& menu) {
    // With collapsible separators, the items separator, A, separator, separator, B, separator come
    // out as A, separator, B. Hidden items are skipped first, so separators around a hidden item
    // count as repeated.
    std::vector<const QAction*> shown;
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible()) continue;
        if (menu.separatorsCollapsible() && action->isSeparator() && (shown.empty() || shown.back()->isSeparator()))
            continue;
        shown.push_back(action);
    }
    // The loop never keeps two separators in a row, so at most one is left at the end.
    if (menu.separatorsCollapsible() && !shown.empty() && shown.back()->isSeparator()) shown.pop_back();
    return shown;
}

RecordedMenuItem recordItem(const QAction* action) {
    RecordedMenuItem item;
    item.separator = action->isSeparator();
    item.text = item.separator ? std::string() : action->text().toStdString();
    item.commandId = menuCommandId(action);
    item.enabled = action->isEnabled();
    item.checkable = action->isCheckable();
    item.checked = action->isChecked();
    // Submenus are recorded in full through recursion, with the same separator rules, even when
    // the submenu is grayed.
    if (const QMenu* sub = action->menu()) {
        item.hasSubMenu = true;
        for (const QAction* child : shownActions(*sub)) item.subItems.push_back(recordItem(child));
    }
    return item;
}

// The first visible item that matches, depth first; null when there is none.
template <typename Match>
QAction* findVisible(QMenu& menu, const Match& match) {
    // An item that opens a submenu is searched but never matched itself, since choosing it would
    // only open the submenu.
    for (QAction* action : menu.actions()) {
        if (!action->isVisible() || action->isSeparator()) continue;
        if (QMenu* sub = action->menu()) {
            if (QAction* found = findVisible(*sub, match)) {
                // A grayed submenu cannot be opened.
                return action->isEnabled() ? found : nullptr;
            }
            continue;
        }
        if (match(action)) return action;
    }
    return nullptr;
}

// Tests an item before its children, so a match higher up in a branch wins. subMenus selects the
// kind looked for: true matches only items with a submenu, false only those without. Either way
// the search descends into subItems.
const RecordedMenuItem* findIn(const std::vector<RecordedMenuItem>& items, bool subMenus,
                               const std::function<bool(const RecordedMenuItem&)>& match) {
    for (const RecordedMenuItem& item : items) {
        if (!item.separator && item.hasSubMenu == subMenus && match(item)) return &item;
        if (const RecordedMenuItem* found = findIn(item.subItems, subMenus, match)) return found;
    }
    return nullptr;
}
} // namespace

void setMenuCommandId(QAction* action, int commandId) {
    if (action) action->setProperty(kCommandIdProperty, commandId);
}

int menuCommandId(const QAction* action) {
    if (!action) return 0;
    const QVariant id = action->property(kCommandIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

QAction* execPopupMenu(QMenu& menu, const QPoint& globalPos) {
    // A script takes precedence even when a GUI is visible.
    if (g_popupScript != nullptr) return g_popupScript->answer(menu, globalPos);
    if (hasVisibleGui()) return menu.exec(globalPos);
    // The count is of all actions in the menu, hidden ones and separators included, so it can
    // exceed what would have been shown.
    std::fprintf(stderr, "[popup menu] %lld items at %d,%d dismissed\n", static_cast<long long>(menu.actions().size()),
                 globalPos.x(), globalPos.y());
    std::fflush(stderr);
    return nullptr;
}

// An action without an id also gives 0, so callers that must tell it from a dismissal need
// execPopupMenu.
int trackPopupMenu(QMenu& menu, const QPoint& globalPos) { return menuCommandId(execPopupMenu(menu, globalPos)); }

const RecordedMenuItem* RecordedPopupMenu::find(int commandId) const {
    return findIn(items, false, [commandId](const RecordedMenuItem& item) { return item.commandId == commandId; });
}

const RecordedMenuItem* RecordedPopupMenu::findText(const std::string& text) const {
    return findIn(items, false, [&text](const RecordedMenuItem& item) { return item.text == text; });
}

const RecordedMenuItem* RecordedPopupMenu::findSubMenu(const std::string& text) const {
    return findIn(items, true, [&text](const RecordedMenuItem& item) { return item.text == text; });
}

std::vector<std::string> RecordedPopupMenu::texts() const {
    std::vector<std::string> result;
    result.reserve(items.size());
    for (const RecordedMenuItem& item : items) result.push_back(item.separator ? std::string("-") : item.text);
    return result;
}

ScriptedPopupMenus::ScriptedPopupMenus() : m_previous(g_popupScript) { g_popupScript = this; }

ScriptedPopupMenus::~ScriptedPopupMenus() { g_popupScript = m_previous; }

ScriptedPopupMenus* ScriptedPopupMenus::current() { return g_popupScript; }

void ScriptedPopupMenus::push(int commandId) { m_answers.push_back(Answer{commandId, {}, false}); }

void ScriptedPopupMenus::pushText(std::string text) { m_answers.push_back(Answer{0, std::move(text), true}); }

// Records the menu as it stands before anything is triggered. A queued answer goes before the
// responder, and with neither the answer keeps id 0, which chooses nothing.
QAction* ScriptedPopupMenus::answer(QMenu& menu, const QPoint& globalPos) {
    RecordedPopupMenu record;
    record.x = globalPos.x();
    record.y = globalPos.y();
    for (const QAction* action : shownActions(menu)) record.items.push_back(recordItem(action));

    Answer next;
    if (!m_answers.empty()) {
        next = m_answers.front();
        m_answers.pop_front();
    } else if (m_responder) {
        // The responder sees the items and position, but chosenId and chosenText are still empty
        // at this point.
        next.commandId = m_responder(record);
    }

    QAction* chosen = nullptr;
    // byText keeps a text answer apart from an id answer; a text answer carries id 0, which would
    // otherwise read as a dismissal.
    if (next.byText) {
        const QString text = QString::fromStdString(next.text);
        chosen = findVisible(menu, [&text](const QAction* a) { return a->text() == text; });
    } else if (next.commandId != 0) {
        const int id = next.commandId;
        chosen = findVisible(menu, [id](const QAction* a) { return menuCommandId(a) == id; });
    }
    // The search returns a grayed item as found, so it is turned into no choice here, before the
    // record is filled in.
    if (chosen != nullptr && !chosen->isEnabled()) chosen = nullptr;
    if (chosen != nullptr) {
        record.chosenId = menuCommandId(chosen);
        record.chosenText = chosen->text().toStdString();
    }
    // Stored before the action fires: a slot run by the trigger already finds this menu in
    // menus(), and a menu opened from that slot is recorded after it.
    m_menus.push_back(std::move(record));
    // As a click: the action fires, and with it the menus it sits in.
    if (chosen != nullptr) chosen->activate(QAction::Trigger);
    return chosen;
}

} // namespace zelvo::platform
