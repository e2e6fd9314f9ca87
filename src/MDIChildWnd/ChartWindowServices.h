#pragma once
// What the chart window reaches of subsystems built apart from it: the tide
// ports of the chart engine, the chart-object information dialog, the depth
// filter dialog, the 3D view with its depth renders, and the timed chart
// upload. Each is set on the window by whoever builds it; until then the
// window does without (a double click finds no tide port, the object
// information is not shown, the depth filter item is grayed, no 3D work).
#include <QImage>
#include <QPoint>

class ChartCanvas;
class GeoPos;
class MapObjectInfoNode;
class MCW;
class QWidget;

// The tide ports of the chart engine's tide stations.
class TidePortSource {
public:
    virtual ~TidePortSource() = default;
    // Ports are numbered 0 .. count - 1.
    virtual int getTidePortCount() const = 0;
    // The port nearest the position; -1 when there are no ports.
    virtual int findNearestTidePort(const GeoPos& position) const = 0;
    // A port's position (the table holds whole minutes of arc).
    virtual GeoPos getTidePortPosition(int port) const = 0;
};

// Shows a chart-object information tree modally.
class MapObjectInfoPresenter {
public:
    virtual ~MapObjectInfoPresenter() = default;
    virtual void showMapObjectInfo(const MapObjectInfoNode& info, QWidget* parent) = 0;
};

// Asks for the depth limits of the area filter; true on OK, with upper > lower.
class DepthDBFilterDialog {
public:
    virtual ~DepthDBFilterDialog() = default;
    virtual bool askLimits(QWidget* parent, double& upperLimit, double& lowerLimit) = 0;
};

// The 3D view and the depth renders of the window (the triangle mesh overlay,
// the contour and z-buffer renders).
class ChartDepthViews {
public:
    virtual ~ChartDepthViews() = default;
    // The view changed (rebuild, resize): renders of the old view go.
    virtual void dropRenders() = 0;
    // After a rebuild or the end of a drag.
    virtual void update3DBuffers(MCW& window) = 0;
    virtual void updateOGLDialog(MCW& window) = 0;
    virtual bool hasOGLDialog() const = 0;
    // The chart bitmap as the 3D view's texture.
    virtual void updateOGLTexture(MCW& window) = 0;
    // The depth under the client point from the z-buffer (built when missing);
    // false when there is none.
    virtual bool depthAt(MCW& window, const QPoint& clientPoint, double& depth) = 0;
    // The triangle mesh overlay over the chart, before the layers.
    virtual void paintMeshOverlay(const ChartCanvas& canvas, MCW& window) = 0;
    // The window is going.
    virtual void forgetMCW() = 0;
};

// The timed upload of the chart picture, checked at every single step.
class ChartUpload {
public:
    virtual ~ChartUpload() = default;
    virtual void checkMapUpload(MCW& window) = 0;
};
