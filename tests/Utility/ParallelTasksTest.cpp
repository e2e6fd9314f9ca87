// Tasks run at once: each exactly once, and a failure reaches the caller only
// after every task has ended.
#include "Utility/ParallelTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(ParallelTasksTest, EveryTaskRunsOnce) {
    for (const int count : {0, 1, 2, 7}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        runTasksInParallel(count, [&](int task) { ++runs[static_cast<std::size_t>(task)]; });
        for (const auto& r : runs) EXPECT_EQ(r.load(), 1) << count << " tasks";
    }
}

TEST(ParallelTasksTest, TheFirstFailureIsThrownOnceAllTasksHaveEnded) {
    std::atomic<int> finished{0};
    try {
        runTasksInParallel(4, [&](int task) {
            if (task == 1) throw std::runtime_error("one");
            if (task == 3) throw std::logic_error("three");
            // A slow task is still waited for.
            std::this_thread::sleep_for(std::chrono::milliseconds(task == 2 ? 50 : 0));
            ++finished;
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "one");
    }
    EXPECT_EQ(finished.load(), 2);
}
