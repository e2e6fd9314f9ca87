// The command tests share the settings stores and the user-map store that the
// command flags and actions read and write.
#include "DepthDB/DepthDB.h"
#include "FastPlot/FreshStore.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "RouteManager/RouteManager.h"
#include "support/FreshState.h"

#include "KernelStates.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    zelvo::test::resetLogging();
    KernalSettings::destroyInstance();
    RouteManager::release();
    UserPlotSettings::releaseAll();
    UserPlotSettings::getInstance();
    fastplot_test::restartStore();
    DepthDB::readFromRegistry();
});

} // namespace
