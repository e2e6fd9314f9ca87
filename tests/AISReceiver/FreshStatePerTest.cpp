// The target tests share one process, and with it the settings store and the
// settings objects read from it (kernel settings with the alarm list, the target
// presentation settings). Every test starts from an empty store and settings
// objects that read it anew, so a test passes alone, in any order and in the
// whole program alike.
#include "KernalSettings/KernalSettings.h"
#include "Vessel/StaticMovingObjectSettings.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

class FreshStatePerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        zelvo::platform::SettingsStore::instance().deleteKey("");
        StaticMovingObjectSettings::destroyInstance();
        KernalSettings::destroyInstance();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest);
    return true;
}();

} // namespace
