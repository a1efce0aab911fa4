// The data-folder pointer storage.json in the base folder: {"version": 1, "data_dir": …}.
// Reading never fails (every problem falls back to the base folder with a warning);
// writing goes through a temporary file renamed over the old pointer.
#pragma once

#include "core/app_error.h"

#include <expected>
#include <filesystem>
#include <string>

namespace varelix {

struct ResolvedDataDir {
    std::filesystem::path data_dir;
    bool is_custom = false;
};

struct StorageConfigFile {
    uint32_t version = 1;
    std::string data_dir;
};

// The exact bytes written: four lines, two-space indent, no final newline.
[[nodiscard]] std::string serialize_storage_pointer(std::string const& data_dir);
// Parses the pointer's text (object in any member order, or the [version, data_dir] array).
[[nodiscard]] std::expected<StorageConfigFile, AppError> parse_storage_pointer(std::string const& text);

[[nodiscard]] ResolvedDataDir resolve_data_dir(std::filesystem::path const& base_folder);

// InvalidInput "data_dir doit être un chemin absolu : {}" for an empty or relative path
// (nothing written); Internal with the system's text when a file operation fails, in which
// case the previous pointer is left as it was.
[[nodiscard]] std::expected<void, AppError> write_storage_pointer(std::filesystem::path const& base_folder,
                                                                  std::string const& data_dir);

} // namespace varelix
