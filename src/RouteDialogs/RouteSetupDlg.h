#pragma once
// The route list: every route with a check box on the active one, and buttons to
// activate, reverse, rename, delete and show the details of the selected routes.
// Every action takes effect at once; restarting route sailing after a change of
// the active route is the kernel's, after the dialog has closed.
#include "ZelvoDialog/CResizingDialog.h"

class RouteDialogKernel;
class RouteSetupListCtrl;

class RouteSetupDlg : public CResizingDialog {
public:
    static constexpr int IDD = 293;
    static constexpr int IDC_DELETE = 1090;
    static constexpr int IDC_DETAILS = 1091;
    static constexpr int IDC_ROUTE_LIST = 1485;
    static constexpr int IDC_ACTIVATE = 1488;
    static constexpr int IDC_RENAME = 1489;
    static constexpr int IDC_REVERSE = 1490;

    static const zelvo::platform::DialogResource& dialogTemplate();

    // The kernel is passed on to the route details dialog.
    RouteSetupDlg(QWidget* parent, const RouteDialogKernel* kernel);

    RouteSetupListCtrl* list() const;
    void fillList();
    void OnBnClickedButActivate();
    void OnBnClickedButReverse();
    void OnBnClickedButRename();
    void OnBnClickedButDelete();
    void OnBnClickedButDetails();

protected:
    bool onInitDialog() override;
    // Enter does nothing here; the close button ends the dialog.
    void onOK() override {}
    void onKickIdle() override;
    void onSize(zelvo::platform::SizeType type, int width, int height) override;

private:
    const RouteDialogKernel* m_kernel;
};
