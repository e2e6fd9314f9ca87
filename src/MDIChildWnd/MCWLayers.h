#pragma once
// The chart window's navigation layers: own ship, targets, ARPA cursor, cursor
// lines (cross or EBL/VRM), zoom box, selection marks, hover picture; the grid
// and the overlays other parts own (destinations, rulers, area selectors, the
// route sailed and the next-waypoint line, tracks, editors at work, search pattern, the names of the
// user maps still to be painted); the light sectors and the safety layer.
//
// Every layer draws from the current state of the window, the kernel's layer
// facet (ChartKernel::layerSource) and the settings, with a painter of its own,
// and places positions only through the presentation library. A window without
// a library, or a layer without what it needs, draws nothing.
#include "FastPlot/RoutePicture.h"
#include "MDIChildWnd/ChartLayers.h"

#include <QImage>
#include <QPoint>

#include <functional>
#include <unordered_map>

class ArpaTarget;
class LightSector;
class QPainter;
class Vessel;

// The window's standard layers into their slots; the window puts them in at
// construction.
void installNavigationLayers(ChartLayerTable& table);

// The chart's pictures among the bitmap resources: the lost-position picture
// (298, a red question mark on white, 19 x 26).
void registerChartBitmaps();
inline constexpr int LostPositionBitmap = 298;

// --- own ship, targets and cursors ---------------------------------------------------

// The own ship with its stern figure, and the question mark over it while it
// has no position.
class VesselsLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
    void paintVessel(const ChartCanvas& target, MCW& window, Vessel* vessel);

private:
    // Made on first use, kept with the window.
    QImage lostPosition;
};

class ArpaTargetsLayer : public ChartLayer {
public:
    // Every target, then the label of the one nearest the resting pointer. A
    // part of the window is composed from the targets that reach it.
    void paint(const ChartCanvas& target, MCW& window) override;

private:
    // Where each target drew on the last probe of the window: the part
    // composed right after it draws only the targets that reach it.
    std::unordered_map<const ArpaTarget*, QRect> reach;
};

class ArpaCursorLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

// The map cursor lines by "Map Cursor Line Type": 1 the cross, 2 EBL/VRM, else none.
class CursorLinesLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
    void paintCursor(const ChartCanvas& target, MCW& window);
    void paintEblVrm(const ChartCanvas& target, MCW& window);
};

class ZoomBoxLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

class SelectionMarksLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

class HoverInformationLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

// --- grid and overlays ------------------------------------------------------------------

// Meridians and parallels at round values of the display datum, labelled at the
// top and left borders.
class GridLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

class DestinationMarkersLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

class RubberRulersLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

class AreaSelectorsLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

// The route sailed, with the decorations the route settings ask for. It lies
// in the route map, which no map list holds, so no user-map painting draws it.
class ActiveRouteLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;

private:
    // The route as last drawn: own-ship fixes repaint the chart each second,
    // while a long route and its decorations change far less often.
    RoutePictures pictures;
};

// The line from the own ship to the next waypoint of the route sailed.
class RouteInfoLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

class ActiveTracksLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

// The user-plot editors at work.
class ActiveFastObjectsLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

class ActiveSARPatternLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

// The names of the user maps still to be painted, from the bottom left upwards.
class TaskProgressLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

// --- safety and light sectors -------------------------------------------------------------

// The sectors of the lights in whose sector the observer stands: the own ship,
// or the position under the pointer while Ctrl is held.
class LightSectorsLayer : public ChartLayer {
public:
    // Whether Ctrl is held; the keyboard's state unless given.
    explicit LightSectorsLayer(std::function<bool()> ctrlHeld = {});
    void paint(const ChartCanvas& target, MCW& window) override;

private:
    std::function<bool()> ctrlHeld;
};

// The guard sector, the dangerous objects and the dangerous bearings of the
// anti-grounding check.
class SafetyNavInfoLayer : public ChartLayer {
public:
    void paint(const ChartCanvas& target, MCW& window) override;
};

// The corner mark of the area selectors and rulers: the 10 x 10 square round
// the point with both diagonals.
void paintCornerMark(QPainter& painter, const QPoint& point);
