// The 3D view and the chart window's depth layers: each chart window gets its
// layers (contours, the depth under the cursor, the surface for the 3D view);
// the 3D view opens and closes, follows the chart window from one view to the
// next, shows the own ship and the chart cursor, and takes each new mesh; the
// lighting and surface-colour commands work on it.
#include "ZelvoKernal/ZelvoKernal.h"

#include "MDIChildWnd/MCW.h"
#include "OGLView/OGLDialog.h"
#include "OGLView/OGLLightDialogs.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "Vessel/Vessel.h"
#include "ZelvoKernal/KernelDepthViews.h"
#include "platform/dialogs/CommonDialogs.h"

#include <QDialog>

#include <utility>

namespace {

// The kernel as the 3D view sees it.
class KernelOGLHost : public OGLDialogHost {
public:
    KernelOGLHost(ZelvoKernal& kernel, KernelDepthViews& views) : kernel(kernel), views(views) {}

    void oglDialogCloses() override { kernel.oglDialogCloses(); }
    // The surface the view shows is rebuilt at once, not at the chart's next paint.
    void resetTriangleAPI() override {
        kernel.resetTriangleAPI();
        MCW* window = kernel.getActiveMCW();
        if (window && views.getLayers()) views.getLayers()->updateOGLDialog(*window);
    }
    Vessel* getVessel() override { return kernel.getVessel(); }
    bool getArpaTargets(std::vector<ArpaTarget*>& targets) override { return kernel.getArpaTargets(targets); }

private:
    ZelvoKernal& kernel;
    KernelDepthViews& views;
};

} // namespace

// --- the depth views of the chart window ------------------------------------------------------

KernelDepthViews::KernelDepthViews(ZelvoKernal& kernel) : host(std::make_unique<KernelOGLHost>(kernel, *this)) {}

KernelDepthViews::~KernelDepthViews() {
    layers.reset();
    if (window) window->setDepthDBFilterDialog(nullptr);
}

void KernelDepthViews::install(MCW& chartWindow, OGLViewLink* view) {
    if (window && window != &chartWindow) window->setDepthDBFilterDialog(nullptr);
    layers.reset();
    window = &chartWindow;
    layers = std::make_unique<MCWDepthLayers>(chartWindow);
    chartWindow.setDepthDBFilterDialog(&filterDialog);
    if (view) layers->attachOGLDialog(view);
}

MCWDepthLayers* ZelvoKernal::getDepthLayers() const { return depthViews ? depthViews->getLayers() : nullptr; }

void ZelvoKernal::installDepthViews(MCW& window) {
    if (!depthViews) depthViews = std::make_unique<KernelDepthViews>(*this);
    depthViews->install(window, oglDialog);
}

// --- opening and closing the view ------------------------------------------------------------

void ZelvoKernal::cmOpen3DView() {
    if (oglDialog) {
        // The layers let go first, so that nothing hands the closing view a surface.
        if (MCWDepthLayers* layers = getDepthLayers()) layers->attachOGLDialog(nullptr);
        OGLDialog::deleteLater(std::unique_ptr<OGLDialog>(std::exchange(oglDialog, nullptr)));
    } else if (activeMCW && getDepthLayers()) {
        // The view places itself from its registry key as it is created.
        auto view = std::make_unique<OGLDialog>(&depthViews->getOGLHost());
        if (view->create(nullptr)) {
            view->window()->show();
            oglDialog = view.release();
            getDepthLayers()->attachOGLDialog(oglDialog);
        }
    }
    writeRegistryBool(ProductRegistryKey, "OpenGL Dialog open", oglDialog != nullptr);
}

// The view is handling its own close box: it is deleted once that is done.
void ZelvoKernal::oglDialogCloses() {
    if (oglDialog) cmOpen3DView();
}

void ZelvoKernal::delete3DView() {
    if (!oglDialog) return;
    if (MCWDepthLayers* layers = getDepthLayers()) layers->attachOGLDialog(nullptr);
    delete std::exchange(oglDialog, nullptr);
}

const QWidget* ZelvoKernal::oglViewWindow() const {
    return oglDialog && oglDialog->hasWindow() ? oglDialog->window() : nullptr;
}

// --- what the view is fed ----------------------------------------------------------------------

void ZelvoKernal::updateOwnShipIn3DView() {
    if (!oglDialog || !vessel) return;
    // The direction the chart draws the own ship in.
    oglDialog->setOwnShipHeading(vessel->getHeadingOrCourse());
    if (activeMCW) {
        const QPoint p = activeMCW->geo2Client(vessel->getOwnPosition().lastKnown());
        const int halfWidth = activeMCW->width() / 2;
        const int halfHeight = activeMCW->height() / 2;
        oglDialog->setOwnShipPosition(p.x() - halfWidth, halfHeight - p.y(), 0);
    }
    oglDialog->invalidateView();
}

void ZelvoKernal::setChartCursorIn3DView(const GeoPos& position) {
    if (!oglDialog || !oglDialog->hasWindow() || !activeMCW) return;
    const QPoint p = activeMCW->geo2Client(position);
    oglDialog->setChartCursor(p.x(), p.y());
}

void ZelvoKernal::handNewMeshTo3DView() {
    if (activeMCW && getDepthLayers()) getDepthLayers()->updateOGLDialog(*activeMCW);
}

// --- the view's commands --------------------------------------------------------------------------

void ZelvoKernal::cmChooseOGLLighting() {
    ChooseOGLLightning dialog(nullptr);
    dialog.doModal();
}

void ZelvoKernal::cmChooseOGLTriangleSurfaceColor() {
    if (!oglDialog) return;
    COLORREF colour = oglDialog->getTriangleSurfaceColor();
    if (!zelvo::platform::chooseColor(mainWindow(), colour)) return;
    oglDialog->setTriangleSurfaceColor(colour);
    if (activeMCW) activeMCW->forceRepaintOfAllObjects();
}
