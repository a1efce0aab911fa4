// Where backups may go and what the automatic ones are called. A backup never lands in the
// program's own data folder: there it could replace the live database, its companions or
// the key files, and it would share the fate of the disk it is meant to outlive.
#pragma once

#include "core/app_error.h"

#include <compare>
#include <cstdint>
#include <ctime>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::backup {

inline constexpr std::string_view BACKUP_EXTENSION = ".varelix-backup";
inline constexpr std::string_view AUTO_PREFIX = "VARELIX-auto-";

// `InvalidInput` when `target` holds a NUL; when, links resolved and device and inode
// compared, it is one of `own_folders` (the data folder first) or lies inside one; or when
// it exists and is not a regular file (a folder, a device, a pipe): nothing is replaced there.
[[nodiscard]] std::expected<void, AppError> refuse_destination(std::filesystem::path const& target,
                                                               std::vector<std::filesystem::path> const& own_folders);

// "VARELIX-auto-2026-03-05-0930.varelix-backup"; with a counter of 2 or more,
// "VARELIX-auto-2026-03-05-0930-2.varelix-backup".
[[nodiscard]] std::string auto_backup_file_name(std::tm const& local_time, uint32_t counter = 1);

// When an automatic backup was made, as read back from its name: the minute ("2026-03-05-0930",
// which sorts as time does) and the counter (1 for the plain name).
struct AutoBackupStamp {
    std::string minute;
    uint64_t counter = 1;
    auto operator<=>(AutoBackupStamp const&) const = default;
};
// Only the names auto_backup_file_name writes; anything else is not ours to rotate.
[[nodiscard]] std::optional<AutoBackupStamp> parse_auto_backup_name(std::string_view name);

} // namespace varelix::backup
