#pragma once
// Which logical button (0 left, 1 middle, 2 right) each physical mouse button
// of the chart window acts as. By default the physical middle button acts as
// the logical right one and the physical right button as the logical middle.
#include <string>

struct MouseButtonMapping {
    int left = 0;
    int middle = 2;
    int right = 1;

    // The subkey "Mouse Button Mapping" of the window's key: "left button",
    // "middle button", "right button" as "left", "middle" or "right" (exact);
    // anything else leaves the field.
    void readFromRegistry(const std::string& windowKey);
    // A field outside 0..2 writes nothing.
    void writeToRegistry(const std::string& windowKey) const;

    bool operator==(const MouseButtonMapping&) const = default;
};
