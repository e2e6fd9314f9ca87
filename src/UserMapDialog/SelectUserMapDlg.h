#pragma once
// The user-map chooser: the map folders as tabs above the list of the current
// folder's maps, where the user picks the maps an operation goes to (the copy and
// move of the objects inside a chart area). Clicks only select rows; changing the
// tab changes the program's current map folder.
#include "UserMapDialog/UserMapListCtrl.h"
#include "ZelvoDialog/CResizingDialog.h"

#include <string>
#include <vector>

class CXTabCtrl;

class SelectUserMapDlg : public CResizingDialog, public UserMapListCtrlHost {
public:
    static constexpr int IDD = 349;
    static constexpr int IDC_PROMPT = 1320;
    static constexpr int IDC_TABS = 1319;
    static constexpr int IDC_LIST = 1212;
    static constexpr const char* RegistryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\Select UserMap View";

    static const zelvo::platform::DialogResource& dialogTemplate();

    explicit SelectUserMapDlg(QWidget* parent = nullptr);

    // The language key of the prompt line; set before the dialog runs.
    void setPromptKey(const std::string& key) { m_promptKey = key; }
    // The names of the rows selected at OK (possibly none).
    const std::vector<std::string>& getSelectedMaps() const { return m_chosen; }

    UserMapListCtrl* list() const;
    CXTabCtrl* tabs() const;

    // UserMapListCtrlHost
    void userMapsChanged() override;
    int getCurrentFolder() override;

protected:
    bool onInitDialog() override;
    void onOK() override;
    void onDestroy() override;

private:
    void repopulateTabCtrl();
    void onTabChanged();

    std::string m_promptKey;
    std::vector<std::string> m_chosen;
};
