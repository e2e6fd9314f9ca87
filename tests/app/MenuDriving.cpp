#include "MenuDriving.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zelvo::test {

using namespace std::chrono_literals;

namespace {

// How long a window or a menu may take to come on a loaded machine.
constexpr auto ShowLimit = 20s;
constexpr auto SettleLimit = 60s;

} // namespace

bool pressKeysOpeningMenu(const XDisplay& display, const std::vector<std::string>& keys) {
    const std::vector<XWindow> before = display.windows();
    if (!display.pressKeys(keys)) return false;
    return waitUntil(
        [&] {
            for (const XWindow& window : display.windows())
                if (std::none_of(before.begin(), before.end(), [&](const XWindow& b) { return b.id == window.id; }))
                    return display.screenshot().crop(window).colourCount() > 1;
            return false;
        },
        ShowLimit);
}

bool openMenu(const XDisplay& display, const XWindow& frame, int place) {
    const Screenshot closed = display.screenshot().crop(frame.x, frame.y + MenuBarHeight, 200, 100);
    if (!display.click(frame.x + 12, frame.y + MenuBarHeight / 2)) return false;
    // The first menu is open once the chart below the bar shows it.
    if (!waitUntil(
            [&] {
                return display.screenshot().crop(frame.x, frame.y + MenuBarHeight, 200, 100).differingPixels(closed) >
                       100;
            },
            ShowLimit))
        return false;
    std::vector<std::string> keys = {"Escape"};
    keys.insert(keys.end(), static_cast<std::size_t>(place), "Right");
    keys.push_back("Return");
    return pressKeysOpeningMenu(display, keys);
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

std::optional<XWindow> settledWindow(const XDisplay& display, const std::string& name) {
    std::optional<XWindow> last;
    std::optional<XWindow> settled;
    waitUntil(
        [&] {
            const std::optional<XWindow> now = display.findWindow(name);
            if (now && last && now->x == last->x && now->y == last->y && now->width == last->width &&
                now->height == last->height)
                settled = now;
            last = now;
            if (!settled) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            return settled.has_value();
        },
        SettleLimit);
    return settled;
}

} // namespace zelvo::test
