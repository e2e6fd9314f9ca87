// The vessel and tracker tests share the settings objects read from the settings
// store.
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
