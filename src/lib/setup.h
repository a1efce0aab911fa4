// The setup step: runs once on the main thread when the event loop is ready. Finds the base
// and data folders, opens the log file, honours storage.json and VARELIX_RESET_DB, and
// registers the managed states. It never opens the database.
#pragma once

#include "app/app.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace varelix {

struct SetupOptions {
    std::optional<std::filesystem::path> portable_folder;
    std::vector<std::string> arguments; // the program's path first
    std::string working_folder;
};

// An error text is fatal: the caller panics with it.
[[nodiscard]] std::expected<void, std::string> setup(App& app, SetupOptions const& options);

// The reset of VARELIX_RESET_DB=1: the database, its companions and the auth folder.
[[nodiscard]] std::expected<void, std::string> reset_database_files(std::filesystem::path const& db_path,
                                                                    std::filesystem::path const& auth_dir);

} // namespace varelix
