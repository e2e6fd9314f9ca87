// Tidal streams over the chart: the areas every new presentation library is
// given, the layers that draw them, the grid density and arrow length, and the
// display switches of the streams and of the chart engine's tide stations.
#include "ZelvoKernal/ZelvoKernal.h"

#include "Exceptions/Logger.h"
#include "MDIChildWnd/MCW.h"
#include "PresLib/PresLib.h"
#include "PresLib/TidalStreamManager.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "TidalStreams/CM93e2TideWaveManager.h"
#include "TidalStreams/POLHydroManager.h"
#include "ZelvoKernal/KernelTidalSwitches.h"
#include "platform/MessageBox.h"
#include "platform/TidalStreamLibrary.h"

using namespace zelvo::platform;

namespace {

constexpr int TidalAreaCount = 9;

void writeProductFlag(const char* name, bool on) { writeRegistryBool(ProductRegistryKey, name, on); }

} // namespace

bool KernelTidalSwitches::getShowPOLHydroTidalCoverage() const { return kernel.getShowPOLHydroTidalCoverage(); }
bool KernelTidalSwitches::getShowPOLHydroTidalVector() const { return kernel.getShowPOLHydroTidalVector(); }
bool KernelTidalSwitches::getShowPOLHydroTidalVectorText() const { return kernel.getShowPOLHydroTidalVectorText(); }

// --- the areas of a new library --------------------------------------------------------

std::string ZelvoKernal::addTidalArea(PresLib& library, const std::string& dataFile, const std::string& areaName) {
    const int result = library.addTidalArea(areaName, dataFile, "");
    if (result == 0) return {};
    if (result == 1) return "1: The DLL data file: \"" + dataFile + "\" does not exist, or is invalid.\n";
    return std::to_string(result) + ": The area \"" + areaName + "\" could not be added.\n";
}

// Without the tidal-stream library no area can exist: that is said once in the
// log, not in a box on every chart window.
void ZelvoKernal::initializeTidalCalculations(PresLib& library) {
    const TidalStreamManager& manager = library.getTidalStreamManager();
    const bool libraryMissing = dynamic_cast<const NoTidalStreams*>(&manager) ||
                                (dynamic_cast<const POLHydroManager*>(&manager) &&
                                 dynamic_cast<const NoTidalStreamLibrary*>(&installedTidalStreamLibrary()));
    if (libraryMissing) {
        if (tidalStreamsMissingLogged) return;
        tidalStreamsMissingLogged = true;
        ZELVO_LOG("ZelvoKernal::initializeTidalCalculations",
                  "the tidal-stream library is not available: no tidal-stream areas");
        return;
    }
    const std::string dataFile = getRootPath() + "PolHydro/CS3_10HC.dat";
    std::string errors;
    for (int n = 1; n <= TidalAreaCount; ++n)
        errors += addTidalArea(library, dataFile, "POL HYDRO " + std::to_string(n));
    if (!errors.empty())
        messageBox("Error(s) occured when initializing Tidal Calculations:\n" + errors, "Error",
                   MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

void ZelvoKernal::installTidalLayers(MCW& window) {
    if (!tidalSwitches) tidalSwitches = std::make_shared<KernelTidalSwitches>(*this);
    CM93e2TideWaveManager* ports = CM93e2TideWaveManager::getInstance();
    window.setTidePortSource(ports);
    ::installTidalLayers(window, *tidalSwitches, ports);
}

// --- grid density and arrow length ---------------------------------------------------------

// A view change makes the new library before the old one goes, so waiting for
// the old manager to write the choice as it goes would lose it: it is written
// at once.
void ZelvoKernal::setTidalGridDensity(int density) {
    PresLib* library = getChartPresLib();
    if (!library) return;
    library->setTidalGridDensity(density);
    writeTidalDisplaySettings(library->getTidalGridDensity(), library->getTidalArrowLength());
    library->buildTidalStreamGrid();
}

void ZelvoKernal::setTidalArrowLength(int length) {
    PresLib* library = getChartPresLib();
    if (!library) return;
    library->setTidalArrowLength(length);
    writeTidalDisplaySettings(library->getTidalGridDensity(), library->getTidalArrowLength());
    library->buildTidalStreamGrid();
}

void ZelvoKernal::cmTidalGridSparse() { setTidalGridDensity(0); }
void ZelvoKernal::cmTidalGridNormal() { setTidalGridDensity(1); }
void ZelvoKernal::cmTidalGridDense() { setTidalGridDensity(2); }
void ZelvoKernal::cmTidalArrowLengthShort() { setTidalArrowLength(0); }
void ZelvoKernal::cmTidalArrowLengthNormal() { setTidalArrowLength(1); }
void ZelvoKernal::cmTidalArrowLengthLong() { setTidalArrowLength(2); }

// --- display switches: written at once, drawn at the next half-second refresh --------------

void ZelvoKernal::cmShowPOLHydroTidalVector() {
    showPOLHydroTidalVector = !showPOLHydroTidalVector;
    writeProductFlag("show POLHydro tidal info", showPOLHydroTidalVector);
}

void ZelvoKernal::cmShowPOLHydroTidalVectorText() {
    showPOLHydroTidalVectorText = !showPOLHydroTidalVectorText;
    writeProductFlag("show POLHydro tidal info text", showPOLHydroTidalVectorText);
}

void ZelvoKernal::cmShowPOLHydroTidalCoverage() {
    showPOLHydroTidalCoverage = !showPOLHydroTidalCoverage;
    writeProductFlag("show POLHydro tidal coverage", showPOLHydroTidalCoverage);
}

void ZelvoKernal::setShowCM93e2TidalWaveInfo(bool on) {
    showCM93e2TidalWaveInfo = on;
    writeProductFlag("show CM93e2 tidal info", on);
}
