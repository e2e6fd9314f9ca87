// The port tests share the settings store, where every port that opens writes its
// settings, and the relay list.
#include "ComPort/RelayList.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] {
    RelayList::getInstance()->clear();
});

} // namespace
