#pragma once
// What the presentation library needs of the kernel that owns it and of the
// chart window it draws for. The kernel and the window (higher layers)
// implement them.
class MovingObject;
class QPoint;

class PresLibHost {
public:
    virtual ~PresLibHost() = default;
    // The own vessel; null before the kernel made it.
    virtual const MovingObject* getOwnVessel() const = 0;
    // Told after every change of scale.
    virtual void mapScaleChanged(double scale) = 0;
    // True when the screen point lies under one of the kernel's floating panels
    // or dialogs.
    virtual bool isScreenPtBehindAWindow(const QPoint& screenPoint) const = 0;
};

class PresLibWindow {
public:
    virtual ~PresLibWindow() = default;
    // Marks the chart for rebuilding at the next paint.
    virtual void forceRepaintOfAllObjects() = 0;
    virtual QPoint clientToScreen(const QPoint& clientPoint) const = 0;
    // The editable depth-database soundings in view were more than the list
    // holds, at a scale where that matters; a window that shows no boxes
    // ignores it.
    virtual void warnTooManyDepthDBEntries() {}
};
