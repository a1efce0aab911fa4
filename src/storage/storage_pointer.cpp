// Reader and writer of storage.json.
#include "storage/storage_pointer.h"

#include "core/private_files.h"
#include "core/atomic_write.h"
#include "core/fs_util.h"
#include "core/json_depth.h"
#include "logfile/log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

namespace varelix {

namespace {

// JSON string escaping as the pointer's readers expect it: only what JSON requires is
// escaped, every other character is written as it is; invalid UTF-8 becomes U+FFFD.
std::string json_string(std::string const& text) {
    // dump's default error handler throws on invalid UTF-8; `replace` keeps an odd path from
    // raising here. The result carries its own quotes, which is why the caller adds none.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

// The version is the literal 1, the one value resolve_data_dir accepts, so the two have to change
// together.
std::string serialize_storage_pointer(std::string const& data_dir) {
    return "{\n  \"version\": 1,\n  \"data_dir\": " + json_string(data_dir) + "\n}";
}

// Judges shape and types, not meaning: version 2 or an empty data_dir parses here and is refused
// afterwards by resolve_data_dir.
std::expected<StorageConfigFile, AppError> parse_storage_pointer(std::string const& text) {
    // Duplicate members are an error, which the JSON library would silently merge.
    std::string duplicate;
    std::set<std::string> keys;
    // The parser reports keys of the outermost object at depth 1, so repeats inside nested values
    // are not looked for. With {"version": 1, "version": 2} the second insert fails and "version"
    // is noted; a later repeat does not replace it.
    auto watch_keys = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key && depth == 1) {
            auto key = parsed.get<std::string>();
            if (!keys.insert(key).second && duplicate.empty())
                duplicate = key;
        }
        // Answering false would drop the value from the document.
        return true;
    };
    // A member nested past any reader's limit would overflow the stack once copied below.
    if (json_nesting_exceeds(text))
        return std::unexpected(AppError::internal("recursion limit exceeded"));
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text, watch_keys);
    } catch (nlohmann::json::exception const& error) {
        return std::unexpected(AppError::internal(error.what()));
    }
    if (!duplicate.empty())
        return std::unexpected(AppError::internal("duplicate field `" + duplicate + "`"));

    nlohmann::json version;
    nlohmann::json data_dir;
    if (doc.is_object()) {
        // Tested before indexing, because operator[] on a non-const object inserts a null for an
        // absent key and the error would then speak of a wrong type. Other members are ignored.
        if (!doc.contains("version"))
            return std::unexpected(AppError::internal("missing field `version`"));
        if (!doc.contains("data_dir"))
            return std::unexpected(AppError::internal("missing field `data_dir`"));
        version = doc["version"];
        data_dir = doc["data_dir"];
    } else if (doc.is_array()) {
        // The array form goes by position: [1, "/data"] reads as version 1 and the folder /data.
        if (doc.size() != 2)
            return std::unexpected(AppError::internal("invalid length " + std::to_string(doc.size()) +
                                                      ", expected struct StorageConfigFile with 2 elements"));
        version = doc[0];
        data_dir = doc[1];
    } else {
        return std::unexpected(AppError::internal("invalid type, expected struct StorageConfigFile"));
    }
    // The library holds a non-negative integer literal as unsigned, so -1 and 1.0 fail the first
    // test and 4294967296 fails the second. The narrowing to 32 bits below therefore loses
    // nothing.
    if (!version.is_number_unsigned() || version.get<uint64_t>() > UINT32_MAX)
        return std::unexpected(AppError::internal("invalid type for `version`, expected u32"));
    if (!data_dir.is_string())
        return std::unexpected(AppError::internal("invalid type for `data_dir`, expected a string"));
    return StorageConfigFile{static_cast<uint32_t>(version.get<uint64_t>()), data_dir.get<std::string>()};
}

// is_custom comes out true only for a pointer that was read, parsed, carries version 1 and holds
// an absolute path. Whether that folder exists is not looked at here.
ResolvedDataDir resolve_data_dir(std::filesystem::path const& base_folder) {
    auto pointer = base_folder / "storage.json";
    // A pointer whose status can't be read (absent, or a link to nothing) is no pointer.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::status(pointer, ec)))
        return {base_folder, false};

    // Gathers the read, parse and version failures into one result, so that they share one warning
    // and one fallback.
    auto parsed = [&]() -> std::expected<StorageConfigFile, AppError> {
        auto text = read_file_text(pointer);
        if (!text)
            return std::unexpected(AppError::internal(text.error()));
        auto config = parse_storage_pointer(*text);
        if (!config)
            return config;
        if (config->version != 1)
            return std::unexpected(AppError::internal("storage.json version " + std::to_string(config->version) +
                                                      " non supportée (attendu 1)"));
        return config;
    }();
    if (!parsed) {
        log::warn(log::storage_target, "Échec lecture storage.json ({}). Fallback sur app_data_dir : {}",
                  parsed.error().display(), base_folder.string());
        return {base_folder, false};
    }
    // The empty test comes first because front() on an empty string is undefined.
    if (parsed->data_dir.empty() || parsed->data_dir.front() != '/') {
        log::warn(log::storage_target, "storage.json contient un data_dir invalide ({}). Fallback sur app_data_dir.",
                  parsed->data_dir);
        return {base_folder, false};
    }
    log::info(log::storage_target, "data_dir custom : {}", parsed->data_dir);
    return {std::filesystem::path(parsed->data_dir), true};
}

std::expected<void, AppError> write_storage_pointer(std::filesystem::path const& base_folder,
                                                    std::string const& data_dir) {
    // The same rule as in resolve_data_dir: a path refused there would be written here only to be
    // ignored at the next read.
    if (data_dir.empty() || data_dir.front() != '/')
        return std::unexpected(AppError::invalid_input("data_dir doit être un chemin absolu : " + data_dir));
    auto created = create_private_folders(base_folder);
    if (!created)
        return std::unexpected(AppError::internal(created.error()));
    // The temporary file sits beside the pointer because a rename can't cross file systems.
    auto written = write_file_atomically(base_folder / "storage.json", serialize_storage_pointer(data_dir),
                                         base_folder / "storage.json.tmp");
    if (!written)
        return std::unexpected(AppError::internal(written.error()));
    return {};
}

} // namespace varelix
