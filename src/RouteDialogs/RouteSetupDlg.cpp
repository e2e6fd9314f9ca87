/*
 * Shows the routes in a list and applies the buttons to the selected rows. The handlers take
 * copies of the selected routes from the list, call the route manager with their ids and, where
 * the list may look different afterwards, refill it. The dialog keeps no route data of its own:
 * the rows come from the manager at every fillList. onKickIdle matches the buttons to the
 * selection, while the handlers check the selection again themselves.
 */
#include "RouteDialogs/RouteSetupDlg.h"

#include "Exceptions/Logger.h"
#include "LanguageManager/LanguageManager.h"
#include "RouteDialogs/RouteEditorDlg.h"
#include "RouteDialogs/RouteSetupListCtrl.h"
#include "RouteManager/RouteManager.h"
#include "ZelvoDialog/LanguageTexts.h"
#include "ZelvoDialog/SimpleInputDialog.h"

#include <QDialog>

using namespace zelvo::platform;

const DialogResource& RouteSetupDlg::dialogTemplate() {
    static const DialogResource resource = [] {
        DialogResource r;
        r.id = IDD;
        r.caption = "Rute Opsætning";
        r.cx = 246;
        r.cy = 156;
        r.style = DialogStyle::Resizable;
        // The captions are starting texts, replaced in onInitDialog by those of the chosen
        // language. IDCANCEL serves as the close button, so no handler for it is connected here.
        r.controls = {
            {IDC_ACTIVATE, ControlKind::PushButton, 7, 7, 50, 14, "Aktiver"},
            {IDC_REVERSE, ControlKind::PushButton, 7, 25, 50, 14, "Vend"},
            {IDC_RENAME, ControlKind::PushButton, 7, 43, 50, 14, "Omdøb"},
            {IDC_DELETE, ControlKind::PushButton, 7, 61, 50, 14, "Slet"},
            {IDC_DETAILS, ControlKind::PushButton, 7, 79, 50, 14, "Detaljer"},
            {IDC_ROUTE_LIST, ControlKind::ListView, 64, 7, 175, 124, "", ControlStyle::Border | ControlStyle::TabStop},
            {IDCANCEL, ControlKind::PushButton, 189, 135, 50, 14, "Luk"},
        };
        return r;
    }();
    return resource;
}

RouteSetupDlg::RouteSetupDlg(QWidget* parent, const RouteDialogKernel* kernel)
    : CResizingDialog(dialogTemplate(), parent), m_kernel(kernel) {
    // The template only asks for a plain list view; this puts a RouteSetupListCtrl in its place,
    // which list() relies on when it looks the control up by that type.
    subclassControl<RouteSetupListCtrl>(IDC_ROUTE_LIST);
    // The list takes up the extra space when the dialog grows and the close button keeps to the
    // lower right corner. The action buttons have no anchor set here.
    anchorControl(IDC_ROUTE_LIST, GrowWidth | GrowHeight);
    anchorControl(IDCANCEL, MoveRight | MoveDown);
    connectCommand(IDC_ACTIVATE, Notify::Clicked, [this] { OnBnClickedButActivate(); });
    connectCommand(IDC_REVERSE, Notify::Clicked, [this] { OnBnClickedButReverse(); });
    connectCommand(IDC_RENAME, Notify::Clicked, [this] { OnBnClickedButRename(); });
    connectCommand(IDC_DELETE, Notify::Clicked, [this] { OnBnClickedButDelete(); });
    connectCommand(IDC_DETAILS, Notify::Clicked, [this] { OnBnClickedButDetails(); });
}

RouteSetupListCtrl* RouteSetupDlg::list() const { return itemAs<RouteSetupListCtrl>(IDC_ROUTE_LIST); }

bool RouteSetupDlg::onInitDialog() {
    CResizingDialog::onInitDialog();
    setCaption(languageText("str_ROUTESETUPDLG_TITLE"));
    setItemText(IDC_ACTIVATE, languageText("str_ROUTESETUPDLG_BUT_ACTIVATE"));
    setItemText(IDC_REVERSE, languageText("str_ROUTESETUPDLG_BUT_REVERSE"));
    setItemText(IDC_RENAME, languageText("str_ROUTESETUPDLG_BUT_RENAME"));
    setItemText(IDC_DELETE, languageText("str_ROUTESETUPDLG_BUT_DELETE"));
    setItemText(IDC_DETAILS, languageText("str_ROUTESETUPDLG_BUT_DETAILS"));
    setItemText(IDCANCEL, languageText("str_ROUTESETUPDLG_BUT_CLOSE"));
    if (RouteSetupListCtrl* routes = list()) {
        // The columns must exist before fillList, because filling writes the route name into
        // column 1 and then sizes the columns.
        routes->insertColumn(0, languageText("str_ROUTESETUPDLG_ACTIVE_COL"), 40, Qt::AlignHCenter);
        routes->insertColumn(1, languageText("str_ROUTESETUPDLG_NAME_COL"));
    }
    fillList();
    return true;
}

void RouteSetupDlg::fillList() {
    if (RouteSetupListCtrl* routes = list()) routes->fill();
}

void RouteSetupDlg::onKickIdle() {
    CResizingDialog::onKickIdle();
    const RouteSetupListCtrl* routes = list();
    // A missing list counts as nothing selected, which disables all five buttons. With two routes
    // selected only reverse and delete are enabled, since the other three work on a single route.
    const std::size_t selected = routes ? routes->getSelectedItems().size() : 0;
    enableItem(IDC_ACTIVATE, selected == 1);
    enableItem(IDC_REVERSE, selected >= 1);
    enableItem(IDC_RENAME, selected == 1);
    enableItem(IDC_DELETE, selected >= 1);
    enableItem(IDC_DETAILS, selected == 1);
}

void RouteSetupDlg::onSize(SizeType type, int width, int height) {
    CResizingDialog::onSize(type, width, height);
    // The base class handles the new size first, then the columns are fitted again. The list is
    // tested because a size change may arrive while there is none.
    if (RouteSetupListCtrl* routes = list()) routes->sizeColumns();
}

void RouteSetupDlg::OnBnClickedButActivate() {
    RouteSetupListCtrl* routes = list();
    if (!routes) return;
    const std::vector<RouteEntry> selected = routes->getSelectedRoutes();
    if (selected.size() != 1) return;
    RouteManager* manager = RouteManager::getInstance();
    // Works as a switch: if route 7 is active and selected, -1 is set and no route is active; if
    // route 3 is selected instead, it takes the place of route 7.
    manager->setActiveRoute(manager->getActiveRoute() == selected[0].routeId ? -1 : selected[0].routeId);
    fillList();
}

void RouteSetupDlg::OnBnClickedButReverse() {
    RouteSetupListCtrl* routes = list();
    // There is no refill afterwards: reversing changes neither the id nor the name of a route, so
    // the rows stay correct and the selection is kept.
    if (!routes) return;
    // Store failures are not reported; the list shows what the store holds.
    for (const RouteEntry& route : routes->getSelectedRoutes()) RouteManager::getInstance()->reverseRoute(route.routeId);
}

void RouteSetupDlg::OnBnClickedButRename() {
    RouteSetupListCtrl* routes = list();
    if (!routes) return;
    const std::vector<RouteEntry> selected = routes->getSelectedRoutes();
    if (selected.size() != 1) return;
    SimpleInputDialog input(window());
    input.setTitle(languageText("str_ROUTESETUPDLG_RENAME_TITLE"));
    input.setPrompt(languageText("str_ROUTESETUPDLG_RENAME_STATIC"));
    input.setValue(selected[0].routeName);
    // The name is stored only after OK, because the left side is tested first; Cancel therefore
    // neither stores nor logs. The list is refilled in either case.
    if (input.doModal() == IDOK && !RouteManager::getInstance()->setRouteName(selected[0].routeId, input.getValue()))
        ZELVO_LOG("RouteSetupDlg::OnBnClickedButRename",
                  "error, failed to change name for route with id = " + std::to_string(selected[0].routeId));
    fillList();
}

void RouteSetupDlg::OnBnClickedButDelete() {
    RouteSetupListCtrl* routes = list();
    if (!routes) return;
    // The routes are copied before the question is asked, so exactly those selected at that moment
    // are deleted. One answer covers them all, and anything but yes leaves them alone.
    const std::vector<RouteEntry> selected = routes->getSelectedRoutes();
    if (selected.empty()) return;
    if (askQuestionBox(window(), "str_ROUTESETUPDLG_DELETE_WARNING") != IDYES) return;
    for (const RouteEntry& route : selected) RouteManager::getInstance()->deleteRoute(route.routeId);
    // The result of each deletion is not looked at; a route that could not be deleted simply shows
    // up again in the refilled list.
    fillList();
}

void RouteSetupDlg::OnBnClickedButDetails() {
    RouteSetupListCtrl* routes = list();
    if (!routes) return;
    const std::vector<RouteEntry> selected = routes->getSelectedRoutes();
    if (selected.size() != 1 || selected[0].routeId == -1) return;
    RouteEditorDlg details(window(), m_kernel);
    // The route is set before doModal, which returns only when the details dialog has been closed.
    // The kernel pointer is handed on unchanged and may be null.
    details.setRouteId(selected[0].routeId);
    details.doModal();
}
