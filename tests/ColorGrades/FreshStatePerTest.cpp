// The manager reads the stored colour-grade sets once and keeps the gradients.
#include "ColorGrades/ColorGradesManager.h"
#include "support/FreshState.h"

namespace {

const bool registered = zelvo::test::resetBeforeEachTest([] { ColorGradesManager::destroyInstance(); });

} // namespace
