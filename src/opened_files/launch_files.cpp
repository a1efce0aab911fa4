// Launch arguments and opened-document URLs to paths of regular files.
#include "opened_files/launch_files.h"

#include "core/unicode_text.h"

#include <glib.h>

#include <filesystem>
#include <memory>

namespace varelix {

namespace {

// The error_code overload reports a failure instead of throwing, so a missing or unreachable path
// simply gives false.
bool is_regular_file(std::string const& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec) && !ec;
}

// Base "/home" and "a.md" give "/home/a.md", and base "/" gives "/a.md" without a doubled slash.
// back() needs the empty-base return above it.
std::string join_to_base(std::string_view base, std::string const& argument) {
    if (!argument.empty() && argument.front() == '/')
        return argument;
    if (base.empty())
        return argument;
    std::string joined(base);
    if (joined.back() != '/')
        joined += '/';
    return joined + argument;
}

} // namespace

std::vector<std::string> files_from_arguments(std::vector<std::string> const& arguments, std::string_view base_folder) {
    std::vector<std::string> files;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        auto const& argument = arguments[i];
        // The dash test looks at the raw argument, so a file named "-a.md" is taken only when
        // written with a folder, as in "./-a.md".
        if (argument.empty() || argument.front() == '-')
            continue;
        auto path = join_to_base(base_folder, argument);
        if (is_regular_file(path))
            files.push_back(std::move(path));
    }
    return files;
}

std::optional<std::string> local_path_from_url(std::string_view url) {
    std::string text(url);
    // G_URI_FLAGS_ENCODED leaves the escapes in place, so the path is decoded once, below;
    // decoding twice would turn "%2541" into "A" instead of "%41".
    std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr),
                                                      g_uri_unref);
    if (!uri)
        return std::nullopt;
    char const* host = g_uri_get_host(uri.get());
    if (host && *host && std::string_view(host) != "localhost")
        return std::nullopt;
    char const* path = g_uri_get_path(uri.get());
    if (!path || path[0] != '/')
        return std::nullopt;
    // A NUL byte can't be part of a file name, so an escaped one refuses the URL.
    GBytes* decoded = g_uri_unescape_bytes(path, -1, "", nullptr);
    if (!decoded)
        return std::nullopt;
    gsize size = 0;
    auto const* data = static_cast<char const*>(g_bytes_get_data(decoded, &size));
    // The explicit size keeps an embedded NUL in the string, so the test below can find it. The
    // bytes are copied before decoded is released.
    std::string result(data ? data : "", size);
    g_bytes_unref(decoded);
    if (result.find('\0') != std::string::npos)
        return std::nullopt;
    return result;
}

std::vector<std::string> files_from_urls(std::vector<std::string> const& urls) {
    std::vector<std::string> files;
    for (auto const& url : urls) {
        auto path = local_path_from_url(url);
        // The file test uses the decoded bytes, before utf8_lossy, since replaced characters would
        // name a different path.
        if (path && is_regular_file(*path))
            files.push_back(utf8_lossy(*path));
    }
    return files;
}

} // namespace varelix
