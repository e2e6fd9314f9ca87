// The instrument tests share one process, and with it the settings store (where
// instruments leave their last values and settings when they are destroyed), the
// kernel settings with the alarm list, and the registered depth sink and
// transducer settings. Every test starts from an empty store and fresh kernel
// settings with nothing registered, so a test passes alone, in any order and in
// the whole program alike.
#include "Instrument/DepthLogSink.h"
#include "Instrument/OwnShipTransducerSettings.h"
#include "KernalSettings/KernalSettings.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

class FreshStatePerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        zelvo::platform::SettingsStore::instance().deleteKey("");
        KernalSettings::destroyInstance();
        DepthLogSink::setRegistered(nullptr);
        setOwnShipTransducerSettings(nullptr);
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest);
    return true;
}();

} // namespace
