#pragma once
// The AIS watch list: the MMSI numbers whose targets raise an alarm within the
// alarm distance, the distance and the on/off switch. Additions and removals are
// stored and saved at once; distance and switch on OK.
#include "platform/dialogs/Dialog.h"

class CListCtrlEx;

class AISAlertsDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 367;
    static constexpr int IDC_ACTIVE = 1681;
    static constexpr int IDC_DIST_STATIC = 1751;
    static constexpr int IDC_DIST = 1749;
    static constexpr int IDC_DIST_SPIN = 1750;
    static constexpr int IDC_LIST = 1745;
    static constexpr int IDC_ADD = 1747;
    static constexpr int IDC_REMOVE = 1748;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit AISAlertsDlg(QWidget* parent = nullptr);

    void fillList();
    void OnAdd();
    void OnRemove();
    CListCtrlEx* list() const;

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onKickIdle() override;

private:
    int m_alarmDistance;
};
