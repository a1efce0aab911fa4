// The writer behind the pipeline: each record goes whole to standard error, then to the
// rotating log file "journaux/varelix.log" (one backup, "varelix.1.log", at 2 MiB).
// Writing never fails from the caller's point of view.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace varelix::log {

inline constexpr uint64_t MAX_LOG_BYTES = 2 * 1024 * 1024;

// Writes one formatted record (already ending in a newline) to both outputs.
void write_record(std::string_view bytes);

// Opens base/journaux/varelix.log for appending, rotating a file of 2 MiB or more first.
// A failure costs only the file: a warning, and records keep reaching standard error.
void open_log_file(std::filesystem::path const& base_folder);

// Closes and forgets the log file (tests, and the end of a relocation).
void close_log_file();

// Bytes counted for the open log file; 0 when none is open.
[[nodiscard]] uint64_t log_file_bytes_written();

// The descriptor of the open log file or -1; read by the fatal-signal handler only.
[[nodiscard]] int log_file_descriptor_for_crash();

} // namespace varelix::log
