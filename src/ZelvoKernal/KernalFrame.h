#pragma once
// What the kernel needs of the main frame. The application's frame implements
// it; the kernel holds it by reference for its whole life and never owns it.
class QMainWindow;

class KernalFrame {
public:
    virtual ~KernalFrame() = default;

    // The frame's window: the parent of the kernel's dialogs and panels; the
    // chart window becomes its central widget.
    virtual QMainWindow* mainWindow() = 0;

    // The heartbeat: the configured interval in milliseconds, set as it is (the
    // re-arm clamp applies only after a tick), and its class: 2 for 10 ms, 3 for
    // 100 ms, 4 for 1000 ms, 5 for 5000 ms, 1 for any other value.
    virtual void setSingleStepTimerElapse(unsigned milliseconds) = 0;
    virtual unsigned getSingleStepTimerElapse() const = 0;
    virtual int getSingleStepTimerType() const = 0;

    virtual bool isFullScreen() const = 0;
    // Leaving full screen restores the geometry the frame had before.
    virtual void setFullScreen(bool on) = 0;
    // Whether closing the frame asks first.
    virtual void setConfirmOnClose(bool confirm) = 0;

    // The menu bar: removed while the on-screen menu shows it, and built again
    // from "MainMenu.txt" in the program folder when that closes.
    virtual void removeMenu() = 0;
    virtual void rebuildMenuFromFile() = 0;

    // Closes the frame through its ordinary close once the event loop runs again
    // (the kernel may be inside a command or a step when it asks).
    virtual void requestClose() = 0;
};
