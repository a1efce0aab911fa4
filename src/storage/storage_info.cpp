// storage_info: the folders of this run and what the default folder still holds.
#include "storage/storage_info.h"

#include "core/unicode_text.h"
#include "storage/residual_cleanup.h"
#include "storage/storage_entries.h"

#include <algorithm>
#include <system_error>

#include <sys/stat.h>

namespace varelix {

std::string path_text(std::filesystem::path const& path) { return utf8_lossy(path.native()); }

bool entry_exists(std::filesystem::path const& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

StorageInfo storage_info(StorageState const& state) {
    StorageInfo info;
    info.current_data_dir = path_text(state.data_dir);
    info.default_data_dir = path_text(state.default_data_dir);
    info.is_custom = state.is_custom;
    info.config_file_path = path_text(state.app_dir / "storage.json");
    if (state.is_custom) {
        // Only what the clean-up would remove: never an entry that holds the data in use.
        info.has_residuals_at_default = std::ranges::any_of(RESIDUAL_NAMES, [&](std::string_view name) {
            auto entry = state.default_data_dir / name;
            return entry_exists(entry) && !touches_folder_in_use(entry, state.data_dir);
        });
        std::error_code ec;
        info.data_dir_available = std::filesystem::is_directory(state.data_dir, ec);
    }
    return info;
}

} // namespace varelix
