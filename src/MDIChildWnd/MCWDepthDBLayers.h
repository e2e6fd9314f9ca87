#pragma once
// The chart window's depth-database layers: the soundings of the depth
// database over the chart, and the sounding the navigator points at.
//
//   installDepthDBLayers(window);   // the kernel, once per chart window
#include "MDIChildWnd/ChartLayers.h"

class ColorGradient;

// Into the chart bitmap when the chart is rebuilt: the areas the database
// covers, its averaged soundings as circles, marks and values (as the
// database's display switches say), and in edit mode a cross on every
// editable sounding. Nothing while the chart is dragged with the left button,
// while the database is inactive, or without a presentation library.
class DepthDBLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;

    // The colours of the depth circles: red at 0 m, green at 100 m, blue at 400 m.
    static ColorGradient depthCircleGradient();
};

// Over every frame: a red square on the active sounding and, while the
// pointer is over the window, its depth in a text box beside it.
class ActiveDepthDBEntryLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

// Sets both layers into their slots of the window.
void installDepthDBLayers(MCW& window);
