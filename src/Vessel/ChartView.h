#pragma once
// What the drawing of moving objects, tracks and destination markers needs of the
// chart window's presentation: the user-plot view (client pixels of positions,
// the client rectangle), the way back from a pixel to a position, the up
// direction, the scale and the own vessel of the window's kernel. The chart
// window's presentation library implements it (it lies in a higher layer).
#include "FastPlot/PlotView.h"

class MovingObject;

class ChartView : public PlotView {
public:
    // The position under a window pixel.
    virtual GeoPos client2Geo(const QPoint& clientPoint) const = 0;
    // The chart's up direction in degrees (0 north up).
    virtual double getUpDir() const = 0;
    // Metres per screen pixel at the current scale.
    virtual double getMetresPerPixel() const = 0;
    // The own vessel of the kernel the window belongs to; null when there is none.
    virtual const MovingObject* getKernelVessel() const = 0;
};
