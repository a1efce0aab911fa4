// The file-system service: every path goes through the pages' scope (FsScope) before it is
// touched, and the scope's resolved path is the one acted on. Arguments: {path} for every
// command; read_file answers [bytes], or with {encoding: "base64"} their base64 text (a big
// file's array of numbers costs the shell and the page many times its size); write_file
// takes {path, data: [bytes]} or {path, base64: text} (a big file crosses from the page far
// faster as one string than as an array of numbers), either of them also in pieces: the
// first {…, offset: 0, more: true} answers {write: id}, each later one carries that `write`
// and its offset, `more: true` until the last; the pieces are held here and the file is
// written whole at the last, so that no page task carries the whole file),
// write_text_file {path, data: text},
// mkdir {path, options?: {recursive}}. Files are read whole and written in one step.
#include "core/fs_util.h"
#include "logfile/log.h"
#include "core/atomic_write.h"
#include "plugins/fs_scope.h"
#include "plugins/held_writes.h"
#include "plugins/minisign.h"
#include "plugins/plugin_handlers.h"

#include <glib.h>

#include <fstream>
#include <iterator>

namespace varelix::plugins {

namespace fs = std::filesystem;

namespace {

// Larger reads would not fit a page's answer anyway.
constexpr uint64_t READ_LIMIT = 512ull * 1024 * 1024;

std::expected<fs::path, nlohmann::ordered_json> scoped_path(PluginCall const& call) {
    auto path = call.args().text("path");
    if (!path)
        return std::unexpected(path.error().to_json());
    auto scope = ensure_fs_scope(*call.app);
    if (!scope)
        return std::unexpected(PluginFailure{PluginError::OutsideScope, *path}.to_json());
    auto checked = scope->check(fs::path(*path));
    if (!checked) {
        log::warn("varelix_desktop_lib::plugins::fs", "{} refusé : {}", call.name, checked.error().text());
        return std::unexpected(checked.error().to_json());
    }
    return *checked;
}

PluginResult io_failure(fs::path const& path, std::string const& detail) {
    return failed(PluginFailure{PluginError::FileSystem, path.string() + " : " + detail});
}

std::expected<std::string, PluginResult> read_whole(fs::path const& path) {
    auto bytes = read_regular_file(path, READ_LIMIT);
    if (bytes)
        return std::move(*bytes);
    switch (bytes.error().kind) {
    case FileReadFailure::Kind::NotRegular:
        return std::unexpected(io_failure(path, "ce n'est pas un fichier"));
    case FileReadFailure::Kind::TooLarge:
        return std::unexpected(io_failure(path, "fichier trop grand"));
    case FileReadFailure::Kind::Metadata:
    case FileReadFailure::Kind::Read:
        break;
    }
    return std::unexpected(io_failure(path, bytes.error().text));
}

HeldWrites& held_writes() {
    static HeldWrites held(READ_LIMIT);
    return held;
}

PluginResult write_whole(fs::path const& path, std::string_view bytes) {
    auto written = replace_file_atomically(path, bytes, 0644);
    if (!written)
        return io_failure(path, written.error());
    return nlohmann::ordered_json(nullptr);
}

} // namespace

PluginResult fs_exists(PluginCall const& call) {
    auto path = scoped_path(call);
    if (!path)
        return std::unexpected(path.error());
    std::error_code ec;
    return nlohmann::ordered_json(fs::exists(*path, ec));
}

PluginResult fs_mkdir(PluginCall const& call) {
    auto path = scoped_path(call);
    if (!path)
        return std::unexpected(path.error());
    auto options = call.args().optional_value("options");
    if (!options)
        return failed(options.error());
    bool recursive = *options && (*options)->is_object() && (*options)->value("recursive", false);
    std::error_code ec;
    if (recursive)
        fs::create_directories(*path, ec);
    else
        fs::create_directory(*path, ec);
    if (ec)
        return io_failure(*path, ec.message());
    return nlohmann::ordered_json(nullptr);
}

PluginResult fs_read_dir(PluginCall const& call) {
    auto path = scoped_path(call);
    if (!path)
        return std::unexpected(path.error());
    std::error_code ec;
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (fs::directory_iterator it(*path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code status_error;
        nlohmann::ordered_json entry;
        entry["name"] = it->path().filename().string();
        entry["isDirectory"] = it->is_directory(status_error);
        entry["isFile"] = it->is_regular_file(status_error);
        entry["isSymlink"] = it->is_symlink(status_error);
        entries.push_back(std::move(entry));
    }
    if (ec)
        return io_failure(*path, ec.message());
    return entries;
}

PluginResult fs_read_file(PluginCall const& call) {
    auto path = scoped_path(call);
    if (!path)
        return std::unexpected(path.error());
    auto args = call.args();
    auto encoding = args.optional_text("encoding");
    if (!encoding)
        return failed(encoding.error());
    if (encoding->has_value() && **encoding != "base64")
        return failed(args.invalid("encoding", "only base64 is offered"));
    auto bytes = read_whole(*path);
    if (!bytes)
        return bytes.error();
    if (encoding->has_value())
        return nlohmann::ordered_json(base64_encode(*bytes));
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (unsigned char byte : *bytes)
        array.push_back(byte);
    return array;
}

PluginResult fs_read_text_file(PluginCall const& call) {
    auto path = scoped_path(call);
    if (!path)
        return std::unexpected(path.error());
    auto text = read_whole(*path);
    if (!text)
        return text.error();
    if (!g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr))
        return io_failure(*path, "le contenu n'est pas du texte UTF-8");
    return nlohmann::ordered_json(std::move(*text));
}

PluginResult fs_write_file(PluginCall const& call) {
    auto args = call.args();
    auto offset = args.optional_uint64("offset");
    if (!offset)
        return failed(offset.error());
    auto more = args.optional_boolean("more");
    if (!more)
        return failed(more.error());
    auto write = args.optional_text("write");
    if (!write)
        return failed(write.error());
    auto encoded = args.optional_text("base64");
    if (!encoded)
        return failed(encoded.error());
    std::string bytes;
    if (*encoded) {
        auto present = args.optional_value("data");
        if (!present || *present)
            return failed(args.invalid("data", "data and base64 are exclusive"));
        auto decoded = base64_decode(**encoded);
        if (!decoded)
            return failed(args.invalid("base64", decoded.error()));
        bytes = std::move(*decoded);
    } else {
        auto data = args.value("data");
        if (!data)
            return failed(data.error());
        if (data->is_binary()) {
            bytes.assign(data->get_binary().begin(), data->get_binary().end());
        } else if (data->is_array()) {
            bytes.reserve(data->size());
            for (auto const& item : *data) {
                if (!item.is_number_integer() || item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 255)
                    return failed(args.invalid_type("data", item, "a byte (0 to 255)"));
                bytes.push_back(static_cast<char>(item.get<std::int64_t>()));
            }
        } else {
            return failed(args.invalid_type("data", *data, "an array of bytes"));
        }
    }
    auto path = scoped_path(call);
    if (!path)
        return std::unexpected(path.error());
    auto const at = offset->value_or(0);
    auto const pieces_follow = more->value_or(false);
    if (!write->has_value()) {
        if (at != 0)
            return failed(args.invalid("write", "a piece after the first names its write"));
        if (!pieces_follow)
            return write_whole(*path, bytes);
        auto started = held_writes().start(*path, std::move(bytes), HeldWrites::Clock::now());
        if (!started)
            return failed(args.invalid("offset", started.error()));
        return nlohmann::ordered_json{{"write", *started}};
    }
    auto added = held_writes().add(**write, *path, at, bytes, pieces_follow, HeldWrites::Clock::now());
    if (!added)
        return failed(args.invalid("write", added.error()));
    if (!added->has_value())
        return nlohmann::ordered_json(nullptr);
    return write_whole(*path, **added);
}

PluginResult fs_write_text_file(PluginCall const& call) {
    auto text = call.args().text("data");
    if (!text)
        return failed(text.error());
    auto path = scoped_path(call);
    if (!path)
        return std::unexpected(path.error());
    return write_whole(*path, *text);
}

} // namespace varelix::plugins
