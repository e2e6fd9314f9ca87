#pragma once
// The three folders of the CM93 chart engine (system folder with the palette
// file, maps folder, attribute folder), chosen with the folder browser. The
// edits only show the folders; what is typed into them is not taken.
#include "platform/dialogs/Dialog.h"

#include <string>

class CM93e2FolderSetupDialog : public zelvo::platform::Dialog {
public:
    static constexpr int IDD = 199;
    static constexpr int IDC_SYSTEM_LABEL = 1395, IDC_SYSTEM = 1076, IDC_SYSTEM_BROWSE = 1077,
                         IDC_MAPS_LABEL = 1396, IDC_MAPS = 1078, IDC_MAPS_BROWSE = 1079, IDC_ATTR_LABEL = 1397,
                         IDC_ATTR = 1080, IDC_ATTR_BROWSE = 1081;
    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit CM93e2FolderSetupDialog(QWidget* parent = nullptr);

    void setAttrPath(const std::string& path) { attrPath = path; }
    void setMapsPath(const std::string& path) { mapsPath = path; }
    void setSystemPath(const std::string& path) { systemPath = path; }
    const std::string& getAttrPath() const { return attrPath; }
    const std::string& getMapsPath() const { return mapsPath; }
    const std::string& getSystemPath() const { return systemPath; }

    void showFolders();
    // The folder browser opened on the folder; a chosen folder replaces it.
    void browse(const std::string& title, std::string& folder);

protected:
    bool onInitDialog() override;

private:
    std::string attrPath;
    std::string mapsPath;
    std::string systemPath;
};
