// Sailing the active route (restart, next and previous waypoint, sailing
// backwards, reversing it), the three route dialogs and the route information
// panel with its graph.
#include "ZelvoKernal/ZelvoKernal.h"

#include "GuiUtility/APIUtility.h"
#include "MDIChildWnd/MCW.h"
#include "Panels/RouteInfoDlg.h"
#include "RouteDialogs/RouteDialogKernel.h"
#include "RouteDialogs/RouteEditorDlg.h"
#include "RouteDialogs/RouteSettingsDlg.h"
#include "RouteDialogs/RouteSetupDlg.h"
#include "RouteManager/RouteManager.h"
#include "Vessel/Vessel.h"

#include <QDialog>

#include <memory>

namespace {

constexpr char RouteInfoOpenFlag[] = "Route Info open";
// The graph takes four fifths of the panel's width while it is shown.
constexpr int RouteGraphWidthFactor = 5;

// The route dialogs ask for the vessel whenever they compute, so they follow a
// vessel that is replaced while they are open.
class KernelRouteDialogKernel : public RouteDialogKernel {
public:
    explicit KernelRouteDialogKernel(const ZelvoKernal& kernel) : kernel(kernel) {}
    const Vessel* getVessel() const override { return kernel.getVessel(); }

private:
    const ZelvoKernal& kernel;
};

} // namespace

// --- sailing ---------------------------------------------------------------------------------

// Without an active route, or without an own vessel to sail it from, the
// commands do nothing and nothing is repainted.
bool ZelvoKernal::routeSailingPossible() const {
    return vessel && RouteManager::getInstance()->getActiveRoute() != -1;
}

// The next waypoint is chosen from where the ship is; while that is not known,
// from where it is at the first current position.
void ZelvoKernal::restartRouteSailingFromVessel() {
    if (!vessel) return;
    RouteManager* routes = RouteManager::getInstance();
    if (const std::optional<GeoPos> here = vessel->getOwnPosition().current())
        routes->restartRouteSailing(*here, vessel->getHeadingOrCourse());
    else
        routes->restartRouteSailingAtNextUpdate();
}

void ZelvoKernal::cmRestartRouteSailing() {
    if (!routeSailingPossible()) return;
    restartRouteSailingFromVessel();
    forceRepaintOfAllObjects();
}

// A step starts the leg where the ship is; while that is not known the leg
// runs from the waypoint before, never from where the ship was last seen.
void ZelvoKernal::cmSelectNextWP() {
    if (!routeSailingPossible()) return;
    const std::optional<GeoPos> here = vessel->getOwnPosition().current();
    RouteManager::getInstance()->selectNextWaypoint(here.value_or(GeoPos()), here.has_value());
    forceRepaintOfAllObjects();
}

void ZelvoKernal::cmSelectPrevWP() {
    if (!routeSailingPossible()) return;
    const std::optional<GeoPos> here = vessel->getOwnPosition().current();
    RouteManager::getInstance()->selectPreviousWaypoint(here.value_or(GeoPos()), here.has_value());
    forceRepaintOfAllObjects();
}

void ZelvoKernal::cmSailBackwards() {
    if (!routeSailingPossible()) return;
    RouteManager* routes = RouteManager::getInstance();
    routes->setSailBackwards(!routes->getSailBackwards());
    forceRepaintOfAllObjects();
}

void ZelvoKernal::cmReverseRoute() {
    if (!routeSailingPossible()) return;
    RouteManager* routes = RouteManager::getInstance();
    routes->reverseRoute(routes->getActiveRoute());
    forceRepaintOfAllObjects();
}

// --- the route dialogs --------------------------------------------------------------------------

void ZelvoKernal::cmShowRouteSettingsDialog() {
    RouteSettingsDlg dialog(nullptr);
    dialog.doModal();
    forceRepaintOfAllObjects();
}

void ZelvoKernal::cmShowEditRouteDetailsDlg() {
    const KernelRouteDialogKernel host(*this);
    RouteEditorDlg dialog(activeMCW, &host);
    dialog.setRouteId(RouteManager::getInstance()->getActiveRoute());
    dialog.doModal();
}

// The information panel follows the active route: it closes when there is none
// and opens when another route became active, which is sailed from the vessel.
void ZelvoKernal::cmShowRouteSetupDialog() {
    RouteManager* routes = RouteManager::getInstance();
    const std::int32_t before = routes->getActiveRoute();
    {
        const KernelRouteDialogKernel host(*this);
        RouteSetupDlg dialog(activeMCW, &host);
        dialog.doModal();
    }
    const std::int32_t after = routes->getActiveRoute();
    if (after == -1) {
        if (routeInfoDialog) cmShowRouteInfoDialog();
    } else if (after != before) {
        restartRouteSailingFromVessel();
        if (!routeInfoDialog) cmShowRouteInfoDialog();
    }
    forceRepaintOfAllObjects();
}

// --- the route information panel ------------------------------------------------------------------

void ZelvoKernal::cmShowRouteInfoDialog() {
    if (closePanelIfOpen(routeInfoDialog, RouteInfoOpenFlag)) return;
    routeInfoDialog = showPanel(std::make_unique<RouteInfoDlg>(this, mainWindow()), RouteInfoOpenFlag);
}

void ZelvoKernal::cmShowRouteGraph() {
    RouteManager* routes = RouteManager::getInstance();
    const bool shown = !routes->getShowRouteGraph();
    routes->setShowRouteGraph(shown);
    if (!routeInfoDialog) return;
    RECT rect = APIUtility::windowRect(routeInfoDialog->window());
    const int width = rect.right - rect.left;
    rect.right = rect.left + (shown ? width * RouteGraphWidthFactor : width / RouteGraphWidthFactor);
    routeInfoDialog->setWindowRect(rect);
    routeInfoDialog->layoutCells();
}
