// The user-map dialog tests share the settings objects and the user-map store.
#include "DepthDB/DepthDB.h"
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    DepthDB::nukeInstance();
    FastPlotDB::release();
    UserPlotSettings::releaseAll();
    KernalSettings::destroyInstance();
});

} // namespace
