// The library tests share the settings store and the kernel settings and the
// depth database read from it.
#include "DepthDB/DepthDB.h"
#include "KernalSettings/KernalSettings.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    KernalSettings::destroyInstance();
    DepthDB::nukeInstance();
});

} // namespace
