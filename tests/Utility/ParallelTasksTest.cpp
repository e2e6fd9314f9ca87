// Tasks run at once, and tasks started to run while their starter goes on:
// each exactly once, and a failure reaches the caller only after every task
// has ended.
#include "Utility/ParallelTasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

// Started tasks run while the thread that started them goes on: a task that
// waits for that thread's word gets it before wait() is called.
TEST(StartedTasksTest, TheTasksRunWhileTheStarterGoesOn) {
    for (const int count : {1, 3}) {
        std::mutex lock;
        std::condition_variable told;
        bool word = false;
        std::atomic<int> heard{0};
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
        StartedTasks tasks(count, [&](int task) {
            ++runs[static_cast<std::size_t>(task)];
            if (task != 0) return;
            std::unique_lock held(lock);
            // A guard only: started tasks that ran at once would never hear it.
            if (told.wait_for(held, std::chrono::seconds(20), [&] { return word; })) ++heard;
        });
        {
            std::lock_guard held(lock);
            word = true;
        }
        told.notify_all();
        tasks.wait();
        EXPECT_EQ(heard.load(), 1) << count << " tasks";
        for (const auto& r : runs) EXPECT_EQ(r.load(), 1) << count << " tasks";
    }
    // Tasks run at once meanwhile, by this thread or by a task, get threads of their own.
    StartedTasks holding(2, [&](int) {
        std::vector<std::atomic<int>> inner(4);
        runTasksInParallel(4, [&](int task) { ++inner[static_cast<std::size_t>(task)]; });
        for (const auto& r : inner) EXPECT_EQ(r.load(), 1);
    });
    std::vector<std::atomic<int>> meanwhile(3);
    runTasksInParallel(3, [&](int task) { ++meanwhile[static_cast<std::size_t>(task)]; });
    for (const auto& r : meanwhile) EXPECT_EQ(r.load(), 1);
    holding.wait();
}

TEST(StartedTasksTest, AFailureIsThrownByEveryWaitAndLostOnlyUnwaited) {
    std::atomic<int> finished{0};
    StartedTasks tasks(3, [&](int task) {
        if (task == 1) throw std::runtime_error("one");
        std::this_thread::sleep_for(std::chrono::milliseconds(task == 2 ? 30 : 0));
        ++finished;
    });
    for (int call = 0; call < 2; ++call) {
        try {
            tasks.wait();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "one");
        }
    }
    EXPECT_EQ(finished.load(), 2);
    // Ending without a wait waits all the same and throws nothing.
    {
        StartedTasks dropped(2, [&](int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++finished;
            throw std::logic_error("unheard");
        });
    }
    EXPECT_EQ(finished.load(), 4);
    // A set put in place of one still running waits for the old.
    StartedTasks replaced(2, [&](int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++finished;
    });
    replaced = StartedTasks();
    EXPECT_EQ(finished.load(), 6);
    StartedTasks none;
    none.wait();
}
