#pragma once
// The user-map manager: the map folders as tabs above the list of the current
// folder's maps, and the buttons that show, hide, create, delete, rename,
// describe, move, import, export, smooth, repair and copy depths of user maps.
// The store (FastPlotDB) is the single source of truth; the dialog refreshes its
// list and tabs after every change.
#include "UserMapDialog/UserMapListCtrl.h"
#include "ZelvoDialog/CResizingDialog.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

class CProgressWnd;
class CXTabCtrl;

class UserMapDialog : public CResizingDialog, public UserMapListCtrlHost {
public:
    static constexpr int IDD = 242;
    static constexpr int IDC_TABS = 1319;
    static constexpr int IDC_LIST = 1212;
    static constexpr int IDC_OPEN = 1223;
    static constexpr int IDC_CLOSE = 1224;
    static constexpr int IDC_OPEN_ALL = 1219;
    static constexpr int IDC_CLOSE_ALL = 1221;
    static constexpr int IDC_NEW = 1213;
    static constexpr int IDC_DELETE = 1214;
    static constexpr int IDC_RENAME = 1216;
    static constexpr int IDC_DESCRIPTION = 1217;
    static constexpr int IDC_IMPORT = 1215;
    static constexpr int IDC_EXPORT = 1218;
    static constexpr int IDC_MOVE_TO_FOLDER = 1220;
    static constexpr int IDC_RENAME_FOLDER = 1222;
    static constexpr int IDC_SMOOTH_NORMAL = 1226;
    static constexpr int IDC_SMOOTH_EXTRA = 1227;
    static constexpr int IDC_REPAIR = 1225;
    static constexpr int IDC_EXPORT_TO_DEPTHDB = 1228;
    static constexpr int IDC_EXPORT_TO_TEXT = 1229;
    static constexpr int IDB_TAB_IMAGES = 285;
    static constexpr int TabImageWidth = 30;
    static constexpr int TabImageCount = 8;
    static constexpr const char* RegistryKey = "SOFTWARE\\Zelvo\\Zelvo-C III\\UserMap View";

    static const zelvo::platform::DialogResource& dialogTemplate();
    // The eight folder-state images side by side, 30 pixels each, on black (the
    // transparent colour): none, active, active+ARPA, active+ARPA+shown,
    // active+shown, ARPA, ARPA+shown, shown.
    static QImage tabImageStrip();
    // The image of a folder by what it holds (folders from 12 on always 0).
    static int tabImageIndex(int folder, bool holdsActive, bool holdsArpa, bool holdsShown);

    explicit UserMapDialog(QWidget* parent = nullptr);

    UserMapListCtrl* list() const;
    CXTabCtrl* tabs() const;

    // UserMapListCtrlHost
    void userMapsChanged() override { repopulateTabCtrl(); }
    int getCurrentFolder() override;

    void repopulateTabCtrl();
    // The question of the Delete and Repair buttons about the selected maps; "-error-" without any.
    std::string buildSelectedMapsQuestion(const std::string& first, const std::string& noun, const std::string& more,
                                          const std::string& last) const;
    void renameMap(const std::string& oldName, const std::string& newName);

    // Imports the chosen files and map folders one after the other (the Import button's run).
    void importMaps(const std::vector<std::string>& paths);
    std::string importKDTFile(const std::string& path, CProgressWnd* progress, int share, const std::string& text);
    std::string importKLWFile(const std::string& path, CProgressWnd* progress, int share, const std::string& text);
    std::string importTextFile(const std::string& path);
    std::string importMaxSeaASCIIFile(const std::string& path);
    std::string importMaxSeaPTFFile(const std::string& path, CProgressWnd* progress, int share, const std::string& text);
    std::string importRS2800File(const std::string& path);
    std::string importXyzFile(const std::string& path);
    std::string importUTMXyzFile(const std::string& path);

    // The XYZ layout of this dialog's runs (0 not chosen, 1 UTM, 2 geographic) and the UTM zone.
    int xyzFileFormat = 0;
    int utmZoneNumber = 32;
    char utmZoneDesignator = 'V';

    // The Ctrl and Shift keys as they are at the moment asked (replaced by tests).
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;

protected:
    bool onInitDialog() override;
    void onKickIdle() override;
    void onDestroy() override;

private:
    void refresh();
    std::vector<std::string> selectedMaps() const;
    bool ctrlDown() const;
    bool shiftDown() const;
    void onTabChanged();
    void onShowSelected(bool show);
    void onShowAll(bool show);
    void onNewMap();
    void onRename();
    void OnBnClickedButChangeDescription();
    void onDelete();
    void OnBnClickedButExportUsermap();
    void onMoveToFolder();
    void onRenameFolder();
    void onSmooth(bool extra);
    void onRepair();
    void OnBnClickedButExportToDepthdb();
    void onExportToText();
    void onImport();
    // Every map of every folder (Yes), the selected ones (No), or nothing (Cancel).
    bool askAllMaps(const std::string& title, const std::string& textKey, std::vector<std::string>& maps);
};
