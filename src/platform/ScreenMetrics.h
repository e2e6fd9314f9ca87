#pragma once

namespace zelvo::platform {

// Logical dots per inch of the primary screen in y (what point sizes are turned
// into pixels with); 96 without a GUI.
int screenLogicalDpiY();

} // namespace zelvo::platform
