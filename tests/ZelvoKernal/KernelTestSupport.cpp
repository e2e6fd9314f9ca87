#include "KernelTestSupport.h"

#include "ComPort/RelayList.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "GuiUtility/APIUtility.h"
#include "KernalSettings/KernalSettings.h"
#include "Panels/DisplayCellDialog.h"
#include "Registry/Registry.h"
#include "Registry/SettingsPaths.h"
#include "RouteManager/RouteManager.h"
#include "Vector2D/Datum.h"
#include "Vector2D/SystemDatum.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "platform/dialogs/DialogTesting.h"
#include "support/FreshState.h"

#include <QCoreApplication>
#include <QDialog>

namespace kerneltest {

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    KernalSettings::destroyInstance();
    StaticMovingObjectSettings::destroyInstance();
    UserPlotSettings::releaseAll();
    RouteManager::release();
    FastPlotDB::release();
    RelayList::getInstance()->clear();
    SystemDatum::setDatum(DatumsManager::findDatumByDescription(""));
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

void processEvents() { zelvo::platform::processEventsUntilIdle(200); }

RECT windowRect(const DisplayCellDialog* panel) { return APIUtility::windowRect(panel->window()); }

bool productFlag(const std::string& name) {
    bool value = false;
    readRegistryBool(ProductRegistryKey, name, value);
    return value;
}

void setProductFlag(const std::string& name, bool value) { writeRegistryBool(ProductRegistryKey, name, value); }

} // namespace kerneltest
