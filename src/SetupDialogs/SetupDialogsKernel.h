#pragma once
// What the modeless dialogs of this folder need of the kernel that opens them.
// The kernel implements it; the dialogs hold a pointer to it and never own it.

class SetupDialogsKernel {
public:
    virtual ~SetupDialogsKernel() = default;

    // Whether the tidal streams follow the current time ("Now").
    virtual bool getAutoTidalUpdate() const = 0;
    virtual void setAutoTidalUpdate(bool on) = 0;
    // The active chart window, when there is one, redraws every object.
    virtual void forceRepaintOfAllObjects() = 0;
    // The tides dialog closes (it deletes itself): the kernel forgets it.
    virtual void tidesDialogCloses() = 0;
};
