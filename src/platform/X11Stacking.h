#pragma once
// The stacking of the program's shown top-level windows as the X server
// tells it: the windows that are children of the root (a manager's frames,
// or the program's windows themselves where none frames them), in the order
// the server stacks them, and word of every change the server makes to it.
#include <xcb/xcb.h>

#include <vector>

namespace zelvo::platform {

// The connection the program shows on; null off X.
xcb_connection_t* x11ShownConnection();
// The number of the screen the program shows on, and its root.
int x11ProgramScreen();
xcb_window_t x11ProgramRoot(xcb_connection_t* connection);

// The child of the root that holds the window: its manager's frame, or the
// window itself where it has none; none once it is gone.
xcb_window_t x11TopLevelOf(xcb_connection_t* connection, xcb_window_t window);
// The root's children, bottom to top.
std::vector<xcb_window_t> x11StackingOrder(xcb_connection_t* connection);

// Told whenever the X server restacks or maps a top-level of the program's
// shown windows, once Qt has handled what came with it.
class StackingListener {
public:
    virtual ~StackingListener() = default;
    virtual void stackingChanged() = 0;
};

// Starts telling the listener; the listener ends it before it goes.
void followTheProgramsStacking(StackingListener& listener);
void stopFollowingTheProgramsStacking(StackingListener& listener);
// Asks the X server now for the events of the current top-levels of the
// program's shown windows (a manager that frames a window after it showed,
// or a new manager, makes new ones).
void watchTheProgramsTopLevels();

} // namespace zelvo::platform
