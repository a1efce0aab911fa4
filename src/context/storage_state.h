// Where everything lives on disk for this run; fixed for the life of the process (the
// commands that move the data end the program, and the next start resolves anew).
#pragma once

#include <filesystem>

namespace varelix {

struct StorageState {
    std::filesystem::path app_dir;          // the base folder
    std::filesystem::path data_dir;         // the data folder in use
    std::filesystem::path default_data_dir; // always equal to app_dir
    bool is_custom = false;                 // data_dir came from a valid storage.json
};

} // namespace varelix
