// The freedesktop folders the shell services name: the base folders of the XDG rules
// (data, config, cache, runtime), the user's special folders (documents, downloads...)
// and the application's own folders under the identifier. Read from the environment at
// each call, so tests can point them at temporary folders.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace varelix::plugins {

// $XDG_CONFIG_HOME or ~/.config, and the same for data (~/.local/share) and cache
// (~/.cache); an error text when neither the variable nor a home folder is known.
[[nodiscard]] std::expected<std::filesystem::path, std::string> xdg_config_home();
[[nodiscard]] std::expected<std::filesystem::path, std::string> xdg_data_home();
[[nodiscard]] std::expected<std::filesystem::path, std::string> xdg_cache_home();
[[nodiscard]] std::expected<std::filesystem::path, std::string> home_folder();

// A directory by the name pages use: "home", "config", "data", "localData", "cache",
// "runtime", "temp", "desktop", "document", "download", "music"/"audio", "picture",
// "public", "template", "video", "appConfig", "appData", "appLocalData", "appCache",
// "appLog" (the log folder of the base folder in use, given as `log_folder`).
[[nodiscard]] std::expected<std::filesystem::path, std::string>
resolve_named_directory(std::string_view name, std::string_view identifier, std::filesystem::path const& app_data_dir,
                        std::filesystem::path const& log_folder);

} // namespace varelix::plugins
