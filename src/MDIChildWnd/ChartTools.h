#pragma once
// The tools that live on the chart window: the user-plot editors at work, the
// rubber rulers and the area selectors. The window keeps a list of each, offers
// them its mouse events (rulers and selectors), paints them in their layers and
// completes their drags when the pointer leaves. The tools themselves are built
// elsewhere; here are the faces the window uses.
#include "Vector2D/GeoPosPolygon.h"

#include <QPoint>

class GeoPos;
class MCW;
class PresLib;
class QPainter;

// The squared distance of two client points in pixels: the tools' hit tests.
inline int pixelDistanceSq(const QPoint& a, const QPoint& b) {
    const QPoint d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

// A user-plot editor drawing its editing state.
class FastPlotEditor {
public:
    virtual ~FastPlotEditor() = default;
    virtual void paint(QPainter& painter, const PresLib& library, const GeoPos& cursorPosition) = 0;
    // The window is going: do not detach from it later.
    virtual void forgetMCW() = 0;
};

// The rubber ruler as its window drives it. States 0..6: 0 not placed, 1 start
// placed, 2 start grabbed, 3 dragging the start, 4 end grabbed, 5 dragging the
// end, 6 complete.
class RubberRulerBase {
public:
    virtual ~RubberRulerBase() = default;
    virtual int getState() const = 0;
    // Each takes the event's client point; true when the event is consumed.
    virtual bool mouseMove(const QPoint& point) = 0;
    virtual bool leftButtonDown(const QPoint& point) = 0;
    virtual bool leftButtonUp(const QPoint& point) = 0;
    // Ends a drag where the dragged end last was (the pointer left the window).
    virtual bool complete() = 0;
    virtual void paint(QPainter& painter) = 0;
    virtual void forgetMCW() = 0;
};

// An area of the chart marked with the mouse. States: 0 empty, 1 and 2 being
// drawn or changed, 3 complete. While any selector is not complete, every
// press, release and move that reaches the selectors is consumed.
class AreaSelector {
public:
    enum State { Empty = 0, Complete = 3 };

    // Attaches itself to the window (when not null).
    explicit AreaSelector(MCW* window);
    // Detaches from the window it still knows.
    virtual ~AreaSelector();
    AreaSelector(const AreaSelector&) = delete;
    AreaSelector& operator=(const AreaSelector&) = delete;

    // False when there is no area yet.
    virtual bool getArea(GeoPosPolygon& area) const = 0;
    virtual bool isNearVertex(const GeoPos& position) const = 0;
    virtual void paint(QPainter& painter) = 0;
    virtual bool mouseMove(const QPoint& point) = 0;
    virtual bool leftButtonDown(const QPoint& point) = 0;
    // Ends a drawing or a drag in progress (the pointer left the window).
    virtual bool complete() = 0;
    virtual bool leftButtonUp(const QPoint& point) = 0;

    int getState() const { return state; }
    // The window the kernel attached the selector to after a change of view.
    void setMCW(MCW* newWindow) { window = newWindow; }
    // The window is going.
    void forgetMCW() { window = nullptr; }
    MCW* getMCW() const { return window; }

protected:
    MCW* window;
    int state = Empty;
};
