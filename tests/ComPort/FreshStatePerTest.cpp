// The port tests share one process, and with it the settings store (where every
// port that opens writes its settings) and the relay list. Every test starts from
// an empty store and an empty relay list, so a test passes alone, in any order
// and in the whole program alike.
#include "ComPort/RelayList.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

class FreshStatePerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        zelvo::platform::SettingsStore::instance().deleteKey("");
        RelayList::getInstance()->clear();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest);
    return true;
}();

} // namespace
