#pragma once
// The light-sector display: on or off, the sectors' radius in pixels and their
// transparency. Every change goes to the kernel settings at once, so the chart
// shows it while the dialog is open; Cancel puts back what was there when the
// dialog opened.
#include "platform/dialogs/Dialog.h"

class LightSectorsDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 350;
    static constexpr int IDC_SHOW = 1530, IDC_RADIUS_LABEL = 1607, IDC_RADIUS = 1608, IDC_RADIUS_SPIN = 1609,
                         IDC_RADIUS_UNIT = 1452, IDC_TRANSPARENCY_LABEL = 1428, IDC_TRANSPARENCY = 1324,
                         IDC_TRANSPARENCY_SPIN = 1325, IDC_PERCENT = 1453;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit LightSectorsDlg(QWidget* parent = nullptr);

    // Check box, radius and transparency to the kernel settings, in this order.
    void applyAll();

protected:
    bool onInitDialog() override;
    void onKickIdle() override;
    void onOK() override;
    void onCancel() override;

private:
    // The up-down's position, after it took a number typed into its edit.
    int position(int editId, int upDownId);

    bool initialShow = false;
    int initialRadius = 100;
    int initialTransparency = 50;
};
