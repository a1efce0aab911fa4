// Trash and default application through GIO: the path travels as a GFile or a file URI,
// so nothing is parsed by a shell and a leading '-' is never read as an option.
#include "platform_linux/linux_file_services.h"

#include <gio/gio.h>

namespace varelix::platform {

namespace {

std::string take_error_text(GError* error, char const* fallback) {
    std::string text = error && error->message ? error->message : fallback;
    if (error)
        g_error_free(error);
    return text;
}

} // namespace

std::expected<void, std::string> LinuxFileServices::move_to_trash(std::string const& absolute_path) {
    GFile* file = g_file_new_for_path(absolute_path.c_str());
    GError* error = nullptr;
    bool trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (!trashed)
        return std::unexpected(take_error_text(error, "trash failed"));
    return {};
}

std::expected<void, std::string> LinuxFileServices::open_with_default_app(std::string const& path) {
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri)
        return std::unexpected(take_error_text(error, "not an absolute path"));
    bool launched = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_free(uri);
    if (!launched)
        return std::unexpected(take_error_text(error, "no default application"));
    return {};
}

} // namespace varelix::platform
