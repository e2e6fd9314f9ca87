#pragma once
// Tests of one program share one process, and with it the settings store and the
// singletons read from it. A program registers here what its tests share, so that
// every test starts from an empty settings store and fresh singletons: a test then
// passes alone, in any order and in the whole program alike.
#include <functional>

namespace zelvo::test {

// Before every test: empties the settings store, then runs `reset` (dropping the
// singletons that read it). After every test runs `reset` too, before the store
// is emptied for the next one. Returns true, so it can initialise a namespace-scope flag.
bool resetBeforeEachTest(std::function<void()> reset);

} // namespace zelvo::test
