#pragma once
// The two area selectors: a rectangle spanned by two opposite corners, and a
// polygon drawn freehand. Both live on a chart window, take its left button and
// pointer moves in client pixels, and paint themselves outlined in red, filled
// in translucent red, with green marks on their corners.
#include "MDIChildWnd/ChartTools.h"
#include "Vector2D/GeoPos.h"

// States: 0 no vertex yet; 1 drawing (moves append vertices at least 15 pixels
// apart); 2 moving one vertex; 3 complete. Leaving the window does not end a
// drawing: only a left release does.
class PolygonalAreaSelector : public AreaSelector {
public:
    enum { Drawing = 1, MovingVertex = 2 };
    using AreaSelector::AreaSelector;

    bool getArea(GeoPosPolygon& area) const override;
    bool isNearVertex(const GeoPos& position) const override;
    void paint(QPainter& painter) override;
    bool mouseMove(const QPoint& point) override;
    bool leftButtonDown(const QPoint& point) override;
    bool complete() override { return false; }
    bool leftButtonUp(const QPoint& point) override;

private:
    int movingVertex = 0;
    GeoPosPolygon polygon;
};

// Corners A and B come from the mouse; C lies below or above A at B's height,
// D beside A at B's width (in pixels). States: 0 empty; 1 dragging A;
// 2 dragging B; 3 complete. A press near a corner of a complete rectangle
// re-opens it with that corner dragged (B is tried first).
class RectangularAreaSelector : public AreaSelector {
public:
    enum { DraggingA = 1, DraggingB = 2 };
    using AreaSelector::AreaSelector;

    // A, C, B, D in that order.
    bool getArea(GeoPosPolygon& area) const override;
    bool isNearVertex(const GeoPos& position) const override;
    void paint(QPainter& painter) override;
    bool mouseMove(const QPoint& point) override;
    bool leftButtonDown(const QPoint& point) override;
    bool complete() override;
    bool leftButtonUp(const QPoint& point) override;

private:
    void deriveCD();
    // The grabbed corner becomes B, the one opposite it A.
    void swapCorners();
    bool isNear(const QPoint& point, const GeoPos& corner) const;

    GeoPos a;
    GeoPos c;
    GeoPos b;
    GeoPos d;
};
