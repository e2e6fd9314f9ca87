// The chart-window tests share the settings store and the settings objects read
// from it.
#include "FastPlot/UserPlotSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    StaticMovingObjectSettings::destroyInstance();
    KernalSettings::destroyInstance();
    UserPlotSettings::releaseAll();
});

} // namespace
