#pragma once
// One entry of the chart's scale menu: the scale (1 : scale), the id of the
// command that sets it, and its letter mark (0 for none).
#include <string>

struct ScaleMenuEntry {
    // The command id is looked up in the command registry by name.
    ScaleMenuEntry(int scale, const std::string& commandName, char mark);
    ScaleMenuEntry(int scale, int commandId, char mark) : scale(scale), commandId(commandId), mark(mark) {}

    int scale = 0;
    int commandId = 0;
    char mark = 0;

    bool operator==(const ScaleMenuEntry&) const = default;
};
