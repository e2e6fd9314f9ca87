#include "support/FreshState.h"

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <utility>

namespace zelvo::test {
namespace {

class FreshStatePerTest : public ::testing::EmptyTestEventListener {
public:
    explicit FreshStatePerTest(std::function<void()> reset) : m_reset(std::move(reset)) {}

    void OnTestStart(const ::testing::TestInfo&) override {
        zelvo::platform::SettingsStore::instance().deleteKey("");
        if (m_reset) m_reset();
    }

private:
    std::function<void()> m_reset;
};

} // namespace

bool resetBeforeEachTest(std::function<void()> reset) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest(std::move(reset)));
    return true;
}

} // namespace zelvo::test
