#include "Utility/ParallelTasks.h"

#include <algorithm>
#include <sched.h>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxWorkers = 7;

using Failures = std::vector<std::exception_ptr>;

void runOne(const std::function<void(int)>& task, int index, Failures& failures) {
    try {
        task(index);
    } catch (...) {
        failures[static_cast<std::size_t>(index)] = std::current_exception();
    }
}

// One run of tasks, on the stack of the thread that asked for it. Task 0 is
// that thread's; the others go to whoever takes them first.
struct Run {
    const std::function<void(int)>* task = nullptr;
    Failures* failures = nullptr;
    int count = 0;
    std::atomic<int> next{1};
    // Guarded by the pool's lock: tasks not yet ended, workers still holding the run.
    int left = 0;
    int users = 0;
};

// Threads that take the tasks of one run at a time.
class WorkerPool {
public:
    static WorkerPool& instance() {
        // Never destroyed: the workers wait for work until the program ends.
        static WorkerPool* const pool = new WorkerPool;
        return *pool;
    }

    // Runs the tasks with the workers; false, with nothing run, when they are
    // taken or cannot be had.
    bool run(int count, const std::function<void(int)>& task, Failures& failures) {
        Run run;
        run.task = &task;
        run.failures = &failures;
        run.count = count;
        run.left = count - 1;
        {
            std::lock_guard lock(m_lock);
            if (m_current != nullptr || !startWorkers(count - 1)) return false;
            m_current = &run;
            ++m_generation;
        }
        m_wake.notify_all();
        runOne(task, 0, failures);
        takeTasks(run);
        std::unique_lock lock(m_lock);
        // The run lives on this stack: no worker may still hold it.
        m_done.wait(lock, [&] { return run.left == 0 && run.users == 0; });
        m_current = nullptr;
        return true;
    }

private:
    WorkerPool() = default;

    // Makes workers until there are enough for the run, as far as the system
    // gives threads; the lock is held.
    bool startWorkers(int wanted) {
        wanted = std::min(wanted, kMaxWorkers);
        while (m_workers < wanted) {
            try {
                std::thread(&WorkerPool::work, this).detach();
            } catch (const std::system_error&) {
                break;
            }
            ++m_workers;
        }
        return m_workers > 0;
    }

    // Runs tasks of the run until none is left to take.
    void takeTasks(Run& run) {
        for (;;) {
            const int index = run.next.fetch_add(1);
            if (index >= run.count) return;
            runOne(*run.task, index, *run.failures);
            std::lock_guard lock(m_lock);
            if (--run.left == 0) m_done.notify_all();
        }
    }

    void work() {
        std::uint64_t seen = 0;
        for (;;) {
            Run* run = nullptr;
            {
                std::unique_lock lock(m_lock);
                m_wake.wait(lock, [&] { return m_generation != seen && m_current != nullptr; });
                seen = m_generation;
                run = m_current;
                ++run->users;
            }
            takeTasks(*run);
            std::lock_guard lock(m_lock);
            if (--run->users == 0 && run->left == 0) m_done.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    int m_workers = 0;
    std::uint64_t m_generation = 0;
    Run* m_current = nullptr;
};

// The tasks on threads made for this run only.
void runOnOwnThreads(int count, const std::function<void(int)>& task, Failures& failures) {
    std::vector<std::jthread> workers;
    workers.reserve(static_cast<std::size_t>(count - 1));
    for (int index = 1; index < count; ++index) {
        // A thread the system will not give: its task runs here instead.
        try {
            workers.emplace_back(runOne, std::cref(task), index, std::ref(failures));
        } catch (const std::system_error&) {
            runOne(task, index, failures);
        }
    }
    runOne(task, 0, failures);
}

} // namespace

void runTasksInParallel(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    Failures failures(static_cast<std::size_t>(count));
    if (count == 1)
        runOne(task, 0, failures);
    else if (!WorkerPool::instance().run(count, task, failures))
        runOnOwnThreads(count, task, failures);
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

int availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}
