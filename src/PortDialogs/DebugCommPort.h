#pragma once
// The port monitor: a small floating window that shows, live, everything one port
// receives (raw bytes as read, text fed to the simulated port, and a mark for
// every sentence that failed its checksum test). Sent text is not shown.
//
// The kernel's monitor command creates it, shows it and attaches it to the port;
// the same command detaches it, destroys the window and deletes the object:
//
//   auto* monitor = new DebugCommPort(kernal, port);
//   monitor->create();
//   monitor->window()->show();
//   port->attachDebugCommPort(monitor);
//   ...
//   port->detachDebugCommPort();
//   delete monitor;   // the window goes with it
//
// Closed by its close box, the monitor tells its host (debugCommPortCloses),
// detaches itself from its port, destroys its window and frees itself once the
// close handling has returned: the host only forgets it.
#include "ComPort/ComPortClient.h"
#include "ZelvoDialog/CResizingDialog.h"

#include <string>

class DebugCommPort;

// The one that opened a monitor (the kernel) and keeps the list of open monitors.
class DebugCommPortHost {
public:
    virtual ~DebugCommPortHost() = default;
    // The monitor closes itself: remove it from the list of open monitors. It
    // must neither be deleted nor detached here; it does both itself.
    virtual void debugCommPortCloses(DebugCommPort* monitor) = 0;
};

class DebugCommPort : public CResizingDialog, public ComPortMonitor {
public:
    static constexpr int IDD = 212;
    static constexpr int IDC_EDIT_TRAFFIC = 1086;
    static constexpr int IDC_BUTTON_CLEAR = 1282;
    static constexpr int IDC_BUTTON_FREEZE = 1284;
    // Where every monitor keeps its window rectangle.
    static constexpr char RegistryKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\CommPort Debug";
    // The traffic window keeps at most this many lines, dropping the oldest.
    static constexpr int MaxLines = 20000;
    // Text held back while frozen is cut to its newest half beyond this size.
    static constexpr std::size_t MaxFrozenText = 1 << 20;

    // kernal and comPort are not owned; either may be null.
    DebugCommPort(DebugCommPortHost* kernal, ComPort* comPort, QWidget* parent = nullptr);
    // Destroys the window (its place is stored) and detaches from the port.
    ~DebugCommPort() override;

    // Received text, up to its first NUL character.
    void appendText(const std::string& text) override;
    // The port is going away: the monitor forgets it.
    void comPortClosing(ComPort* port) override;

    ComPort* getComPort() const { return comPort; }
    const std::string& getFrozenText() const { return frozenText; }

protected:
    bool onInitDialog() override;
    // Enter and Escape leave the window open.
    void onOK() override {}
    void onCancel() override {}
    void onDestroy() override;
    // The close box.
    virtual void onClose();

private:
    class WindowFilter;

    // The window at the rectangle every monitor stores, size included.
    void restorePlacement();
    void OnBnClickedClear();
    void OnBnClickedFreeze();
    // Appends to the traffic window and shows its end.
    void showText(const std::string& text);

    DebugCommPortHost* kernal;
    ComPort* comPort;
    std::string frozenText;
    // The last text shown ended with a carriage return: a line feed that follows
    // in the next read belongs to the same line end.
    bool pendingCarriageReturn = false;
    // Watches the window for its close box.
    WindowFilter* windowFilter = nullptr;
};
