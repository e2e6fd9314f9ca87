// The editor tests write next-point attributes and line defaults to the settings
// store; every test starts from an empty one.
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {});

} // namespace
