#pragma once
// The 3D view as the chart window's depth layers see it: they hand it the
// triangulated surface of the view and the chart picture, and tell it when the
// chart window goes. The 3D view (a higher layer) implements it.
#include "GuiUtility/WinGeometry.h"

class MCW;
class MCWDepthLayers;
class QImage;
class TriangulationData;

class OGLViewLink {
public:
    virtual ~OGLViewLink() = default;

    // False while the view has no window.
    virtual bool hasViewWindow() const = 0;
    virtual void setTriangulationData(const TriangulationData& data) = 0;
    // The picture draped over the surface (none: no picture) and the chart
    // window's client rectangle it was taken of.
    virtual void setMapTexture(const QImage* bitmap, const RECT& clientRect) = 0;
    // Repaint soon / at once.
    virtual void invalidateView() = 0;
    virtual void repaintView() = 0;
    // The view now shows this chart window; it detaches itself through the
    // layers when it goes.
    virtual void chartWindowAttached(MCW& window, MCWDepthLayers& layers) = 0;
    // The chart window (or its layers) went: forget both.
    virtual void chartWindowGone() = 0;
};
