#pragma once

#include <optional>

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

// The primary screen's physical size in millimetres as the display reports it;
// none when it reports no size, or without a GUI.
struct ScreenMillimetres {
    int width = 0;
    int height = 0;
};
std::optional<ScreenMillimetres> primaryScreenMillimetres();

// While alive, primaryScreenMillimetres() answers this (none: a display that
// reports no size). Overrides nest.
class ScopedScreenMillimetresOverride {
public:
    explicit ScopedScreenMillimetresOverride(std::optional<ScreenMillimetres> size);
    ~ScopedScreenMillimetresOverride();
    ScopedScreenMillimetresOverride(const ScopedScreenMillimetresOverride&) = delete;
    ScopedScreenMillimetresOverride& operator=(const ScopedScreenMillimetresOverride&) = delete;

    std::optional<ScreenMillimetres> size() const { return m_size; }

private:
    std::optional<ScreenMillimetres> m_size;
    ScopedScreenMillimetresOverride* m_previous;
};

} // namespace zelvo::platform
