// The shared asynchronous runtime: a pool of threads for command tasks and a larger pool
// for blocking work (database, files, network), so a task waiting on a job never occupies
// a command thread. Created on first use and never destroyed: a job still running when the
// process exits is dropped with its call instead of holding the exit up.
#pragma once

#include <cstddef>
#include <functional>

namespace varelix {

class TaskRuntime {
public:
    static TaskRuntime& shared();

    // Both return at once; nothing waits for the work and its result is not kept. The work
    // must not throw (the dispatcher's wrappers catch everything).
    void spawn(std::move_only_function<void()> task);
    void spawn_blocking(std::move_only_function<void()> job);

    [[nodiscard]] std::size_t task_threads() const;
    [[nodiscard]] std::size_t blocking_threads() const;

    TaskRuntime(TaskRuntime const&) = delete;
    TaskRuntime& operator=(TaskRuntime const&) = delete;

private:
    TaskRuntime();
    struct Pools;
    Pools* m_pools;
};

} // namespace varelix
