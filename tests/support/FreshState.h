#pragma once
// Tests of one program share one process, and with it the settings store, the
// folders of the temporary world and the singletons read from them. Every test
// starts from an empty settings store and the folders of a fresh installation
// (the test mains arrange it), so that a test passes alone, in any order and in
// the whole program alike. A program registers here what else its tests share.
#include <functional>

namespace zelvo::test {

// Called by the test mains once, before the tests run: before every test the
// settings store is emptied and the folders of the temporary world are put back
// as they were made (renewProcessFolders()), the process working in the program
// folder again; then the registered resets run.
void startEveryTestFresh();

// Registers `reset` (dropping the singletons that read the store or the folders,
// putting in place what a program's tests all need): it runs before every test,
// after the store was emptied and the folders renewed, and after every test,
// before the store is emptied for the next one. Resets run in the order they
// were registered. Returns true, so it can initialise a namespace-scope flag.
bool resetBeforeEachTest(std::function<void()> reset);

// Registers `cleanUp`, which runs before every test, first of all, before the
// store is emptied and the folders renewed: for what ends by writing into the
// last test's folders (the log's footer), which must not land in the fresh
// folders of the next test. What the last test of all leaves goes at exit.
bool cleanUpBeforeEachTest(std::function<void()> cleanUp);

} // namespace zelvo::test
