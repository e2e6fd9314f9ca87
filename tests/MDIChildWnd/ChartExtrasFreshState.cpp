// The chart-extras tests share the settings store, the settings objects read
// from it and the depth database.
#include "DepthDB/DepthDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    DepthDB::nukeInstance();
    StaticMovingObjectSettings::destroyInstance();
    KernalSettings::destroyInstance();
    UserPlotSettings::releaseAll();
});

} // namespace
