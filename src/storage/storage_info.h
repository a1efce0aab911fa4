// Where the user's data lives, as the storage section of the profile page and the start-up
// gate see it: the folders, the pointer file, leftovers in the default folder and whether a
// custom folder is reachable.
#pragma once

#include "context/storage_state.h"

#include <string>

namespace varelix {

struct StorageInfo {
    std::string current_data_dir;
    std::string default_data_dir;
    bool is_custom = false;
    std::string config_file_path;
    bool has_residuals_at_default = false;
    bool data_dir_available = true;
};

// Without a custom folder the file system is not consulted (no residues, available).
// Never fails.
[[nodiscard]] StorageInfo storage_info(StorageState const& state);

// Paths as text for the front end: invalid UTF-8 becomes U+FFFD.
[[nodiscard]] std::string path_text(std::filesystem::path const& path);

// True when the entry's status, links followed, can be read (a dangling link does not exist).
[[nodiscard]] bool entry_exists(std::filesystem::path const& path);

} // namespace varelix
