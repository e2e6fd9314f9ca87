// The settings tests share the kernel settings read from the settings store.
#include "KernalSettings/KernalSettings.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    KernalSettings::destroyInstance();
});

} // namespace
