// The two Asio thread pools behind TaskRuntime.
#include "ipc/task_runtime.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <algorithm>
#include <thread>

namespace varelix {

namespace {

std::size_t task_thread_count() {
    return std::max<std::size_t>(4, std::thread::hardware_concurrency());
}

// Blocking work waits on the eight pooled connections, on disks and on remote servers
// (mail, model runtimes); threads are cheap while idle, and too few would let slow network
// jobs starve database jobs.
constexpr std::size_t BLOCKING_THREAD_COUNT = 64;

} // namespace

struct TaskRuntime::Pools {
    std::size_t task_count = task_thread_count();
    boost::asio::thread_pool tasks{task_count};
    boost::asio::thread_pool blocking{BLOCKING_THREAD_COUNT};
};

TaskRuntime::TaskRuntime() : m_pools(new Pools) {}

TaskRuntime& TaskRuntime::shared() {
    // Deliberately leaked: destroying the pools at exit would join threads still busy.
    static TaskRuntime* runtime = new TaskRuntime();
    return *runtime;
}

void TaskRuntime::spawn(std::move_only_function<void()> task) {
    boost::asio::post(m_pools->tasks, std::move(task));
}

void TaskRuntime::spawn_blocking(std::move_only_function<void()> job) {
    boost::asio::post(m_pools->blocking, std::move(job));
}

std::size_t TaskRuntime::task_threads() const { return m_pools->task_count; }
std::size_t TaskRuntime::blocking_threads() const { return BLOCKING_THREAD_COUNT; }

} // namespace varelix
