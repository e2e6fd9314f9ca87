// The depth database tests share the database's settings read from the settings
// store.
#include "DepthDB/DepthDB.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] { DepthDB::nukeInstance(); });

} // namespace
