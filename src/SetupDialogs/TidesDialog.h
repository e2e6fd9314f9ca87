#pragma once
// The small modeless window that sets the date and time the tidal streams are
// shown for, or lets them follow the clock ("Now"), and shows the colour scale
// of the streams, which a click on it edits.
#include "SetupDialogs/TidesDialogManager.h"
#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/UpDownControl.h"

class SetupDialogsKernel;

class TidesDialog : public zelvo::platform::Dialog, public TidesDateTimeDisplay {
public:
    static constexpr int IDD = 135;
    static constexpr int IDC_DATE = 1002, IDC_HOUR = 1003, IDC_HOUR_SPIN = 1004, IDC_MINUTE = 1005,
                         IDC_MINUTE_SPIN = 1006, IDC_NOW = 1011, IDC_DATE_PLACEHOLDER = 1012, IDC_LEGEND = 1023;
    static const zelvo::platform::DialogResource& dialogTemplate();

    // Registers with the manager; neither the manager nor the kernel is owned,
    // and either may be null.
    TidesDialog(QWidget* parent, TidesDialogManager* manager, SetupDialogsKernel* kernel);
    // Leaves the manager when the window has not done so.
    ~TidesDialog() override;

    void setDateTime(int year, int month, int day, int hour, int minute, int second, bool recompute) override;
    // The shown date, hour and minute become the manager's (second 0); nothing
    // while the streams follow the clock or while an edit is empty.
    void applyDateTime();

    // The "Now" box was clicked: the kernel follows it, the fields follow the kernel.
    void OnNow();
    // The legend was clicked: the colour grade of the streams is edited.
    void OnLegend();
    // The close box or Escape: the kernel forgets the window, which deletes itself.
    void OnClose();

protected:
    bool onInitDialog() override;
    void onOK() override {}
    void onCancel() override { OnClose(); }
    void onDestroy() override;
    void onDrawItem(zelvo::platform::DrawItemInfo& info) override;

private:
    // An arrow of the hour or minute field: the manager's moment with that field
    // stepped is shown and applied; the control does not move by itself.
    bool onStep(int spinId, const zelvo::platform::UpDownControl::DeltaPos& notice);
    void updateNowState();
    void leaveManager();
    void tellKernelOnce();

    TidesDialogManager* m_manager;
    SetupDialogsKernel* m_kernel;
    bool m_kernelTold = false;
};
