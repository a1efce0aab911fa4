// Removing what an installation left in the default folder after its data moved to a
// custom folder: the entries of RESIDUAL_NAMES and nothing else. The folder in use must
// never be taken for the default one, whatever route its path takes.
#pragma once

#include "context/storage_state.h"
#include "core/app_error.h"

#include <cstdint>
#include <expected>
#include <filesystem>

namespace varelix {

// InvalidInput when no custom folder is in use, or when the default folder is the folder in
// use: same components, the same folder through a symbolic link, or the same device and
// inode. Reads the file system (statuses only); deletes nothing.
[[nodiscard]] std::expected<void, AppError> check_residual_cleanup(StorageState const& state);

// True when `entry` is `data_dir`, lies inside it or contains it, links resolved on both
// sides: such an entry is part of the data in use, never a leftover.
[[nodiscard]] bool touches_folder_in_use(std::filesystem::path const& entry, std::filesystem::path const& data_dir);

// Removes each entry of RESIDUAL_NAMES found in `default_dir` with remove_with_retry and
// answers how many went (an entry that resisted is not counted). An entry that is
// `data_dir`, lies inside it or contains it is kept whatever its name: a folder in use may
// be a custom folder inside `<default>/auth`. Blocks: blocking pool only.
[[nodiscard]] uint32_t remove_residuals(std::filesystem::path const& default_dir,
                                        std::filesystem::path const& data_dir);

} // namespace varelix
