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

    // Some singletons write what they hold into the store as they go (the route
    // sailing state does): they go with the test that made them, so that what
    // they write lands in that test's store, which is emptied before the next
    // test, and not in the next test's store after it was emptied.
    void OnTestEnd(const ::testing::TestInfo&) override {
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
