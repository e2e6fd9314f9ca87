#pragma once
// Tells a click from a drag for one mouse button: a press becomes a drag once
// the pointer is more than 4 pixels from the press point on either axis.
#include <QPoint>

class ClickDragTracker {
public:
    enum State { Idle = 0, Pressed = 1, Dragging = 2 };
    enum Event { Up = 0, Down = 1, Move = 2 };

    // Returns the new state.
    int update(int event, const QPoint& point);
    int getState() const { return state; }
    const QPoint& getPressPoint() const { return pressPoint; }
    void setPressPoint(const QPoint& point) { pressPoint = point; }
    // Idle with press point (0, 0).
    void reset() { *this = ClickDragTracker(); }

private:
    int state = Idle;
    QPoint pressPoint;
};
