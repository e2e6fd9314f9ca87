#pragma once

namespace zelvo::platform {

// Logical dots per inch of the primary screen in y (what point sizes are turned
// into pixels with); 96 without a GUI.
int screenLogicalDpiY();

// The primary screen's size in pixels; 1024 x 768 without a GUI.
struct ScreenPixels {
    int width = 0;
    int height = 0;
};
ScreenPixels primaryScreenPixels();

// While alive, primaryScreenPixels() answers this size (tests and benchmarks
// need a screen that does not depend on the platform). Overrides nest.
class ScopedScreenPixelsOverride {
public:
    ScopedScreenPixelsOverride(int width, int height);
    ~ScopedScreenPixelsOverride();
    ScopedScreenPixelsOverride(const ScopedScreenPixelsOverride&) = delete;
    ScopedScreenPixelsOverride& operator=(const ScopedScreenPixelsOverride&) = delete;

    ScreenPixels pixels() const { return m_pixels; }

private:
    ScreenPixels m_pixels;
    ScopedScreenPixelsOverride* m_previous;
};

} // namespace zelvo::platform
