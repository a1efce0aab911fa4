// The explorer's folder watch on a folder receiving 10,000 file creations: time from the
// first creation until the watch has reported the last change, against a bare inotify
// loop on a thread of its own, counting the same events, in the same run.
#include "platform_linux/linux_file_services.h"
#include "support/temp_dir.h"

#include "baseline.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace varelix;
namespace fs = std::filesystem;

constexpr int CREATIONS = 10'000;
// Each creation is reported twice: the entry appears, then its writer closes it.
constexpr int EVENTS = 2 * CREATIONS;

// Counts reports and wakes the measuring thread at the last one.
class Counter {
public:
    void add(int count = 1) {
        std::lock_guard lock(m_mutex);
        m_count += count;
        if (m_count >= EVENTS)
            m_done.notify_all();
    }
    void wait_for_all() {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_count >= EVENTS; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_count = 0;
};

void create_files(fs::path const& folder) {
    for (int i = 0; i < CREATIONS; ++i) {
        int fd = ::open((folder / ("f" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (fd < 0) {
            std::perror("bench file");
            std::abort();
        }
        ::close(fd);
    }
}

void watcher_on_10000_creations(benchmark::State& state) {
    platform::LinuxFileServices services;
    for (auto _ : state) {
        state.PauseTiming();
        testing::TempDir folder;
        Counter counter;
        auto watch = services.watch_folder(folder.path().string(), [&counter] { counter.add(); });
        if (!watch)
            std::abort();
        state.ResumeTiming();
        create_files(folder.path());
        counter.wait_for_all();
        state.PauseTiming();
        watch->reset();
        state.ResumeTiming();
    }
    bench::measured_against(state, "bare_inotify_loop_on_10000_creations");
}
BENCHMARK(watcher_on_10000_creations)->Unit(benchmark::kMillisecond)->UseRealTime();

void bare_inotify_loop_on_10000_creations(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        testing::TempDir folder;
        Counter counter;
        int fd = inotify_init1(IN_CLOEXEC);
        if (fd < 0 || inotify_add_watch(fd, folder.path().c_str(), IN_CREATE | IN_CLOSE_WRITE) < 0)
            std::abort();
        std::thread reader([fd, &counter] {
            alignas(inotify_event) char buffer[64 * 1024];
            int seen = 0;
            while (seen < EVENTS) {
                ssize_t length = read(fd, buffer, sizeof buffer);
                if (length <= 0)
                    std::abort();
                int batch = 0;
                for (ssize_t offset = 0; offset < length; ++batch)
                    offset += static_cast<ssize_t>(sizeof(inotify_event) +
                                                   reinterpret_cast<inotify_event*>(buffer + offset)->len);
                seen += batch;
                counter.add(batch);
            }
        });
        state.ResumeTiming();
        create_files(folder.path());
        counter.wait_for_all();
        state.PauseTiming();
        reader.join();
        close(fd);
        state.ResumeTiming();
    }
}
BENCHMARK(bare_inotify_loop_on_10000_creations)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
