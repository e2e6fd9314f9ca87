#pragma once
// Runs a dialog with actions inside its modal loop, answering the dialogs the
// action opens in order; every test starts from empty settings.
#include "KernalSettings/KernalSettings.h"
#include "support/FreshState.h"
#include "support/RunDialog.h"

#include <gtest/gtest.h>

namespace zelvo::test {

inline const bool chartViewDialogsReset = resetBeforeEachTest([] { KernalSettings::destroyInstance(); });

} // namespace zelvo::test
