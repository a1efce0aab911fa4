// The one way a backup, or the database copy it is made from, is read into memory: the
// whole file, but never more than a cap, even if the file grows while it is read.
#pragma once

#include "core/app_error.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace varelix::backup {

// The largest database copy a backup holds, and the largest backup file read back.
inline constexpr uint64_t MAX_PLAINTEXT_BYTES = 536'870'912;
inline constexpr uint64_t MAX_BACKUP_FILE_BYTES = 537'919'552;

// `InvalidInput` with the size message past the cap (a file exactly at the cap is read) and
// for anything but an ordinary file; `Internal` with the system's text when the file cannot
// be opened or read.
[[nodiscard]] std::expected<std::string, AppError> read_file_capped(std::filesystem::path const& path, uint64_t cap);

} // namespace varelix::backup
