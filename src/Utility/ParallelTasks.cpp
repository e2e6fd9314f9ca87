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

// One run of tasks, owned by the thread that asked for it. The tasks from next
// on go to whoever takes them first, that thread included once it joins.
struct Run {
    const std::function<void(int)>* task = nullptr;
    Failures* failures = nullptr;
    int count = 0;
    std::atomic<int> next{0};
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

    // Runs the tasks with the workers, task 0 on this thread; false, with
    // nothing run, when the workers are taken or cannot be had.
    bool run(int count, const std::function<void(int)>& task, Failures& failures) {
        Run run;
        run.task = &task;
        run.failures = &failures;
        run.count = count;
        run.next = 1;
        run.left = count - 1;
        if (!start(run)) return false;
        runOne(task, 0, failures);
        finish(run);
        return true;
    }

    // Hands the run's tasks to the workers, count - 1 of them at most (one for
    // a single task): the thread that asked joins them at finish. False when
    // the workers are taken or cannot be had.
    bool start(Run& run) {
        {
            std::lock_guard lock(m_lock);
            if (m_current != nullptr || !startWorkers(std::max(run.count - 1, 1))) return false;
            m_current = &run;
            ++m_generation;
        }
        m_wake.notify_all();
        return true;
    }

    // Takes the tasks of a started run no worker has taken and returns once
    // all have ended and no worker holds the run any more.
    void finish(Run& run) {
        takeTasks(run);
        std::unique_lock lock(m_lock);
        m_done.wait(lock, [&] { return run.left == 0 && run.users == 0; });
        m_current = nullptr;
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

struct StartedTasks::State {
    std::function<void(int)> task;
    Failures failures;
    Run run;
    // Still held by the workers: finish() not yet called.
    bool started = false;
};

StartedTasks::StartedTasks() = default;

StartedTasks::StartedTasks(int count, std::function<void(int)> task) {
    if (count <= 0) return;
    m_state = std::make_unique<State>();
    State& s = *m_state;
    s.task = std::move(task);
    s.failures.resize(static_cast<std::size_t>(count));
    s.run.task = &s.task;
    s.run.failures = &s.failures;
    s.run.count = count;
    s.run.left = count;
    s.started = WorkerPool::instance().start(s.run);
    if (s.started) return;
    // Nobody to hand them to: they run now, and wait() reports how they ended.
    try {
        runTasksInParallel(count, [&s](int index) { runOne(s.task, index, s.failures); });
    } catch (...) {
        // runOne keeps every failure; none gets here.
    }
}

StartedTasks::StartedTasks(StartedTasks&&) noexcept = default;

StartedTasks& StartedTasks::operator=(StartedTasks&& other) noexcept {
    if (this != &other) {
        join();
        m_state = std::move(other.m_state);
    }
    return *this;
}

StartedTasks::~StartedTasks() { join(); }

void StartedTasks::join() noexcept {
    if (!m_state || !m_state->started) return;
    m_state->started = false;
    WorkerPool::instance().finish(m_state->run);
}

void StartedTasks::wait() {
    join();
    if (!m_state) return;
    for (const std::exception_ptr& failure : m_state->failures)
        if (failure) std::rethrow_exception(failure);
}

int availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}
