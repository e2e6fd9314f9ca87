// The one chart window: building each kind, swapping it, fitting it.
#include "ZelvoKernal/ZelvoKernal.h"

#include "CM93e2/CM93e2MCW.h"
#include "ChartViewDialogs/C2D3DSetupDlg.h"
#include "Cmntmax/CMNTMaxMCW.h"
#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "KernalSettings/KernalSettings.h"
#include "MDIChildWnd/AreaSelectors.h"
#include "MDIChildWnd/MCW.h"
#include "MDIChildWnd/ZelvoPalette.h"
#include "PresLib/Mercator.h"
#include "TerrainBase/TerrainBase.h"
#include "TidalStreams/POLHydroManager.h"
#include "Vessel/Vessel.h"
#include "ZelvoKernal/KernalChartExtras.h"
#include "ZelvoKernal/KernalFrame.h"
#include "platform/WaitCursor.h"

#include <QLayout>
#include <QMainWindow>

#include <functional>
#include <memory>

namespace {

// Only a starting geometry for the windows opened by the commands below: changeMapView makes the
// window the central widget and autoFitMapViews activates the layout, which then decides its real
// place and size.
constexpr int ViewLeft = 10, ViewTop = 10, ViewWidth = 100, ViewHeight = 100;

} // namespace

// --- building the windows -------------------------------------------------------------

void ZelvoKernal::attachChartWindow(MCW& window) { window.setKernal({this, this, this, this}); }

// Last step of both builders. The window must already have its kernel links and its chart library
// when it comes here, because the tides are set up on it before it is shown. An exception on the
// way destroys the window, since the unique_ptr still owns it.
MCW* ZelvoKernal::showChartWindow(std::unique_ptr<MCW> window, const std::string& title, int left, int top, int width,
                                  int height) {
    window->setWindowTitle(QString::fromStdString(title));
    window->setGeometry(left, top, width, height);
    setUpTides(*window);
    if (palette) window->setPalette(palette->getIndex());
    window->show();
    // From here on the caller owns a raw pointer; the menu commands hand it straight to
    // changeMapView, which takes it over.
    return window.release();
}

// Runs the steps in a fixed order: kernel links, then the library through giveLibrary, then tides,
// palette and showing. An exception in any of them is logged and turned into a null result, and
// the half-built window is destroyed with its unique_ptr. changeMapView understands that null as a
// request for the Mercator view.
MCW* ZelvoKernal::buildChartWindow(std::unique_ptr<MCW> window, const std::function<void(MCW&)>& giveLibrary,
                                   const std::string& title, int left, int top, int width, int height) {
    try {
        attachChartWindow(*window);
        giveLibrary(*window);
        return showChartWindow(std::move(window), title, left, top, width, height);
    } catch (const ZelvoCException& e) {
        ZELVO_LOG_CAUGHT("ZelvoKernal::buildChartWindow", e);
    } catch (const std::exception& e) {
        ZELVO_LOG("ZelvoKernal::buildChartWindow", std::string("could not create the chart window: ") + e.what());
    }
    // Reached only after one of the handlers has logged the failure.
    return nullptr;
}

MCW* ZelvoKernal::createMercatorMCW(const std::string& title, int left, int top, int width, int height) {
    // The lambda may capture this because buildChartWindow calls it before returning and does not
    // keep it.
    return buildChartWindow(
        std::make_unique<MCW>(ChartWindowKey, mainWindow()),
        [this](MCW& window) {
            window.setPresLib(std::make_unique<Mercator>(ChartWindowKey, this, screenWidthMM, screenHeightMM,
                                                         std::make_unique<POLHydroManager>()));
        },
        title, left, top, width, height);
}

// The kind number chooses both the database manager and the tile folder; the two wrappers below
// pass 0 for global and 1 for land based. Nothing is caught here, so an exception goes on to the
// caller. In the menu commands that happens before changeMapView is entered, and the current chart
// stays as it was.
MCW* ZelvoKernal::createTerrainMCW(int kind, const std::string& title, int left, int top, int width, int height) {
    auto window = std::make_unique<MCW>(ChartWindowKey, mainWindow());
    attachChartWindow(*window);
    auto terrain = std::make_unique<TerrainBase>(ChartWindowKey, this, screenWidthMM, screenHeightMM,
                                                 std::make_unique<POLHydroManager>());
    // Has to come before setPresLib, because the move leaves the local pointer empty.
    terrain->createDBManager(kind, TerrainBase::tileFolder(kind));
    window->setPresLib(std::move(terrain));
    return showChartWindow(std::move(window), title, left, top, width, height);
}

MCW* ZelvoKernal::createGlobalTerrainBaseMCW(const std::string& title, int left, int top, int width, int height) {
    return createTerrainMCW(0, title, left, top, width, height);
}

MCW* ZelvoKernal::createLandBasedTerrainBaseMCW(const std::string& title, int left, int top, int width, int height) {
    return createTerrainMCW(1, title, left, top, width, height);
}

// --- swapping the window ------------------------------------------------------------------

bool ZelvoKernal::changeMapView(MCW* newMapView) {
    // Ownership is taken at once, so the new window is freed if anything throws before it becomes
    // the active one.
    std::unique_ptr<MCW> incoming(newMapView);
    if (!incoming) {
        ZELVO_LOG("ZelvoKernal::changeMapView", "newMapView is NULL, defaulting to Mercator view");
        incoming.reset(createMercatorMCW("MapView Mercator", ViewLeft, ViewTop, ViewWidth, ViewHeight));
        // Thrown before the outgoing window or its dialogs have been touched, so a failed fallback
        // leaves the old chart in place.
        if (!incoming)
            throw ZelvoCException(__FILE__, "ZelvoKernal::changeMapView", __LINE__,
                                  "the Mercator chart window could not be created");
    }
    QMainWindow* main = frame.mainWindow();
    // The tides dialog works on the outgoing library's tidal streams.
    closeTidesDialog();
    if (activeMCW) {
        // Saved while the old window still exists, and before the new one reads its settings
        // further down.
        activeMCW->writeSettingsToRegistry();
        MCW* outgoing = activeMCW;
        // The extras let go of the window before it is deleted; they are attached to the new one
        // at the end of the swap.
        getChartExtras().detach(*outgoing);
        // Cleared before the delete, so that code running during the destruction finds no active
        // chart window.
        activeMCW = nullptr;
        // takeCentralWidget hands the ownership back from Qt without deleting, which leaves the
        // delete below as the only one.
        if (main && main->centralWidget() == outgoing) main->takeCentralWidget();
        delete outgoing;
    }
    // activeMCW must point at the new window before the calls that follow. With a main window,
    // setCentralWidget gives Qt the ownership; without one, the next swap deletes the window.
    activeMCW = incoming.release();
    if (main) main->setCentralWidget(activeMCW);
    activeMCW->readSettingsFromRegistry();
    activeMCW->update();
    activeMCW->setVessel(vessel);
    moveRubberRulersTo(activeMCW);
    moveAreaSelectorsTo(*activeMCW);
    getChartExtras().attach(*activeMCW);
    installDepthViews(*activeMCW);
    return autoFitMapViews();
}

// The outgoing window forgot the selectors as it went; the new one paints them,
// offers them its mouse and is the window their area is read on.
void ZelvoKernal::moveAreaSelectorsTo(MCW& window) {
    // The casts to the common base let both selectors share one list. A selector that does not
    // exist stays null through the cast and is skipped.
    for (AreaSelector* selector : {static_cast<AreaSelector*>(rectangularAreaSelector),
                                   static_cast<AreaSelector*>(polygonalAreaSelector)}) {
        if (!selector) continue;
        window.attachAreaSelector(selector);
        selector->setMCW(&window);
    }
}

// The argument is evaluated first, so the new window is complete before the old one is closed. If
// building it fails, changeMapView gets null, tries Mercator once more and throws if that fails
// too.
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

// Two kinds are recognised by the class of the window and the others by the library inside a plain
// MCW. For example, a window whose TerrainBase reports tile kind 1 gives mode 4. No window, no
// library or an unknown tile kind gives 0.
int ZelvoKernal::getMapMode() const {
    if (!activeMCW) return 0;
    if (dynamic_cast<const CMNTMaxMCW*>(activeMCW.data())) return 5;
    if (dynamic_cast<const CM93e2MCW*>(activeMCW.data())) return 2;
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
    // Remembered before the dialog opens, to be compared with the same getters after OK. If none
    // of the three differs, the triangle data is left alone and the objects are only repainted;
    // Cancel does neither.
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
