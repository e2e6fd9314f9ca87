/*
 * Steps one button's click-or-drag state with each event; a drag stays a drag until the button
 * goes up.
 */
#include "MDIChildWnd/ClickDragTracker.h"

#include <cstdlib>

namespace {
constexpr int kDragThreshold = 4;
}

int ClickDragTracker::update(int event, const QPoint& point) {
    switch (event) {
    case Up: state = Idle; break;
    case Down:
        // A second press without a release between keeps the first press point.
        if (state == Idle) {
            state = Pressed;
            pressPoint = point;
        }
        break;
    case Move:
        if (state == Pressed && (std::abs(point.x() - pressPoint.x()) > kDragThreshold ||
                                 std::abs(point.y() - pressPoint.y()) > kDragThreshold))
            state = Dragging;
        break;
    default: break;
    }
    return state;
}
