#pragma once
// A few tasks run at once on worker threads. The workers are made on first
// use and wait for work between runs for the rest of the program: painting
// the chart starts several runs per rebuild, and making threads for each
// costs more than a small run.
#include <functional>
#include <memory>

// Runs task(0) .. task(count - 1) at once, task 0 on the calling thread, and
// returns when all have ended. The first exception a task throws is thrown
// again here once every task has ended. A run asked for while the workers are
// busy (by another thread, or from inside a task) gets threads of its own.
void runTasksInParallel(int count, const std::function<void(int)>& task);

// Tasks started on the worker threads while the thread that starts them goes
// on with other work and joins them at wait(), or at the end: a worker reads
// the user map's lines while the GUI thread reads its points.
class StartedTasks {
public:
    StartedTasks();
    // Starts task(0) .. task(count - 1) on the workers. When the workers are
    // busy or cannot be had, the tasks have run as runTasksInParallel runs
    // them when this returns.
    StartedTasks(int count, std::function<void(int)> task);
    StartedTasks(StartedTasks&&) noexcept;
    // Waits for the tasks it had before it takes the others'.
    StartedTasks& operator=(StartedTasks&&) noexcept;
    // Waits; what a task threw that no wait() has thrown is lost.
    ~StartedTasks();
    StartedTasks(const StartedTasks&) = delete;
    StartedTasks& operator=(const StartedTasks&) = delete;

    // Runs on this thread the tasks no worker has taken yet and returns when
    // all have ended; throws the first exception a task threw, at every call.
    void wait();

    struct State;

private:
    // Waits without throwing.
    void join() noexcept;

    std::unique_ptr<State> m_state;
};

// The processors this process may run on (its affinity), at least 1.
int availableProcessors();
