#pragma once
// The drawing toolbox: a small floating window of 23 picture buttons in two
// columns that give one-click access to the editing commands and the chart
// tools. A button whose mode is active shows a light red background. Key presses
// go to the kernel's key map first, so the shortcuts work while the toolbox has
// the focus. It has no close box: the kernel's show-toolbox command closes it.
#include "FastPlotEditor/DrawToolboxHost.h"
#include "ZelvoDialog/CButtonST.h"
#include "platform/dialogs/Dialog.h"

#include <array>

class DrawToolboxDialog;

class ToolboxButton : public CButtonST {
public:
    explicit ToolboxButton(QWidget* parent = nullptr) : CButtonST(parent) {}
};

class DrawToolboxDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 158;
    static constexpr const char* RegistryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Draw ToolBox";
    static constexpr COLORREF LitColor = RGB(255, 183, 183);

    struct Button {
        int id, row, column, largeBitmap, smallBitmap;
        const char* tooltipKey;
    };
    static const std::array<Button, 23>& buttons();
    static const zelvo::platform::DialogResource& dialogTemplate();

    DrawToolboxDialog(DrawToolboxHost* kernal, bool largeIcons, QWidget* parent = nullptr);

    void updateButtonStates();
    void layoutButtons();
    void setLargeIcons(bool large);
    bool getLargeIcons() const { return largeIcons; }

protected:
    bool onInitDialog() override;
    void onDestroy() override;
    // Only the kernel closes the toolbox: Enter and Escape do not.
    void onOK() override {}
    void onCancel() override {}

private:
    friend class ToolboxEventFilter;
    void pressed(int id);
    // A key the kernel did not use is left to the window (false).
    bool key(const QKeyEvent& event, bool down);
    void moved();

    DrawToolboxHost* kernal;
    bool initialised = false;
    bool largeIcons;
    QObject* moveWatcher = nullptr;
};

// Registers the toolbox's own button pictures (large and small, magenta
// transparent) once per process.
void registerToolboxPictures();
