// Where everything lives on disk for this run; fixed for the life of the process (the
// commands that move the data end the program, and the next start resolves anew).
#pragma once

#include <filesystem>
#include <vector>

namespace varelix {

struct StorageState {
    std::filesystem::path app_dir;          // the base folder
    std::filesystem::path data_dir;         // the data folder in use
    std::filesystem::path default_data_dir; // always equal to app_dir
    bool is_custom = false;                 // data_dir came from a valid storage.json
};

// The folders that hold the program's own files: the base, the data folder in use and the
// log folder (below the base wherever the data lives).
[[nodiscard]] inline std::vector<std::filesystem::path> own_folders(StorageState const& storage) {
    return {storage.app_dir, storage.data_dir, storage.app_dir / "journaux"};
}

} // namespace varelix
