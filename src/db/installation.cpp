// Installation id (see installation.h).
#include "db/installation.h"

#include "core/time.h"
#include "db/quoted.h"
#include "logfile/log.h"

#include <nlohmann/json.hpp>

#include <array>

namespace varelix::db {

namespace {

// "Invalid character 'g' at position 5" (0-based position), or nothing when all are hex.
std::optional<std::string> first_bad_hex(std::string_view text) {
    // Stops at the first character outside 0-9, a-f and A-F, so "12g4" reports 'g' at position 2.
    // Empty text has nothing to reject and passes; the caller has checked the length before.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return fmt::format("Invalid character {} at position {}", fmt::format("'{}'", c), i);
    }
    return std::nullopt;
}

AppError logged(std::string text) {
    log::error(db_target, "{}", text);
    return AppError::db(std::move(text));
}

} // namespace

// Three checks in a fixed order, each resting on the one before: the text is a JSON string, it has
// 32 characters, they are hex digits. The first to fail decides the error text, and logged()
// writes that text to the log as well as returning it.
std::expected<Uuid, AppError> parse_stored_hex_id(std::string_view value_json, StoredHexTexts const& texts) {
    std::string hex;
    std::string parse_error;
    try {
        auto parsed = nlohmann::json::parse(value_json);
        if (parsed.is_string())
            hex = parsed.get<std::string>();
        else
            parse_error = fmt::format("invalid type: {}, expected a string", parsed.type_name());
    } catch (nlohmann::json::exception const& error) {
        parse_error = error.what();
    }
    // Malformed JSON and JSON of another type, such as 42, meet here through parse_error. An empty
    // JSON string leaves parse_error empty and is turned away by the length check instead.
    if (!parse_error.empty())
        return std::unexpected(logged(fmt::format("app_settings.{} : JSON invalide ({}) — valeur reçue : {}", texts.key,
                                                  parse_error, debug_quoted(value_json))));
    if (hex.size() != 32)
        return std::unexpected(
            logged(fmt::format("app_settings.{} : hex de taille {} ({})", texts.key, hex.size(), texts.length_hint)));
    if (auto bad = first_bad_hex(hex))
        return std::unexpected(logged(
            fmt::format("app_settings.{} : hex invalide ({}) — valeur reçue : {}", texts.key, *bad, debug_quoted(hex))));
    // Dereferenced without a test, which rests on the length and digit checks above: moving or
    // loosening either one breaks this line.
    return *uuid_from_hex(hex);
}

std::expected<std::optional<Uuid>, AppError> read_installation_id(Connection& connection) {
    std::array<Value, 1> key{Value("installation_id")};
    auto statement = connection.prepare_cached("SELECT value_json FROM app_settings WHERE key = ?1");
    if (!statement)
        return std::unexpected(statement.error());
    auto bound = statement->bind_positional(key);
    if (!bound)
        return std::unexpected(bound.error());
    auto rows = statement->query_all();
    if (!rows)
        return std::unexpected(rows.error());
    // A missing row is a success holding an empty optional, which lets ensure_installation_id tell
    // "create one" from a failed read.
    if (rows->empty())
        return std::optional<Uuid>{};
    auto text = rows->front().get<std::string>(0);
    if (!text)
        return std::unexpected(logged(text.error().message));
    auto id = parse_stored_hex_id(*text, {"installation_id", "attendu 32 chars"});
    if (!id)
        return std::unexpected(id.error());
    return std::optional<Uuid>(*id);
}

std::expected<Uuid, AppError> ensure_installation_id(Connection& connection) {
    auto existing = read_installation_id(connection);
    if (!existing)
        return std::unexpected(existing.error());
    if (*existing)
        return **existing;
    // The column holds JSON, hence the added quotes: without them parse_stored_hex_id would not
    // find a string when the row is read back.
    std::array<Value, 3> row{Value("installation_id"), Value("\"" + to_hex(new_uuid_v7()) + "\""), Value(now_ms())};
    auto inserted = connection.execute_positional(
        "INSERT OR IGNORE INTO app_settings (key, value_json, updated_at) VALUES (?1, ?2, ?3)", row);
    if (!inserted)
        return std::unexpected(inserted.error());
    // The answer is the stored row, not the id generated above: if another connection inserted
    // between the first read and the insert, OR IGNORE dropped ours and its id must win.
    auto seeded = read_installation_id(connection);
    if (!seeded)
        return std::unexpected(seeded.error());
    if (!*seeded)
        return std::unexpected(logged("app_settings.installation_id absent après seed"));
    return **seeded;
}

} // namespace varelix::db
