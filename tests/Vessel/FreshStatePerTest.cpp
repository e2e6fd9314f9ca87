// The tests of one program share one process, and with it the settings store and
// the settings objects read from it. Every test starts from an empty store and
// settings objects that read it anew, whatever the tests before it changed, so a
// test passes alone, in any order and in the whole program alike.
#include "FastPlot/UserPlotSettings.h"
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
        UserPlotSettings::releaseAll();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest);
    return true;
}();

} // namespace
