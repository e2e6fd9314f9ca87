#pragma once
// Building and running the panels' right-click menus: items carry command ids
// (the shared items and panel items small local ids, commands their registry
// ids), texts come from the language table, and the menu runs through the
// program's popup-menu hook, which tests answer.
#include <QPoint>

#include <string>

class QAction;
class QMenu;

namespace panels {

// The language text of the key.
std::string languageText(const std::string& key);

// Appends an item with the text and id; `checkable` items show `checked`.
QAction* addMenuItem(QMenu& menu, const std::string& text, int id, bool checkable = false, bool checked = false,
                     bool enabled = true);
// Appends an item for the command name: the language text of the key, the
// command's registry id, checked when `checked`.
QAction* addCommandItem(QMenu& menu, const std::string& textKey, const std::string& commandName, bool checked,
                        bool enabled = true);
// The command's registry id (-1 when unknown) and an id's command name.
int commandId(const std::string& commandName);
std::string commandName(int id);

// The two submenus that the distance panels share: the distance decimals
// (titled by the key's text) and the distance unit, checked by the kernel
// settings "Map Cursor Distance Decimals" and "Map Cursor Distance Unit".
void addDistanceDecimalsMenu(QMenu& menu, const std::string& title);
void addDistanceUnitMenu(QMenu& menu);
// Whether the command is one of those ten distance commands.
bool isDistanceCommand(const std::string& commandName);

// Runs the menu at the global point; the chosen item's id, 0 when dismissed.
int trackPanelMenu(QMenu& menu, const QPoint& globalPos);

} // namespace panels
