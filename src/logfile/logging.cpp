// The pipeline's filter and record format.
#include "logfile/logging.h"

#include "core/time.h"
#include "logfile/log_writer.h"

#include <atomic>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>

namespace varelix::log {

namespace {

// Holds the process-wide filter and turns records into lines. The level templates ask enabled
// first and then call record, which formats the line and passes it to write_record without asking
// the filter again. Until init_logging runs, the default "info" filter applies.
std::shared_mutex filter_mutex;
LogFilter current_filter = LogFilter::default_info(); // guarded by filter_mutex
std::atomic<bool> initialised{false};
// Whether the filter lets the crash record through; kept apart so the fatal-signal handler
// can read it without taking a lock.
std::atomic<bool> crash_record_passes{true};

// Labels are padded to five characters so that targets line up. A new Level needs its own case
// here, because reaching std::unreachable is undefined behaviour.
char const* level_label(Level level) {
    switch (level) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    case Level::Info: return " INFO";
    case Level::Warn: return " WARN";
    case Level::Error: return "ERROR";
    }
    std::unreachable();
}

} // namespace

void init_logging() {
    // The exchange lets exactly one caller through, even when two threads arrive together.
    if (initialised.exchange(true)) {
        std::fputs("init_logging: the logging pipeline is already installed\n", stderr);
        std::abort();
    }
    set_filter(LogFilter::from_environment_value(std::getenv("VARELIX_LOG")));
}

void set_filter(LogFilter filter) {
    std::unique_lock lock(filter_mutex);
    // Must come before the move below, which empties filter.
    crash_record_passes.store(filter.enabled(Level::Error, logfile_target));
    current_filter = std::move(filter);
}

bool crash_record_enabled() { return crash_record_passes.load(); }

bool enabled(Level level, std::string_view target) {
    std::shared_lock lock(filter_mutex);
    return current_filter.enabled(level, target);
}

std::string format_record(Level level, std::string_view target, std::string_view message) {
    std::string line = rfc3339_now_micros();
    line += ' ';
    line += level_label(level);
    line += ' ';
    line += target;
    line += ": ";
    line += message;
    line += '\n';
    return line;
}

void record(Level level, std::string_view target, std::string_view message) {
    write_record(format_record(level, target, message));
}

} // namespace varelix::log
