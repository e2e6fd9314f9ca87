#pragma once
// Every test process runs in its own temporary world: settings store, program
// folder, home and runtime folder all live below one fresh temporary folder that
// is removed when the process ends.
#include <filesystem>
#include <string>

namespace zelvo::test {

// Creates the temporary world and points the environment at it. Called once by
// the test mains before any test runs.
void setUpProcessEnvironment();
void tearDownProcessEnvironment();
// Puts the folders of the temporary world back as setUpProcessEnvironment() made
// them: the program folder a fresh copy of data/ again, home, config and runtime
// folders empty (the folders themselves stay: the process works in the program
// folder). For tests of whole programs, which keep their files there; the
// settings store is emptied by resetBeforeEachTest(). Throws when something of
// the last test's files cannot be removed.
void renewProcessFolders();

// The temporary root of this test process.
const std::filesystem::path& tempRoot();
// The program ("system") folder of this process, a copy of data/ inside tempRoot().
std::filesystem::path programDir();
// A fresh, empty folder below tempRoot(), unique per call.
std::filesystem::path freshDir(const std::string& stem = "dir");
// tests/fixtures/<name> in the source tree.
std::filesystem::path fixture(const std::string& name);

} // namespace zelvo::test
