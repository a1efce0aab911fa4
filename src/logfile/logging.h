// Setting up the pipeline once per process, and the crash hook that turns a crash into a
// last record: "plantage : " and the description.
#pragma once

#include "logfile/log_filter.h"

#include <source_location>
#include <string_view>

namespace varelix::log {

// Reads VARELIX_LOG and installs the filter; a second call stops the process.
void init_logging();
// Replaces the filter (tests only; the program calls init_logging once).
void set_filter(LogFilter filter);
// Whether the filter lets the crash record (an error of the logfile target) through.
// Async-signal-safe: it takes no lock.
[[nodiscard]] bool crash_record_enabled();
// One formatted line: time, level label, target, ": ", message, newline.
[[nodiscard]] std::string format_record(Level level, std::string_view target, std::string_view message);

// Installs the terminate handler and the fatal-signal handlers; SIGPIPE is ignored.
void install_panic_hook();

// A programming error or an unrecoverable state: logs "plantage : panicked at file:line:col:"
// with the message on the next line, reports on standard error, and aborts.
[[noreturn]] void panic(std::string_view message, std::source_location where = std::source_location::current());

} // namespace varelix::log
