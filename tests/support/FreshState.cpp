#include "support/FreshState.h"

#include "platform/SettingsStore.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

namespace zelvo::test {
namespace {

class FreshStatePerTest : public ::testing::EmptyTestEventListener {
public:
    void addReset(std::function<void()> reset) { m_resets.push_back(std::move(reset)); }
    void addCleanUp(std::function<void()> cleanUp) { m_cleanUps.push_back(std::move(cleanUp)); }

    void OnTestStart(const ::testing::TestInfo&) override {
        for (const auto& cleanUp : m_cleanUps) cleanUp();
        zelvo::platform::SettingsStore::instance().deleteKey("");
        try {
            renewProcessFolders();
        } catch (const std::exception& e) {
            // Told as a failure of the test about to run; the one before left it.
            ADD_FAILURE() << "the folders the last test left cannot be renewed: " << e.what();
        }
        std::error_code ec;
        std::filesystem::current_path(programDir(), ec);
        runResets();
    }

    // Some singletons write what they hold into the store as they go (the route
    // sailing state does): they go with the test that made them, so that what
    // they write lands in that test's store, which is emptied before the next
    // test, and not in the next test's store after it was emptied.
    void OnTestEnd(const ::testing::TestInfo&) override { runResets(); }

private:
    void runResets() {
        for (const auto& reset : m_resets) reset();
    }

    std::vector<std::function<void()>> m_resets;
    std::vector<std::function<void()>> m_cleanUps;
};

// The one listener of the process, made and handed to GoogleTest at its first use.
FreshStatePerTest& listener() {
    static FreshStatePerTest* const fresh = [] {
        auto* made = new FreshStatePerTest;
        ::testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    return *fresh;
}

} // namespace

void startEveryTestFresh() { listener(); }

bool resetBeforeEachTest(std::function<void()> reset) {
    listener().addReset(std::move(reset));
    return true;
}

bool cleanUpBeforeEachTest(std::function<void()> cleanUp) {
    listener().addCleanUp(std::move(cleanUp));
    return true;
}

} // namespace zelvo::test
