// Writing backups with the open session: one to a chosen file, or an automatic one into a
// folder followed by the rotation of that folder's older automatic backups.
#pragma once

#include "auth/auth_state.h"
#include "core/app_error.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace varelix::backup {

struct BackupWritten {
    std::string path;
    uint64_t file_size = 0;
    int64_t created_at = 0;
};

struct AutoBackupWritten {
    BackupWritten written;
    uint64_t removed = 0;
};

inline constexpr uint32_t MAX_KEPT_AUTO_BACKUPS = 60;

// `own_folders`: the program's folders besides the session's data folder, which never
// receive a backup either (the base folder holds storage.json, the log folder the logs).
[[nodiscard]] std::expected<BackupWritten, AppError> create_backup(
    AuthState const& auth, std::filesystem::path const& destination,
    std::vector<std::filesystem::path> const& own_folders = {});

// Automatic backups into one folder run one at a time, so two of them never pick the same
// name or rotate each other's files away.
[[nodiscard]] std::expected<AutoBackupWritten, AppError> auto_backup(
    AuthState const& auth, std::filesystem::path const& folder, uint32_t keep,
    std::vector<std::filesystem::path> const& own_folders = {});

} // namespace varelix::backup
