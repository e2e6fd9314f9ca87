#pragma once
// What the window manager that runs says it does: the hints of the root's
// _NET_SUPPORTED. A manager that ended can leave the list behind on the root,
// so it counts only while the manager's check window names itself; a manager
// that writes no list (twm) supports none of them, whatever it does.
#include <xcb/xcb.h>

#include <vector>

namespace zelvo::platform {

// The atom of that name; with onlyIfExists, none where no client has named it yet.
xcb_atom_t x11Atom(xcb_connection_t* connection, const char* name, bool onlyIfExists = false);

// The atoms the running manager lists on the screen's root; empty when none is listed.
std::vector<xcb_atom_t> x11SupportedHints(xcb_connection_t* connection, xcb_window_t root);

// Whether the running manager lists the hint.
bool x11ManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t hint);

} // namespace zelvo::platform
