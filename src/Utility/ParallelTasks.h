#pragma once
// A few tasks run at once on worker threads. The workers are made on first
// use and wait for work between runs for the rest of the program: painting
// the chart starts several runs per rebuild, and making threads for each
// costs more than a small run.
#include <functional>

// Runs task(0) .. task(count - 1) at once, task 0 on the calling thread, and
// returns when all have ended. The first exception a task throws is thrown
// again here once every task has ended. A run asked for while the workers are
// busy (by another thread, or from inside a task) gets threads of its own.
void runTasksInParallel(int count, const std::function<void(int)>& task);

// The processors this process may run on (its affinity), at least 1.
int availableProcessors();
