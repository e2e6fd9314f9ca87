/*
 * Runs a tab bar and a map list over one shared setting, the active map folder in KernalSettings.
 * A tab change writes that setting and refills both controls, while the list asks back through
 * getCurrentFolder and reports through userMapsChanged. OK copies the selected names into
 * m_chosen, where the caller finds them after the controls are gone.
 */
#include "UserMapDialog/SelectUserMapDlg.h"

#include "KernalSettings/KernalSettings.h"
#include "LanguageManager/LanguageManager.h"
#include "UserMapDialog/UserMapHosting.h"
#include "ZelvoDialog/CXTabCtrl.h"
#include "ZelvoDialog/LanguageTexts.h"

#include <QDialog>

using namespace zelvo::platform;

const DialogResource& SelectUserMapDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Select User Map";
        r.cx = 588;
        r.cy = 184;
        r.fontName = "MS Shell Dlg";
        r.style = DialogStyle::Resizable;
        r.controls = {
            {IDC_PROMPT, ControlKind::Static, 7, 7, 574, 8, "", 0},
            {IDC_TABS, ControlKind::Tab, 7, 19, 574, 19, "", 0},
            {IDC_LIST, ControlKind::ListView, 7, 38, 574, 118, "",
             ControlStyle::ExtendedSel | ControlStyle::Border | ControlStyle::NoSortHeader},
            {IDOK, ControlKind::DefPushButton, 477, 163, 50, 14, "OK", 0},
            {IDCANCEL, ControlKind::PushButton, 531, 163, 50, 14, "Cancel", 0},
        };
        return r;
    }();
    return resource;
}

SelectUserMapDlg::SelectUserMapDlg(QWidget* parent) : CResizingDialog(dialogTemplate(), parent) {
    // The factories have to be registered before the controls are created; the list also gets this
    // dialog as its host.
    setControlFactory(IDC_TABS, [](QWidget* p, const ControlResource&) -> QWidget* { return new CXTabCtrl(p); });
    setControlFactory(IDC_LIST, [this](QWidget* p, const ControlResource& c) -> QWidget* {
        return new UserMapListCtrl(*this, p, c.style);
    });
    anchorControl(IDC_TABS, GrowWidth);
    anchorControl(IDC_LIST, GrowWidth | GrowHeight);
    anchorControl(IDOK, MoveRight | MoveDown);
    anchorControl(IDCANCEL, MoveRight | MoveDown);
    connectCommand(IDC_TABS, Notify::SelChange, [this] { onTabChanged(); });
}

UserMapListCtrl* SelectUserMapDlg::list() const { return itemAs<UserMapListCtrl>(IDC_LIST); }

CXTabCtrl* SelectUserMapDlg::tabs() const { return itemAs<CXTabCtrl>(IDC_TABS); }

bool SelectUserMapDlg::onInitDialog() {
    CResizingDialog::onInitDialog();
    setUpUserMapFolderTabs(tabs());
    // The tabs are filled before the list opens, because getCurrentFolder answers from the tab
    // bar.
    repopulateTabCtrl();
    openUserMapList(list(), window(), RegistryKey, true);
    repopulateTabCtrl();
    setLanguageTexts(*this, "str_SELECTUSERMAPDLG_TITLE", {});
    // Without a prompt key the line is left blank and no language text is looked up.
    setItemText(IDC_PROMPT, m_promptKey.empty() ? std::string() : LanguageManager::getStr(m_promptKey));
    return true;
}

void SelectUserMapDlg::onOK() {
    // With no list or no selected row the choice is empty, yet the dialog still ends with IDOK, so
    // callers must test the names as well.
    if (const UserMapListCtrl* mapList = list()) m_chosen = mapList->getSelectedMaps();
    else m_chosen.clear();
    endDialog(IDOK);
}

void SelectUserMapDlg::onDestroy() {
    // Done ahead of the base class, while the list can still be looked up.
    closeUserMapList(list(), window(), RegistryKey);
    CResizingDialog::onDestroy();
}

void SelectUserMapDlg::userMapsChanged() {
    repopulateTabCtrl();
    if (UserMapListCtrl* mapList = list()) mapList->restoreScrollPosition();
}

int SelectUserMapDlg::getCurrentFolder() {
    const CXTabCtrl* tabBar = tabs();
    return tabBar ? tabBar->currentIndex() : -1;
}

void SelectUserMapDlg::repopulateTabCtrl() { fillUserMapFolderTabs(tabs(), "SelectUserMapDlg::repopulateTabCtrl"); }

void SelectUserMapDlg::onTabChanged() {
    const CXTabCtrl* tabBar = tabs();
    const int index = tabBar ? tabBar->currentIndex() : -1;
    if (index == -1) return;
    UserMapListCtrl* mapList = list();
    // The scroll position is saved while the old folder's rows are still listed. The setting then
    // changes before rePopulate, and the tabs come last.
    if (mapList) mapList->saveScrollPosition();
    KernalSettings::getInstance()->setActiveKDTMapFolder(index);
    if (mapList) mapList->rePopulate(false);
    repopulateTabCtrl();
}
