// Reading what a backup holds without any secret, and installing a backup on a computer
// that has no installation yet.
#pragma once

#include "auth/auth_state.h"
#include "auth/user_profile.h"
#include "core/app_error.h"
#include "core/secret.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace varelix::backup {

struct BackupSummary {
    int64_t created_at = 0;
    std::string app_version;
    uint64_t payload_size = 0;
    uint32_t format_version = 0;
};

[[nodiscard]] std::expected<BackupSummary, AppError> inspect_backup(std::filesystem::path const& path);

// Refused while the data folder holds a database, a journal or key files. The restored
// files are checked in a private staging folder (they open with the key, carry the header's
// tenant and a user) before they are moved into place; on failure they are removed, so a
// retry starts clean. Restores run one at a time. On success the session is open.
[[nodiscard]] std::expected<UserProfile, AppError> restore_backup(AuthState const& auth,
                                                                  std::filesystem::path const& path,
                                                                  SecretBytes secret, bool use_recovery);

} // namespace varelix::backup
