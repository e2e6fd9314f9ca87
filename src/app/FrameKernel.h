#pragma once
// What the main frame asks of the kernel: the heartbeat's step, the settings
// written at close, fed text, menu commands and their states, and the fit of the
// chart window to the frame. The application links the frame to its kernel
// through this facet; tests link it to a double.
#include <string>

class FrameKernel {
public:
    virtual ~FrameKernel() = default;

    // One heartbeat's work; true when anything reported work.
    virtual bool singleStep() = 0;
    virtual void writeSettingsToRegistry() = 0;
    // Text fed from another process, as if received on the simulated port; false
    // when no simulated port is open to take it.
    virtual bool simulateReceivedCommString(const std::string& text) = 0;
    // Runs a menu command; a failing command has been reported once when this throws.
    virtual bool doCommandById(int commandId) = 0;
    virtual void getCommandCheckAndEnableFlags(int commandId, bool& checked, bool& enabled, bool& radio) = 0;
    // The chart window follows the frame's new size.
    virtual void autoFitMapViews() = 0;
};
