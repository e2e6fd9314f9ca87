#pragma once
// The plotter's menus and dialogs driven as the navigator drives them on the
// desktop: the menu bar opened with a click and the keys, a dialog clicked at a
// place given in its dialog units once it stands still.
#include "PlotterProcess.h"
#include "ScreenWindows.h"

#include <optional>
#include <string>
#include <vector>

namespace zelvo::test {

// The height of the main window's menu bar as the screen shows it: the rows
// from the frame's top down to where the bar's face ends, seen where none of
// the windows lies over the frame's top. Its height follows the desktop's font.
// None when no bar shows there.
std::optional<int> menuBarHeight(const Screenshot& screen, const XWindow& frame, const std::vector<XWindow>& windows);

// Types the keys and waits until the menu they open shows, painted: keys typed
// before that would reach the window under it (a loaded machine can take a
// while to open a menu).
bool pressKeysOpeningMenu(const XDisplay& display, const std::vector<std::string>& keys);

// Opens the menu bar's menu of that place (0 the first) with its first item
// active: a click on the first title, Escape to leave its menu for the bar, the
// keys to the title, and Return.
bool openMenu(const XDisplay& display, const XWindow& frame, int place);

// Runs the item of the open menu with the keys: down to it (the menu skips the
// items that are disabled), and into a submenu's item the same way.
bool runMenuItem(const XDisplay& display, int item, int subItem = -1);

// A dialog's size in its dialog units.
struct DialogUnits {
    int width, height;
};

// Clicks a place in the dialog given in its dialog units, by the dialog's size in them.
bool clickInDialog(const XDisplay& display, const XWindow& dialog, DialogUnits size, int x, int y);

// The place on the menu bar (0 the first) of the menu whose English title is
// this, as the program's menu file lays the bar out; -1 when it has none such.
int menuBarPlace(const std::string& title);

} // namespace zelvo::test
