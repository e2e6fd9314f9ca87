#pragma once
// The settings-files dialog: the named settings snapshots (files "<name>.zrg" in
// the program folder) are listed, made from the current settings, deleted, or
// chosen to be applied at the next start (copied to "NewRegUpd.urg").
#include "ZelvoDialog/CResizingDialog.h"

#include <cstdint>
#include <string>

class ManageRegistryFilesDlg : public CResizingDialog {
public:
    static constexpr int IDD = 356;
    static constexpr int IDC_FILE_LIST = 1654;
    static constexpr int IDC_NEW = 1089;
    static constexpr int IDC_DELETE = 1090;

    // Where the access code of the hidden factory-settings function is kept
    // (under the product key); without it the code is FactoryAccessCodeDefault.
    static constexpr const char* SettingsKey = "Manage Settings";
    static constexpr const char* FactoryAccessCodeValue = "factory settings access code";
    static constexpr const char* FactoryAccessCodeDefault = "quirlpod";
    // The largest snapshot copied: a snapshot of the program's settings is some
    // hundreds of keys and values, well under a megabyte, and the settings
    // store applies none of more than 200,000 values.
    static constexpr std::uintmax_t MaxSnapshotFileBytes = 64u * 1024 * 1024;

    explicit ManageRegistryFilesDlg(QWidget* parent = nullptr);

    void fillFileList();
    void OnBnClickedOk();
    void OnBnClickedNew();
    void OnBnClickedDelete();
    // Saves the current settings as the factory settings, after the access code.
    void makeFactorySettingsFile();

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onKickIdle() override;
    // Ctrl and Shift held together (the way to the factory-settings function).
    virtual bool controlAndShiftHeld() const;

private:
    std::string selectedName() const;
    std::string snapshotPath(const std::string& name) const;
    // The snapshot file the list names (its extension in any case); empty when gone.
    std::string listedSnapshotFile(const std::string& name) const;

    std::string m_systemPath;
    // The name entered last in the New action.
    std::string m_lastName;
    bool m_makingFactoryFile = false;
};
