#pragma once
// Which cursor the chart window shows over a position when no user-plot editor
// decides it: the chart tools under or being placed by the pointer come first,
// then the search pattern being edited, then the navigator's map cursor type.
// It runs on every pointer move, so it only asks the tools' own hit tests.
#include <array>

class AreaSelector;
class ChartView;
class DestinationMarker;
class GeoPos;
class RubberRuler;
class SARPattern;

struct ChartCursorTools {
    // Each may be null; the markers are hit-tested only with a view.
    std::array<DestinationMarker*, 4> destinations{};
    const ChartView* view = nullptr;
    AreaSelector* rectangle = nullptr;
    AreaSelector* polygon = nullptr;
    std::array<RubberRuler*, 2> rulers{};
    const SARPattern* pattern = nullptr;
    // "Map Cursor Type": 0 plain, 1 small icon, anything else large icon.
    int mapCursorType = 0;
};

// A cursor number of ChartCursor (or the pattern's own).
int chooseChartCursor(const ChartCursorTools& tools, const GeoPos& position);
