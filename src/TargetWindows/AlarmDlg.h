#pragma once
// The alarm window: the kernel's alarm list, newest kinds on top, with one button
// that acknowledges every alarm. The kernel opens, refreshes and closes it from
// its half-second step.
#include "ZelvoDialog/CResizingDialog.h"

class CListCtrlEx;
class TargetWindowsKernel;

class AlarmDlg : public CResizingDialog {
public:
    static constexpr int IDD = 297;
    static constexpr int IDC_LIST = 1515;
    static constexpr int IDC_SOUND_NOTICE = 1516;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit AlarmDlg(TargetWindowsKernel* kernel, QWidget* parent = nullptr);

    // Puts the window on the screen above the chart, as it opens by itself: a
    // minimised or hidden one comes back, one shown under other windows comes
    // into sight, one brought up again stays above the other windows from
    // then on (above the program's own where the manager does not keep it
    // above), and none takes the keyboard from the navigator, who may be
    // typing in the chart or in another program (an alarm is acknowledged
    // only by a deliberate act).
    void showUnasked();
    // Refills the list when the alarms changed; every alarm of a kind that was
    // selected ends up selected.
    void refreshAlarms();
    void fillList();
    CListCtrlEx* list() const;
    // The close box: the kernel forgets the window, which deletes itself; nothing
    // is acknowledged.
    void OnClose();

protected:
    bool onInitDialog() override;
    // "Acknowledge" (also Enter).
    void onOK() override;
    void onCancel() override { OnClose(); }
    bool onPreTranslateKey(QWidget* target, QKeyEvent& event) override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;

private:
    // Whether the list shows the kernel's alarms as fillList would show them.
    static bool showsAlarms(const CListCtrlEx& alarms);

    TargetWindowsKernel* m_kernel;
};
