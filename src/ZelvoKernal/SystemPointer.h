#pragma once
// The screen's mouse pointer as the keyboard drives it: where it is, moving it,
// and pressing or releasing a button at its place, as if the mouse had done it.
// The kernel uses the system's own; tests give it their own.
#include <QPoint>

class SystemPointer {
public:
    enum class Button { Left, Middle, Right };

    virtual ~SystemPointer() = default;
    // False when the place cannot be read.
    virtual bool position(QPoint& screenPoint) const = 0;
    virtual void moveTo(const QPoint& screenPoint) = 0;
    // Queued to the window under the pointer, which gets it as an ordinary press
    // or release once the event loop runs.
    virtual void sendButton(Button button, bool down) = 0;

    // The pointer of the display the program runs on.
    static SystemPointer& system();
};
