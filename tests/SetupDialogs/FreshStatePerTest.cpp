// The setup dialog tests share the settings objects read from the settings store.
#include "KernalSettings/KernalSettings.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    StaticMovingObjectSettings::destroyInstance();
    KernalSettings::destroyInstance();
});

} // namespace
