#include "KernelTestSupport.h"

#include "ComPort/RelayList.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "Instrument/GPS.h"
#include "KernalSettings/KernalSettings.h"
#include "Panels/DisplayCellDialog.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "TidalStreams/CM93e2TideWaveManager.h"
#include "RouteManager/RouteManager.h"
#include "Vector2D/Datum.h"
#include "Vector2D/SystemDatum.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "Vessel/Vessel.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/FreshState.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QWidget>

#include <cstdlib>

#include <filesystem>
#include <fstream>

namespace kerneltest {

namespace {

const bool kernelRegistered = zelvo::test::resetBeforeEachTest([] {
    KernalSettings::destroyInstance();
    StaticMovingObjectSettings::destroyInstance();
    UserPlotSettings::releaseAll();
    RouteManager::release();
    FastPlotDB::release();
    // The store on a folder of the case's own: the program folder's Plot
    // folder is gone with the folders of the case before, and a store that
    // kept it would make no map there.
    setFastPlotPath((zelvo::test::freshDir("plot") / "Plot").string() + "/");
    RelayList::getInstance()->clear();
    SystemDatum::setDatum(DatumsManager::findDatumByDescription(""));
    CM93e2TideWaveManager::releaseTideData();
    // Every chart window asks for the tidal-stream data file; where it is
    // missing the navigator is told in a box, which only the tests of that road expect.
    std::filesystem::create_directories(zelvo::test::programDir() / "PolHydro");
    std::ofstream(zelvo::test::programDir() / "PolHydro" / "CS3_10HC.dat");
});

} // namespace

ZelvoKernal& KernelTest::start() {
    kernel = std::make_unique<ZelvoKernal>(frame);
    kernel->initialize();
    processEvents();
    return *kernel;
}

void KernelTest::stop() {
    if (!kernel) return;
    kernel->writeSettingsToRegistry();
    kernel.reset();
    processEvents();
}

void KernelTest::TearDown() {
    kernel.reset();
    processEvents();
}

void giveFix(ZelvoKernal& kernel, const GeoPos& at) {
    if (GPS* gps = kernel.getActiveGPS())
        gps->setPosition(at);
    else if (Vessel* vessel = kernel.getVessel())
        vessel->newPosition(at);
}

void processEvents() { zelvo::platform::processEventsUntilIdle(200); }

RECT windowRect(const DisplayCellDialog* panel) { return APIUtility::windowRect(panel->window()); }

bool productFlag(const std::string& name) {
    bool value = false;
    readRegistryBool(ProductRegistryKey, name, value);
    return value;
}

void setProductFlag(const std::string& name, bool value) { writeRegistryBool(ProductRegistryKey, name, value); }

bool placePointerOver(const QWidget& window, const QPoint& clientPoint) {
    const QPoint global = window.mapToGlobal(clientPoint);
    QCursor::setPos(global);
    processEvents();
    return QCursor::pos() == global && QApplication::widgetAt(global) == &window;
}

bool pointerRequired() { return std::getenv("ZELVO_REQUIRE_POINTER") != nullptr; }

} // namespace kerneltest
