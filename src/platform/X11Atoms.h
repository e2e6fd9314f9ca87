#pragma once
// The X server the program shows on, as the X side of the placement speaks to
// it: the connection and root of the program's screen, the atoms it names,
// interned once in one round trip, and the one way it reads a property.
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelvo::platform {

enum class X11Atom {
    WmState, ManagerSelection, Supported, SupportingWmCheck, WmName, Utf8String, FrameExtents,
    NetWmState, StateAbove, StateMaximisedVertically, StateMaximisedHorizontally, UserTime, UserTimeWindow,
    RestackWindow, ProgramPlace, Count
};

// The atoms of one connection, by name.
class X11Atoms {
public:
    // Interns them all for the connection and the screen (whose manager holds
    // WM_S<screen>); every atom none when the connection fails.
    X11Atoms(xcb_connection_t* connection, int screen);
    xcb_atom_t operator[](X11Atom atom) const { return m_atoms[static_cast<std::size_t>(atom)]; }
    // The name of the table's atom; none when it is no atom of the table.
    bool known(xcb_atom_t atom, X11Atom& name) const;
    static const char* nameOf(X11Atom atom);

private:
    std::array<xcb_atom_t, static_cast<std::size_t>(X11Atom::Count)> m_atoms{};
};

// The program's own connection and screen; all null off X.
struct X11Screen {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    const X11Atoms* atoms = nullptr;
};
const X11Screen& x11Screen();

// The values of a window's property of 32-bit items (format 32), or its bytes
// as items of one byte (format 8); empty when the window has none or is gone.
std::vector<std::uint32_t> x11Values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                     xcb_atom_t type);
std::string x11Text(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type);

} // namespace zelvo::platform
