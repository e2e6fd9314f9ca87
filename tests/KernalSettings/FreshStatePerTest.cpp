// The settings tests share one process, and with it the settings store and the
// kernel settings read from it. Every test starts from an empty store and kernel
// settings that read it anew, so a test passes alone, in any order and in the
// whole program alike.
#include "KernalSettings/KernalSettings.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

class FreshStatePerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        zelvo::platform::SettingsStore::instance().deleteKey("");
        KernalSettings::destroyInstance();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest);
    return true;
}();

} // namespace
