// The point dialog tests share the settings objects and the user-map store.
#include "FastPlot/FastPlotDB.h"
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    FastPlotDB::release();
    UserPlotSettings::releaseAll();
    KernalSettings::destroyInstance();
});

} // namespace
