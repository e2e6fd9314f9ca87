// The outside chart engines and tides as the kernel sees them: the CM93 and
// NT/MAX chart windows, the tidal-stream areas every new library is given, the
// CM93 tide ports and their tide-wave window, the light-sector settings and the
// NT/MAX supplementary sections. Without an engine each binding takes its own
// failure road; the kernel only falls back to the Mercator view when a window
// cannot be made at all.
#include "ZelvoKernal/ZelvoKernal.h"

#include "CM93e2/CM93e2MCW.h"
#include "ChartEngineDialogs/CM93e2TideWaveDlg.h"
#include "ChartEngineDialogs/LightSectorsDlg.h"
#include "Cmntmax/CMNTMaxMCW.h"
#include "Cmntmax/CMNTMaxPresLib.h"
#include "Exceptions/Logger.h"
#include "Exceptions/ZelvoCException.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/PresLib.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "TidalStreams/CM93e2TideWaveManager.h"
#include "ZelvoDialog/DeferredDelete.h"

#include <QDialog>

#include <memory>

namespace {

constexpr char TideWaveOpenFlag[] = "CM93e2 TidalDlg open";

} // namespace

// --- the chart windows of the engines ----------------------------------------------------

// The window asks the navigator itself when the engine cannot be set up, and
// keeps a library that draws nothing when the navigator declines the fix-up.
MCW* ZelvoKernal::createCM93e2MCW(const std::string& title, int left, int top, int width, int height) {
    return buildChartWindow(
        std::make_unique<CM93e2MCW>(ChartWindowKey, mainWindow()),
        [this](MCW& window) {
            static_cast<CM93e2MCW&>(window).createPresLib(this, screenWidthMM, screenHeightMM);
        },
        title, left, top, width, height);
}

// Without the components the library has already told the navigator and shows
// an empty chart; only a library that cannot be made at all ends here.
MCW* ZelvoKernal::createCMNTMaxMCW(const std::string& title, int left, int top, int width, int height) {
    MCW* window = buildChartWindow(
        std::make_unique<CMNTMaxMCW>(ChartWindowKey, mainWindow()),
        [this](MCW& chart) { static_cast<CMNTMaxMCW&>(chart).createPresLib(this, screenWidthMM, screenHeightMM); },
        title, left, top, width, height);
    if (!window) ZELVO_LOG("ZelvoKernal::createCMNTMaxMCW", "failed to initialize the CM NT MAX library");
    return window;
}

// --- tidal streams and tide ports ------------------------------------------------------

void ZelvoKernal::setUpTides(MCW& window) {
    installTidalLayers(window);
    if (PresLib* library = window.getPresLib()) initializeTidalCalculations(*library);
}

// --- the tide-wave window ----------------------------------------------------------------

void ZelvoKernal::cmOpenCM93e2TideWaveDialog() {
    if (cm93e2TideWaveDialog) {
        // The window may be handling its own close box: it goes once that returns.
        deleteDialogLater(cm93e2TideWaveDialog);
        cm93e2TideWaveDialog = nullptr;
        writeRegistryBool(ProductRegistryKey, TideWaveOpenFlag, false);
        return;
    }
    const CM93e2TideWaveManager* ports = CM93e2TideWaveManager::getInstance();
    auto dialog = std::make_unique<CM93e2TideWaveDlg>(ports->getPortIndex(), this, mainWindow());
    if (!dialog->create())
        throw ZelvoCException(__FILE__, "ZelvoKernal::cmOpenCM93e2TideWaveDialog", __LINE__,
                              "could not create the tide-wave window");
    dialog->window()->show();
    cm93e2TideWaveDialog = dialog.release();
    writeRegistryBool(ProductRegistryKey, TideWaveOpenFlag, true);
}

void ZelvoKernal::cm93e2TideWaveDialogCloses() {
    if (cm93e2TideWaveDialog) cmOpenCM93e2TideWaveDialog();
}

void ZelvoKernal::setCM93e2TidalWaveDlgPortIndex(int port) {
    if (cm93e2TideWaveDialog) cm93e2TideWaveDialog->setPortIndex(port);
}

// --- light sectors and supplementary sections -------------------------------------------

// The dialog stores every change itself.
void ZelvoKernal::cmLightSectorSettings() {
    LightSectorsDlg dialog(nullptr);
    dialog.doModal();
}

void ZelvoKernal::cmShowMAXProSupplementarySectionsDlg() {
    if (CMNTMaxPresLib::runSupplementarySectionsDialog(getActiveMCW())) forceRepaintOfAllObjects();
}
