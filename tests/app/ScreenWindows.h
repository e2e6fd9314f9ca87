#pragma once
// The plotter's windows as the screen tests find them among what X shows: its
// main window, each window written out for a failure's message, and the
// windows once they stand where the program put them.
#include "PlotterProcess.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::test {

// The main window: its title begins with the program's name.
bool isFrame(const XWindow& window);
// The first main window among the windows.
std::optional<XWindow> frameOf(const std::vector<XWindow>& windows);

// "name" WIDTHxHEIGHT+X+Y, as X's own tools write a window.
std::string describe(const XWindow& window);
// Each of the windows so, one after the other.
std::string describe(const std::vector<XWindow>& windows);

// Whether the windows stand where the program reports it wants them: each of
// its windows it holds a place of tells it (_ZELVO_PLACE: the client's place
// and whether the program awaits the manager's answer), the main window the
// place it stood at when the program last took its windows along with it. A
// window is placed anew once its frame is known, which on a loaded desktop can
// come well after it was first seen; stillness is no proof of it.
bool atTheProgramsPlaces(const XDisplay& display, const std::vector<XWindow>& windows);
// The windows that do not stand there, each with where the program wants it
// ("asking" while it awaits the manager's answer), for a failure's message.
std::string describeAstray(const XDisplay& display, const std::vector<XWindow>& windows);

// The window of that name once it stands where the program put it: clicks
// aimed at its first place would miss.
std::optional<XWindow> settledWindow(const XDisplay& display, const std::string& name);

// The windows once ready holds of them and they stand where the program put
// them (atTheProgramsPlaces); none when that does not come within the limit.
std::optional<std::vector<XWindow>> settledWindows(const XDisplay& display,
                                                   const std::function<bool(const std::vector<XWindow>&)>& ready,
                                                   std::chrono::milliseconds limit);

// Asks the window manager to maximise the main window, or to give it back its
// normal size, and waits until its _NET_WM_STATE says so; false when that does
// not come within the limit.
bool maximiseMainWindow(const XDisplay& display, bool maximised, std::chrono::milliseconds limit);

// Whether windows beside the main window and the wanted ones may be shown.
enum class OtherWindows { Allowed, None };

// The program's windows once its start is over (the splash window gone), the
// main window and the wanted ones are shown (and no other when others is
// None), and they all stand where the program put them; what there is after
// a minute when that does not come.
std::vector<XWindow> settledWindows(const XDisplay& display, const std::vector<std::string>& wanted,
                                    OtherWindows others = OtherWindows::Allowed);

// How much of a window the navigator sees, judged from the screen's pixels
// against the window's own picture: only the pixels where the window's own
// picture differs from that of every other window lying there tell (two grey
// dialogs over each other tell nothing); of those, the share the screen shows
// as the window's own, and the share it shows as the main window's (the
// window lies under the chart there).
struct Sight {
    double shown = 0;
    double underTheMainWindow = 0;
    std::size_t telling = 0;
};
// None when the window or its picture cannot be had (the display must keep
// its windows' pictures: XDisplay::keepWindowPictures).
std::optional<Sight> sightOf(const XDisplay& display, const XWindow& window);
// "81.5 % shown, 12.0 % under the main window".
std::string describe(const Sight& sight);

// The seconds of the day in the main window's title, which ends in the
// program's clock (hh:mm:ss); none before the title shows it.
std::optional<int> titleClock(const XDisplay& display);
// Waits, at most the limit, until the program's clock has gone on by that many seconds.
bool programSecondsPass(const XDisplay& display, int seconds, std::chrono::milliseconds limit);

} // namespace zelvo::test
