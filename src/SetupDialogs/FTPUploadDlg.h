#pragma once
// The settings of the periodic FTP upload of the chart picture and the target
// table, with a trial upload. The password is kept sealed in the settings.
#include "Registry/SettingsPaths.h"
#include "platform/dialogs/Dialog.h"

#include <string>

class FTPUploadDlg : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 291;
    static constexpr int IDC_ACTIVE = 1373, IDC_SERVER = 1366, IDC_FILE = 1371, IDC_TABLE_FILE = 1375, IDC_USER = 1367,
                         IDC_PASSWORD = 1368, IDC_INTERVAL = 1372, IDC_RESIZE = 1374, IDC_TEST = 1370,
                         IDC_SERVER_STATIC = 1432, IDC_FILE_STATIC = 1433, IDC_USER_STATIC = 1434,
                         IDC_PASSWORD_STATIC = 1435, IDC_INTERVAL_STATIC = 1436, IDC_RESIZE_STATIC = 1437,
                         IDC_TABLE_FILE_STATIC = 1438;
    // Defaults of the values; the server is a reserved name that reaches nobody
    // until the user enters one.
    static constexpr char DefaultServer[] = "ftp.zelvo.example";
    static constexpr char DefaultUserName[] = "zelvo";
    static constexpr char DefaultStoredPassword[] = "OurVault";
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit FTPUploadDlg(QWidget* parent = nullptr);

    // The trial upload with the values as they stand in the controls.
    void onTestClicked();

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onKickIdle() override;
};
