// The one chart window: building each kind, swapping it, fitting it.
#include "ZelvoKernal/ZelvoKernal.h"

#include "ChartViewDialogs/C2D3DSetupDlg.h"
#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/ZelvoPalette.h"
#include "PresLib/Mercator.h"
#include "TerrainBase/TerrainBase.h"
#include "Vessel/Vessel.h"
#include "ZelvoKernal/KernalFrame.h"
#include "platform/WaitCursor.h"

#include <QLayout>
#include <QMainWindow>

#include <memory>

namespace {

// Every chart window and library shares this key, so centre, scale, mode and
// mouse mapping carry over from one kind to the next.
constexpr char MapViewKey[] = "SOFTWARE\\Zelvo\\Zelvo-C III\\MapView";

constexpr int ViewLeft = 10, ViewTop = 10, ViewWidth = 100, ViewHeight = 100;

} // namespace

// --- building the windows -------------------------------------------------------------

namespace {

// The window on the shared key, with the kernel's three facets, as a child of
// the frame at the given rectangle.
std::unique_ptr<MCW> makeChartWindow(ZelvoKernal& kernel, const std::string& title, int left, int top, int width,
                                     int height) {
    auto window = std::make_unique<MCW>(MapViewKey, kernel.mainWindow());
    window->setKernal({&kernel, &kernel, &kernel, &kernel});
    window->setWindowTitle(QString::fromStdString(title));
    window->setGeometry(left, top, width, height);
    return window;
}

} // namespace

MCW* ZelvoKernal::createMercatorMCW(const std::string& title, int left, int top, int width, int height) {
    try {
        std::unique_ptr<MCW> window = makeChartWindow(*this, title, left, top, width, height);
        window->setPresLib(std::make_unique<Mercator>(MapViewKey, this, screenWidthMM, screenHeightMM));
        initializeTidalCalculations(*window->getPresLib());
        if (palette) window->setPalette(palette->getIndex());
        window->show();
        return window.release();
    } catch (const ZelvoCException& e) {
        ZELVO_LOG_CAUGHT("ZelvoKernal::createMercatorMCW", e);
    } catch (const std::exception& e) {
        ZELVO_LOG("ZelvoKernal::createMercatorMCW", std::string("could not create the chart window: ") + e.what());
    }
    return nullptr;
}

namespace {

MCW* createTerrainMCW(ZelvoKernal& kernel, int kind, int screenWidthMM, int screenHeightMM, const ZelvoPalette* palette,
                      const std::string& title, int left, int top, int width, int height) {
    std::unique_ptr<MCW> window = makeChartWindow(kernel, title, left, top, width, height);
    auto terrain = std::make_unique<TerrainBase>(MapViewKey, &kernel, screenWidthMM, screenHeightMM);
    terrain->createDBManager(kind, TerrainBase::tileFolder(kind));
    window->setPresLib(std::move(terrain));
    kernel.initializeTidalCalculations(*window->getPresLib());
    if (palette) window->setPalette(palette->getIndex());
    window->show();
    return window.release();
}

} // namespace

MCW* ZelvoKernal::createGlobalTerrainBaseMCW(const std::string& title, int left, int top, int width, int height) {
    return createTerrainMCW(*this, 0, screenWidthMM, screenHeightMM, palette, title, left, top, width, height);
}

MCW* ZelvoKernal::createLandBasedTerrainBaseMCW(const std::string& title, int left, int top, int width, int height) {
    return createTerrainMCW(*this, 1, screenWidthMM, screenHeightMM, palette, title, left, top, width, height);
}

// The chart engines are not bound: these kinds cannot be made, and the view
// change falls back to the Mercator view.
MCW* ZelvoKernal::createCM93e2MCW(const std::string&, int, int, int, int) { return nullptr; }

MCW* ZelvoKernal::createCMNTMaxMCW(const std::string&, int, int, int, int) {
    ZELVO_LOG("ZelvoKernal::createCMNTMaxMCW", "failed to initialize the CM NT MAX library");
    return nullptr;
}

// The tidal-stream library is not there: no area is added. Saying so once per
// run is enough; every window and view change would repeat it otherwise.
void ZelvoKernal::initializeTidalCalculations(PresLib&) {
    if (tidalStreamsMissingLogged) return;
    tidalStreamsMissingLogged = true;
    ZELVO_LOG("ZelvoKernal::initializeTidalCalculations",
              "the tidal-stream library is not available: no tidal-stream areas");
}

// --- swapping the window ------------------------------------------------------------------

bool ZelvoKernal::changeMapView(MCW* newMapView) {
    std::unique_ptr<MCW> incoming(newMapView);
    if (!incoming) {
        ZELVO_LOG("ZelvoKernal::changeMapView", "newMapView is NULL, defaulting to Mercator view");
        incoming.reset(createMercatorMCW("MapView Mercator", ViewLeft, ViewTop, ViewWidth, ViewHeight));
        if (!incoming)
            throw ZelvoCException(__FILE__, "ZelvoKernal::changeMapView", __LINE__,
                                  "the Mercator chart window could not be created");
    }
    QMainWindow* main = frame.mainWindow();
    if (activeMCW) {
        activeMCW->writeSettingsToRegistry();
        MCW* outgoing = activeMCW;
        activeMCW = nullptr;
        if (main && main->centralWidget() == outgoing) main->takeCentralWidget();
        delete outgoing;
    }
    activeMCW = incoming.release();
    if (main) main->setCentralWidget(activeMCW);
    activeMCW->readSettingsFromRegistry();
    activeMCW->update();
    activeMCW->setVessel(vessel);
    return autoFitMapViews();
}

void ZelvoKernal::cmOpenMapViewTypeMercator() {
    changeMapView(createMercatorMCW("MapView Mercator", ViewLeft, ViewTop, ViewWidth, ViewHeight));
}

void ZelvoKernal::cmOpenMapViewTypeCM93e2() {
    changeMapView(createCM93e2MCW("MapView CM93/2", ViewLeft, ViewTop, ViewWidth, ViewHeight));
}

void ZelvoKernal::cmOpenMapViewTypeGlobalTerrainBase() {
    changeMapView(createGlobalTerrainBaseMCW("MapView TerrainBase", ViewLeft, ViewTop, ViewWidth, ViewHeight));
}

void ZelvoKernal::cmOpenMapViewTypeLandBasedTerrainBase() {
    changeMapView(createLandBasedTerrainBaseMCW("MapView TerrainBase", ViewLeft, ViewTop, ViewWidth, ViewHeight));
}

void ZelvoKernal::cmOpenMapViewTypeCMNTMax() {
    changeMapView(createCMNTMaxMCW("MapView CM NT MAX", ViewLeft, ViewTop, ViewWidth, ViewHeight));
}

int ZelvoKernal::getMapMode() const {
    if (!activeMCW) return 0;
    const PresLib* library = activeMCW->getPresLib();
    if (dynamic_cast<const Mercator*>(library)) return 1;
    if (const auto* terrain = dynamic_cast<const TerrainBase*>(library)) {
        switch (terrain->getTileKind()) {
        case 0: return 3;
        case 1: return 4;
        default: return 0;
        }
    }
    return 0;
}

// The chart window is the frame's central widget: the frame's layout gives it
// the client area. The layout is applied at once, not when the event loop runs
// next, so that whatever is placed after a view change (the panels of the
// window layout) sees the window where it will be.
bool ZelvoKernal::autoFitMapViews() {
    if (!activeMCW) return false;
    if (QMainWindow* main = frame.mainWindow(); main && main->layout()) main->layout()->activate();
    activeMCW->update();
    return true;
}

// --- the 2D/3D settings ----------------------------------------------------------------------

void ZelvoKernal::cmShow2D3DDlg() {
    if (!activeMCW || !activeMCW->getPresLib()) return;
    const zelvo::platform::WaitCursor wait;
    KernalSettings* settings = KernalSettings::getInstance();
    const bool useDepthDB = settings->getUseDepthDBIn3d();
    const bool useCMap = settings->getUseCMapIn3d();
    const int resolution = settings->getDepthCellResolution();
    C2D3DSetupDlg dialog(activeMCW->getPresLib()->getAutoContourColorGradeParams(), mainWindow());
    if (dialog.doModal() != IDOK) return;
    if (useDepthDB != settings->getUseDepthDBIn3d() || useCMap != settings->getUseCMapIn3d() ||
        resolution != settings->getDepthCellResolution())
        activeMCW->resetTriangleAPI();
    forceRepaintOfAllObjects();
}

void ZelvoKernal::resetTriangleAPI() {
    if (!activeMCW) return;
    activeMCW->resetTriangleAPI();
    forceRepaintOfAllObjects();
}
