/*
 * Finds the plotter's windows among those X shows, waits until they stand where the program wants
 * them, and measures how much of one can be seen. The waits poll: each look asks the display
 * again, and what passed the check is what the caller gets. The form that takes window names
 * builds a condition for the general one, which adds the comparison with the places published in
 * _ZELVO_PLACE. Visibility is worked out from pictures and a screenshot, and the passing of time
 * from the clock in the main window's title. Nothing is remembered between calls.
 */
#include "ScreenWindows.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace zelvo::test {

using namespace std::chrono_literals;

namespace {

// How long a loaded machine may take to start the program and lay out its windows.
constexpr auto SettleLimit = 60s;

} // namespace

// Searching backwards from position 0 can match only at the very start, so this is a prefix test:
// "Zelvo+ 12:00:00" passes, "About Zelvo+" does not.
bool isFrame(const XWindow& window) { return window.name.rfind("Zelvo+", 0) == 0; }

std::optional<XWindow> frameOf(const std::vector<XWindow>& windows) {
    const auto frame = std::find_if(windows.begin(), windows.end(), isFrame);
    if (frame == windows.end()) return std::nullopt;
    return *frame;
}

// A window named Gps, 200 by 100 at (10, -5), reads "Gps" 200x100+10+-5: the plus is written
// before negative places too.
std::string describe(const XWindow& window) {
    return "\"" + window.name + "\" " + std::to_string(window.width) + "x" + std::to_string(window.height) + "+" +
           std::to_string(window.x) + "+" + std::to_string(window.y);
}

std::string describe(const std::vector<XWindow>& windows) {
    std::string all;
    for (const XWindow& window : windows) all += describe(window) + " ";
    return all;
}

namespace {

// Where the program wants the window, when it holds a place of it.
std::optional<XWindow> placeOf(const XDisplay& display, const XWindow& window, bool& asking) {
    // Five values are needed: x, y, width, height and the flag for a pending answer. X hands them
    // over unsigned, and the casts bring back places left of or above the screen, 4294967286
    // becoming -10. Without a place, asking stays as the caller set it.
    const std::vector<std::uint32_t> place = display.cardinals(window, "_ZELVO_PLACE");
    if (place.size() < 5) return std::nullopt;
    asking = place[4] != 0;
    return XWindow{window.id, window.name, static_cast<int>(place[0]), static_cast<int>(place[1]),
                   static_cast<int>(place[2]), static_cast<int>(place[3])};
}

// A window without a published place counts as standing right, since there is nothing to compare.
// Size matters for the main window alone; the others are judged by position.
bool standsThere(const XDisplay& display, const XWindow& window) {
    bool asking = false;
    const std::optional<XWindow> place = placeOf(display, window, asking);
    return !place || (!asking && window.x == place->x && window.y == place->y &&
                      (!isFrame(window) || (window.width == place->width && window.height == place->height)));
}

} // namespace

// True for an empty list, so a caller that needs certain windows must ask for them separately.
bool atTheProgramsPlaces(const XDisplay& display, const std::vector<XWindow>& windows) {
    return std::all_of(windows.begin(), windows.end(), [&](const XWindow& window) { return standsThere(display, window); });
}

std::string describeAstray(const XDisplay& display, const std::vector<XWindow>& windows) {
    std::string astray;
    for (const XWindow& window : windows) {
        bool asking = false;
        if (const std::optional<XWindow> place = placeOf(display, window, asking); !standsThere(display, window))
            astray += describe(window) + " wanted at " + describe(*place) + (asking ? " asking" : "") + "; ";
    }
    return astray;
}

// A window that was found but never reached its place gives none as well, so a result can be
// clicked at its coordinates.
std::optional<XWindow> settledWindow(const XDisplay& display, const std::string& name) {
    std::optional<XWindow> window;
    const bool placed = waitUntil(
        [&] {
            window = display.findWindow(name);
            return window && atTheProgramsPlaces(display, {*window});
        },
        SettleLimit);
    return placed ? window : std::nullopt;
}

std::optional<std::vector<XWindow>> settledWindows(const XDisplay& display,
                                                   const std::function<bool(const std::vector<XWindow>&)>& ready,
                                                   std::chrono::milliseconds limit) {
    // Filled anew on each look and shared with the caller's condition, so the list returned is the
    // very one that passed both checks, not a later one in which a window may have moved.
    std::vector<XWindow> windows;
    const bool placed = waitUntil(
        [&] {
            windows = display.windows();
            return ready(windows) && atTheProgramsPlaces(display, windows);
        },
        limit);
    if (!placed) return std::nullopt;
    return windows;
}

std::vector<XWindow> settledWindows(const XDisplay& display, const std::vector<std::string>& wanted,
                                    OtherWindows others) {
    const auto ready = [&](const std::vector<XWindow>& windows) {
        // The start is over when its splash window has gone.
        if (!frameOf(windows) || named(windows, "ZelvoC")) return false;
        if (!std::all_of(wanted.begin(), wanted.end(), [&](const std::string& name) { return named(windows, name); }))
            return false;
        // The wanted windows are known to be there by now, so an equal count means no extra one.
        // Main windows are not counted, hence wanted must not name one; an empty wanted list with
        // None accepts nothing beside the main window.
        return others == OtherWindows::Allowed ||
               static_cast<std::size_t>(std::count_if(windows.begin(), windows.end(),
                                                      [](const XWindow& w) { return !isFrame(w); })) == wanted.size();
    };
    // Success and timeout both return a list, so callers still have to check it; the fresh one
    // after a timeout lets their message show what was really there.
    if (auto settled = settledWindows(display, ready, SettleLimit)) return std::move(*settled);
    return display.windows();
}

bool maximiseMainWindow(const XDisplay& display, bool maximised, std::chrono::milliseconds limit) {
    const auto inState = [&](const XWindow& window) {
        const std::vector<std::string> states = display.atoms(window, "_NET_WM_STATE");
        return (std::find(states.begin(), states.end(), "_NET_WM_STATE_MAXIMIZED_HORZ") != states.end()) == maximised;
    };
    // The size is taken before the request, because the wait below recognises the change by
    // comparing with it.
    const std::optional<XWindow> main = frameOf(display.windows());
    if (!main || !display.setMaximised(*main, maximised)) return false;
    // When the state holds already, as when a window of normal size is asked to be normal, no new
    // size will follow, and waiting for one would run into the limit.
    const bool already = inState(*main);
    // A manager may write the state before it sizes the window: the new
    // size tells that it has done both.
    return waitUntil(
        [&] {
            const std::optional<XWindow> now = frameOf(display.windows());
            return now && inState(*now) && (already || now->width != main->width || now->height != main->height);
        },
        limit);
}

// Takes the pictures of all listed windows first, then the screenshot, and compares them point by
// point in screen coordinates.
std::optional<Sight> sightOf(const XDisplay& display, const XWindow& window) {
    std::vector<XDisplay::TopLevelPicture> others;
    std::optional<XDisplay::TopLevelPicture> own, main;
    for (const XWindow& shown : display.windows()) {
        std::optional<XDisplay::TopLevelPicture> top = display.topLevelPicture(shown);
        if (!top) continue;
        if (shown.id == window.id) {
            own = std::move(top);
            continue;
        }
        // The main window is copied before the move below and also stays among the others: a pixel
        // that looks the same in the chart and in the window cannot tell which of them is on top.
        if (isFrame(shown)) main = top;
        others.push_back(std::move(*top));
    }
    if (!own) return std::nullopt;
    // A manager's frame is listed as a window of its own (a tiling manager's
    // names itself after its client): the window's own top-level is no other.
    others.erase(std::remove_if(others.begin(), others.end(),
                                [&](const XDisplay::TopLevelPicture& other) { return other.place.id == own->place.id; }),
                 others.end());
    // For the same reason it must not stay as the main window, or the window would be measured as
    // lying under itself.
    if (main && main->place.id == own->place.id) main.reset();
    const Screenshot screen = display.screenshot();
    // Turns a screen point into one of the picture: with the top-level at x 100, screen x 130 is
    // column 30. Points outside give none.
    const auto at = [](const XDisplay::TopLevelPicture& top, int x, int y) -> std::optional<std::uint32_t> {
        const int column = x - top.place.x, row = y - top.place.y;
        if (column < 0 || row < 0 || column >= top.picture.width || row >= top.picture.height) return std::nullopt;
        return top.picture.pixel(column, row);
    };
    Sight sight;
    std::size_t shown = 0, under = 0;
    // Every other pixel each way tells as much and costs a quarter.
    for (int y = std::max(window.y, 0); y < std::min(window.bottom(), screen.height); y += 2)
        for (int x = std::max(window.x, 0); x < std::min(window.right(), screen.width); x += 2) {
            const std::optional<std::uint32_t> mine = at(*own, x, y);
            if (!mine) continue;
            // A picture that does not reach this point gives none, which never equals a colour, so
            // only windows lying here can spoil the pixel.
            const bool tells = std::none_of(others.begin(), others.end(), [&](const XDisplay::TopLevelPicture& other) {
                return at(other, x, y) == mine;
            });
            if (!tells) continue;
            // A window of 200 by 100 wholly on the screen offers at most 100 x 50 = 5000 such
            // points.
            ++sight.telling;
            const std::uint32_t seen = screen.pixel(x, y);
            // A pixel that matches neither belongs to something else on top, so the two shares can
            // add up to less than 1.
            if (seen == *mine)
                ++shown;
            else if (main && at(*main, x, y) == seen)
                ++under;
        }
    // With no telling pixel both shares stay 0, which means unknown and not hidden; callers should
    // look at telling first.
    if (sight.telling > 0) {
        sight.shown = double(shown) / double(sight.telling);
        sight.underTheMainWindow = double(under) / double(sight.telling);
    }
    return sight;
}

std::string describe(const Sight& sight) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f %% shown, %.1f %% under the main window", sight.shown * 100,
                  sight.underTheMainWindow * 100);
    return text;
}

std::optional<int> titleClock(const XDisplay& display) {
    const std::optional<XWindow> frame = display.findWindow("Zelvo+", true);
    if (!frame || frame->name.size() < 8) return std::nullopt;
    const std::string clock = frame->name.substr(frame->name.size() - 8);
    int hours = 0, minutes = 0, seconds = 0;
    // All three numbers must be read, so a title that does not yet end in a clock gives none.
    // "01:02:03" becomes 3600 + 120 + 3 = 3723.
    if (std::sscanf(clock.c_str(), "%2d:%2d:%2d", &hours, &minutes, &seconds) != 3) return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

// Gives up at once when the title shows no clock at the beginning, as there is no start to count
// from.
bool programSecondsPass(const XDisplay& display, int seconds, std::chrono::milliseconds limit) {
    const std::optional<int> start = titleClock(display);
    if (!start) return false;
    return waitUntil(
        [&] {
            // Adding a day before the remainder carries the count over midnight: from 23:59:58
            // (86398) to 00:00:03 (3) gives 5. The seconds asked for must therefore be fewer than
            // 86400.
            const std::optional<int> now = titleClock(display);
            return now && (*now - *start + 86400) % 86400 >= seconds;
        },
        limit);
}

} // namespace zelvo::test
