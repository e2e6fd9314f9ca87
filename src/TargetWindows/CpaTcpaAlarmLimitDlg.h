#pragma once
// The collision limits: the CPA distance and the TCPA time below which a target
// raises its collision alarm.
#include "ZelvoDialog/ZelvoDialog.h"

class CpaTcpaAlarmLimitDlg : public ZelvoDialog {
public:
    static constexpr int IDD = 352;
    static constexpr int IDC_CPA = 1618;
    static constexpr int IDC_CPA_SPIN = 1619;
    static constexpr int IDC_TCPA = 1620;
    static constexpr int IDC_CPA_STATIC = 1621;
    static constexpr int IDC_TCPA_STATIC = 1622;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit CpaTcpaAlarmLimitDlg(QWidget* parent = nullptr);

protected:
    bool onInitDialog() override;
    void onOK() override;
};
