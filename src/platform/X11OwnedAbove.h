#pragma once
// The program's owned windows (the target list, the panels, the alarm window)
// above the window that owns them, as ICCCM has a manager keep a transient
// window above its owner, where the manager does not: whenever the X server
// stacks an owner over a shown window it owns (a click on the chart, the main
// window un-maximised or floated), the program asks to restack the owned
// window above it, as ICCCM lets a client ask; the manager decides.
namespace zelvo::platform {

// For the whole run of the application. Under a manager that keeps transient
// windows above their owner nothing is ever asked.
void keepOwnedWindowsAboveTheirOwners();

} // namespace zelvo::platform
