// The library tests share the settings store and the kernel settings read from it.
#include "KernalSettings/KernalSettings.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] { KernalSettings::destroyInstance(); });

} // namespace
