// XDG base folders, user special folders (through GLib, which reads user-dirs.dirs) and the
// application's own folders.
#include "plugins/xdg_folders.h"

#include "platform/home_folder.h"

#include <glib.h>

#include <cstdlib>

namespace varelix::plugins {

namespace fs = std::filesystem;

// Turns folder names into paths, from three sources: environment variables with defaults below the
// home folder, GLib's special folders, and application folders passed in by the caller. Lookups by
// name all go through one chain of comparisons, which hands over to the small helpers. Failures
// travel back as error texts, and a missing home folder matters only where a default is needed.
std::expected<fs::path, std::string> home_folder() {
    auto home = platform::home_folder();
    if (!home)
        return std::unexpected(std::string("aucun dossier personnel connu"));
    return std::move(*home);
}

namespace {

// The variable when it holds an absolute path (the rule ignores relative ones), else the
// default below the home folder.
std::expected<fs::path, std::string> xdg_base(char const* variable, fs::path const& fallback) {
    char const* value = std::getenv(variable);
    // An unset, empty or relative value fails this test and leads to the default.
    if (value && value[0] == '/')
        return fs::path(value);
    auto home = home_folder();
    if (!home)
        return home;
    // The fallback must be relative: joining an absolute path would discard the home folder.
    return *home / fallback;
}

// GLib owns the returned string, so it is copied into the path and must not be freed. A null means
// the folder is not configured; the name serves only the error text.
std::expected<fs::path, std::string> special(GUserDirectory which, std::string_view name) {
    char const* folder = g_get_user_special_dir(which);
    if (!folder)
        return std::unexpected("dossier " + std::string(name) + " non configuré");
    return fs::path(folder);
}

} // namespace

std::expected<fs::path, std::string> xdg_config_home() { return xdg_base("XDG_CONFIG_HOME", ".config"); }
std::expected<fs::path, std::string> xdg_data_home() { return xdg_base("XDG_DATA_HOME", ".local/share"); }
std::expected<fs::path, std::string> xdg_cache_home() { return xdg_base("XDG_CACHE_HOME", ".cache"); }

// Names match exactly, case included, and an unknown one is an error rather than a default.
// Nothing here creates the folder or checks that it exists, except what the temp lookup does
// itself.
std::expected<fs::path, std::string> resolve_named_directory(std::string_view name, std::string_view identifier,
                                                             fs::path const& app_data_dir,
                                                             fs::path const& log_folder) {
    // Adds the identifier to a base folder and passes a failed base through unchanged: with
    // identifier "demo" and no XDG_CONFIG_HOME, "appConfig" gives .config/demo below the home
    // folder.
    auto below = [&](std::expected<fs::path, std::string> base) -> std::expected<fs::path, std::string> {
        if (!base)
            return base;
        return *base / identifier;
    };
    if (name == "home")
        return home_folder();
    if (name == "config")
        return xdg_config_home();
    if (name == "data" || name == "localData")
        return xdg_data_home();
    if (name == "cache")
        return xdg_cache_home();
    // Unlike the other base folders this one has no default, so an unset or relative variable is
    // an error.
    if (name == "runtime") {
        char const* value = std::getenv("XDG_RUNTIME_DIR");
        if (value && value[0] == '/')
            return fs::path(value);
        return std::unexpected(std::string("XDG_RUNTIME_DIR non défini"));
    }
    if (name == "temp") {
        std::error_code ec;
        // The error_code overload reports an unusable temporary folder as a value instead of
        // throwing.
        auto temp = fs::temp_directory_path(ec);
        if (ec)
            return std::unexpected(ec.message());
        return temp;
    }
    if (name == "desktop")
        return special(G_USER_DIRECTORY_DESKTOP, name);
    if (name == "document")
        return special(G_USER_DIRECTORY_DOCUMENTS, name);
    if (name == "download")
        return special(G_USER_DIRECTORY_DOWNLOAD, name);
    if (name == "music" || name == "audio")
        return special(G_USER_DIRECTORY_MUSIC, name);
    if (name == "picture")
        return special(G_USER_DIRECTORY_PICTURES, name);
    if (name == "public")
        return special(G_USER_DIRECTORY_PUBLIC_SHARE, name);
    if (name == "template")
        return special(G_USER_DIRECTORY_TEMPLATES, name);
    if (name == "video")
        return special(G_USER_DIRECTORY_VIDEOS, name);
    if (name == "appConfig")
        return below(xdg_config_home());
    // Returned as given, without adding the identifier; the caller supplies the complete path.
    if (name == "appData" || name == "appLocalData")
        return app_data_dir;
    if (name == "appCache")
        return below(xdg_cache_home());
    if (name == "appLog")
        return log_folder;
    return std::unexpected(std::string("nom non reconnu"));
}

} // namespace varelix::plugins
