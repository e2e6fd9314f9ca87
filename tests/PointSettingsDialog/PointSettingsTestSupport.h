#pragma once
// The point and picture dialog tests run their dialogs through the shared runner.
#include "support/RunDialog.h"

namespace pointsettings_test {

using zelvo::test::runDialog;

} // namespace pointsettings_test
