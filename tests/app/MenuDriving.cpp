#include "MenuDriving.h"

#include "support/TestEnv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <utility>

namespace zelvo::test {

using namespace std::chrono_literals;

namespace {

// How long a window or a menu may take to come on a loaded machine.
constexpr auto ShowLimit = 20s;

// A window shown now that was not before (a menu that opened).
std::optional<XWindow> newWindow(const std::vector<XWindow>& before, const std::vector<XWindow>& now) {
    for (const XWindow& window : now)
        if (std::none_of(before.begin(), before.end(), [&](const XWindow& b) { return b.id == window.id; }))
            return window;
    return std::nullopt;
}

// Waits until a window that was not there before shows, painted (the menu that
// opened), and returns it.
std::optional<XWindow> waitForNewMenu(const XDisplay& display, const std::vector<XWindow>& before) {
    std::optional<XWindow> menu;
    const bool shown = waitUntil(
        [&] {
            menu = newWindow(before, display.windows());
            return menu && display.screenshot().crop(*menu).colourCount() > 1;
        },
        ShowLimit);
    return shown ? menu : std::nullopt;
}

// Says on the test's output where opening a menu stopped, and what the screen
// held then; false.
bool openingFailed(const XDisplay& display, const char* step) {
    std::string all;
    for (const XWindow& window : display.windows()) all += " \"" + window.name + "\" " + window.id;
    std::fprintf(stderr, "opening the menu: %s; windows:%s; the keyboard at %s\n", step, all.c_str(),
                 display.keyboardFocus().c_str());
    return false;
}

} // namespace

std::optional<int> menuBarHeight(const Screenshot& screen, const XWindow& frame, const std::vector<XWindow>& windows) {
    // A bar is more than a line of small text high and less than a few.
    constexpr int Least = 10, Most = 60;
    const int top = frame.y;
    if (top < 0 || top + Most > screen.height) return std::nullopt;
    std::vector<int> columns;
    for (int x = std::max(frame.x, 0); x < std::min(frame.right(), screen.width); ++x)
        if (std::none_of(windows.begin(), windows.end(), [&](const XWindow& w) {
                return w.id != frame.id && x >= w.x && x < w.right() && w.y < top + Most && w.bottom() > top;
            }))
            columns.push_back(x);
    if (columns.size() < 50) return std::nullopt;
    // The bar's face: the commonest colour of a row well inside it; its titles
    // cover a small part of any row. The bar ends where the face does.
    const int inside = Least / 2;
    std::map<std::uint32_t, std::size_t> counts;
    for (const int x : columns) ++counts[screen.pixel(x, top + inside)];
    const std::uint32_t face =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int height = inside;
    while (height < Most) {
        const auto onFace = std::count_if(columns.begin(), columns.end(),
                                          [&](int x) { return screen.pixel(x, top + height) == face; });
        if (static_cast<std::size_t>(onFace) * 2 < columns.size()) break;
        ++height;
    }
    if (height < Least || height >= Most) return std::nullopt;
    return height;
}

bool pressKeysOpeningMenu(const XDisplay& display, const std::vector<std::string>& keys) {
    const std::vector<XWindow> before = display.windows();
    return display.pressKeys(keys) && waitForNewMenu(display, before).has_value();
}

bool openMenu(const XDisplay& display, const XWindow& frame, int place) {
    // The keys go to the main window: a window that opened by itself (the alarm
    // window) may hold the keyboard, and a manager may hand it over only after
    // the menu has opened.
    if (!display.activate(frame) || !waitUntil([&] { return display.keyboardFocus() == frame.id; }, ShowLimit))
        return openingFailed(display, "the main window did not get the keyboard");
    std::vector<XWindow> before;
    std::optional<int> bar;
    if (!waitUntil(
            [&] {
                before = display.windows();
                bar = menuBarHeight(display.screenshot(), frame, before);
                return bar.has_value();
            },
            ShowLimit))
        return openingFailed(display, "no menu bar seen");
    if (!display.click(frame.x + 12, frame.y + *bar / 2)) return openingFailed(display, "no click");
    const std::optional<XWindow> first = waitForNewMenu(display, before);
    if (!first) return openingFailed(display, "no menu opened on the click");
    // Escape leaves the menu for the bar. Until the program has taken it, the
    // menu holds the keyboard, and a key typed meanwhile would go to the menu
    // that is going: the keys to the title wait until it has gone.
    const auto menuGone = [&] {
        const std::vector<XWindow> now = display.windows();
        return std::none_of(now.begin(), now.end(), [&](const XWindow& window) { return window.id == first->id; });
    };
    if (!display.pressKeys({"Escape"}) || !waitUntil(menuGone, ShowLimit))
        return openingFailed(display, ("the window taken for the menu, \"" + first->name + "\" " + first->id +
                                       ", stayed after Escape").c_str());
    std::vector<std::string> keys(static_cast<std::size_t>(place), "Right");
    keys.push_back("Return");
    return pressKeysOpeningMenu(display, keys) || openingFailed(display, "no menu opened on the keys");
}

bool runMenuItem(const XDisplay& display, int item, int subItem) {
    std::vector<std::string> keys(static_cast<std::size_t>(item), "Down");
    if (subItem >= 0) {
        keys.push_back("Right");
        if (!pressKeysOpeningMenu(display, keys)) return false;
        keys.assign(static_cast<std::size_t>(subItem), "Down");
    }
    keys.push_back("Return");
    return display.pressKeys(keys);
}

bool clickInDialog(const XDisplay& display, const XWindow& dialog, DialogUnits size, int x, int y) {
    return display.click(dialog.x + x * dialog.width / size.width, dialog.y + y * dialog.height / size.height);
}

int menuBarPlace(const std::string& title) {
    // The file the program reads from its folder: its top-level menus are the
    // bar's titles, in its order; a block ends with its END line.
    std::ifstream file(programDir() / "MainMenu.txt");
    int depth = 0, place = -1;
    for (std::string line; std::getline(file, line);) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        if (line == "MENU" || line == "COMMAND") {
            if (++depth == 1) ++place;
        } else if (line == "END") {
            --depth;
        } else if (depth == 1 && line == "UK=" + title) {
            return place;
        }
    }
    return -1;
}

} // namespace zelvo::test
