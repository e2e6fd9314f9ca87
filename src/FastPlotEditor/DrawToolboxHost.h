#pragma once
#include <QPoint>

// What the toolbox needs of the kernel.
class DrawToolboxHost {
public:
    virtual ~DrawToolboxHost() = default;
    virtual void drawToolboxButtonPressed(int buttonId) = 0;
    // Whether the mode behind the button is active (buttons without one: false).
    virtual bool isDrawToolboxButtonLit(int buttonId) const = 0;
    // The kernel's key map; true when it used the key.
    virtual bool keyDown(int key, int repeatCount, unsigned flags) = 0;
    virtual bool keyUp(int key, int repeatCount, unsigned flags) = 0;
    // The mouse pointer on the screen, kept around the zoom and tool buttons.
    virtual bool pointerPosition(QPoint& screenPoint) const = 0;
    virtual void movePointerTo(const QPoint& screenPoint) = 0;
};
