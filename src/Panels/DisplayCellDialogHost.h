#pragma once
// The owner of the floating panels, implemented by the kernel: it keeps the list
// of panels, closes them, runs commands by id, answers command states, takes
// the keys typed into a panel and lends the scale panel its chart's measure.
#include <vector>

class DisplayCellDialog;

class DisplayCellDialogHost {
public:
    virtual ~DisplayCellDialogHost();

    // The panel asks to be closed (its close box). The host runs the panel's
    // toggle command. It is called from inside the panel's own event handling,
    // so the host lets go of the panel with DisplayCellDialog::deleteLater, never
    // with delete.
    virtual void displayCellDialogCloses(DisplayCellDialog* panel) = 0;
    // Runs the command of the command registry with that id; the answer is the
    // command entry's.
    virtual bool executeCommandById(int commandId) = 0;
    // The state of a command as a menu item shows it. The caller presets the
    // defaults: not checked, enabled, no check box.
    virtual void getCommandCheckAndEnableFlags(int commandId, bool& checked, bool& enabled, bool& hasCheckBox) = 0;
    // A key pressed or released in a panel or one of its cells, as the kernel's
    // key map names keys (platform/KeyCodes.h): the virtual-key code, the repeat
    // count and the key flags. True when the host used the key.
    virtual bool keyDown(int key, int repeatCount, unsigned flags) = 0;
    virtual bool keyUp(int key, int repeatCount, unsigned flags) = 0;
    // Metres per pixel of the active chart window's presentation library; false
    // while there is no chart window with a library. The scale panel's ruler
    // reads it at every paint.
    virtual bool getChartMetresPerPixel(double& metresPerPixel) = 0;

    // The panels in registration order; duplicates are kept, removal takes every
    // equal entry.
    void addDialog(DisplayCellDialog* panel);
    void removeDialog(DisplayCellDialog* panel);
    const std::vector<DisplayCellDialog*>& getDialogs() const { return dialogs; }

private:
    std::vector<DisplayCellDialog*> dialogs;
};
