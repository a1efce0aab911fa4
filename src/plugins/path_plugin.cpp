// Path queries: pure text work on POSIX paths, plus the named folders of this desktop.
// Arguments: join and resolve {paths: [text…]}; dirname, extname, normalize, is_absolute
// {path}; basename {path, ext?}; resolve_directory {directory: name, path?}. extname answers
// the extension without its dot ("" when there is none).
#include "context/storage_state.h"
#include "plugins/plugin_handlers.h"
#include "plugins/xdg_folders.h"

#include <filesystem>

namespace varelix::plugins {

namespace fs = std::filesystem;

namespace {

// Lexical normal form without a trailing separator (except the root itself); "." for empty.
std::string normal(fs::path const& path) {
    // lexically_normal works on the text alone, so symbolic links are not followed and the path
    // need not exist. It can leave a trailing slash: "/a/b/.." becomes "/a/", which the loop cuts
    // to "/a". The size test keeps "/" from becoming empty.
    auto text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text.empty() ? "." : text;
}

// The error side already holds a finished PluginResult, so callers return path.error() as it
// stands without wrapping it again.
std::expected<std::string, PluginResult> one_path(PluginCall const& call) {
    auto path = call.args().text("path");
    if (!path)
        return std::unexpected(failed(path.error()));
    // An empty path is refused here because normal() would turn it into "." and the caller would
    // answer about the current folder.
    if (path->empty())
        return std::unexpected(failed(PluginFailure{PluginError::InvalidPath, "chemin vide"}));
    return *path;
}

// The last component, trailing separators ignored; "" for the root.
std::string last_component(std::string const& path) {
    // Normalising first matters because filename() of "/a/b/" is empty, while that of "/a/b" is
    // "b".
    fs::path stripped = normal(path);
    return stripped.has_filename() ? stripped.filename().string() : std::string();
}

} // namespace

// Joins as text, so an absolute part does not start over as it does in path_resolve: ["/a", "/b"]
// gives "/a/b" here and "/b" there. A list with nothing but empty parts gives ".".
PluginResult path_join(PluginCall const& call) {
    auto parts = call.args().text_list("paths");
    if (!parts)
        return failed(parts.error());
    std::string joined;
    for (auto const& part : *parts) {
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += '/';
        joined += part;
    }
    return nlohmann::ordered_json(normal(joined));
}

PluginResult path_resolve(PluginCall const& call) {
    auto parts = call.args().text_list("paths");
    if (!parts)
        return failed(parts.error());
    fs::path resolved;
    for (auto const& part : *parts)
        if (!part.empty())
            resolved /= part; // an absolute part starts over
    // Relative results are anchored at the process's current folder. With no usable part, resolved
    // is still empty, and the answer is that folder itself.
    if (!resolved.is_absolute()) {
        // The error_code overload makes an unreadable current folder an InvalidPath answer instead
        // of an exception.
        std::error_code ec;
        auto here = fs::current_path(ec);
        if (ec)
            return failed(PluginFailure{PluginError::InvalidPath, ec.message()});
        resolved = here / resolved;
    }
    return nlohmann::ordered_json(normal(resolved));
}

PluginResult path_dirname(PluginCall const& call) {
    auto path = one_path(call);
    if (!path)
        return path.error();
    // Without the trailing slash removed, parent_path() of "/a/b/" would be "/a/b" rather than
    // "/a".
    fs::path stripped = normal(*path);
    if (stripped == "/")
        return nlohmann::ordered_json("/");
    auto parent = stripped.parent_path();
    // A single relative component such as "a" has an empty parent, which is answered as ".".
    return nlohmann::ordered_json(parent.empty() ? std::string(".") : normal(parent));
}

PluginResult path_basename(PluginCall const& call) {
    auto path = one_path(call);
    if (!path)
        return path.error();
    auto ext = call.args().optional_text("ext");
    if (!ext)
        return failed(ext.error());
    auto name = last_component(*path);
    // The suffix is compared as given, dot included: "a.txt" with ".txt" gives "a", with "txt"
    // gives "a.". A name equal to the suffix is kept whole, so ".txt" never shrinks to nothing.
    if (*ext && !(*ext)->empty() && name.size() > (*ext)->size() && name.ends_with(**ext))
        name.resize(name.size() - (*ext)->size());
    return nlohmann::ordered_json(name);
}

PluginResult path_extname(PluginCall const& call) {
    auto path = one_path(call);
    if (!path)
        return path.error();
    auto name = last_component(*path);
    auto dot = name.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot == 0)
        return nlohmann::ordered_json("");
    // Only the text after the last dot counts: "x.tar.gz" gives "gz". For a name ending in a dot,
    // substr starts exactly at the end, which is valid and gives "".
    return nlohmann::ordered_json(name.substr(dot + 1));
}

PluginResult path_normalize(PluginCall const& call) {
    auto path = one_path(call);
    if (!path)
        return path.error();
    return nlohmann::ordered_json(normal(*path));
}

PluginResult path_is_absolute(PluginCall const& call) {
    // Read directly rather than through one_path, so an empty path is no error here and answers
    // false.
    auto path = call.args().text("path");
    if (!path)
        return failed(path.error());
    return nlohmann::ordered_json(fs::path(*path).is_absolute());
}

PluginResult path_resolve_directory(PluginCall const& call) {
    auto args = call.args();
    auto directory = args.text("directory");
    if (!directory)
        return failed(directory.error());
    auto relative = args.optional_text("path");
    if (!relative)
        return failed(relative.error());
    auto& app = *call.app;
    fs::path app_data;
    if (app.shell)
        if (auto data = app.shell->app_data_dir())
            app_data = *data;
    fs::path log_folder = app_data / "journaux";
    // When a StorageState is registered, its folder decides where the logs are and replaces the
    // guess made from app_data.
    if (auto storage = app.states.try_get<StorageState>())
        log_folder = storage->app_dir / "journaux";
    auto folder = resolve_named_directory(*directory, app.context->identifier, app_data, log_folder);
    if (!folder)
        return failed(PluginFailure{PluginError::UnknownDirectory, *directory + " (" + folder.error() + ")"});
    if (folder->empty())
        return failed(PluginFailure{PluginError::UnknownDirectory, *directory});
    fs::path result = *folder;
    if (*relative && !(*relative)->empty()) {
        fs::path tail(**relative);
        // Appending an absolute path with /= would discard the named folder altogether, so it is
        // refused first.
        if (tail.is_absolute())
            return failed(PluginFailure{PluginError::InvalidPath, "chemin relatif attendu : " + **relative});
        result /= tail;
    }
    return nlohmann::ordered_json(normal(result));
}

} // namespace varelix::plugins
