// The installation id: one UUIDv7 per database, kept in app_settings as a JSON string of
// 32 hex digits, stamped by writers into device_id columns. Created on first need; two
// connections creating it at once both end up answering the first one written.
#pragma once

#include "core/app_error.h"
#include "core/ids.h"
#include "db/connection.h"

#include <expected>
#include <optional>

namespace varelix::db {

// Nothing when the row is absent; Db with a French text when the stored value is not a
// JSON string of 32 hex digits (either case).
[[nodiscard]] std::expected<std::optional<Uuid>, AppError> read_installation_id(Connection& connection);
// Reads the id, writing a new one first when absent (INSERT OR IGNORE); an existing row is
// never changed.
[[nodiscard]] std::expected<Uuid, AppError> ensure_installation_id(Connection& connection);

// The 16 bytes of a JSON string of 32 hex digits stored in app_settings under `key`, or
// the Db text naming what is wrong. Shared with the tenant id, whose texts differ slightly.
struct StoredHexTexts {
    std::string_view key;          // "installation_id"
    std::string_view length_hint;  // "attendu 32 chars"
};
[[nodiscard]] std::expected<Uuid, AppError> parse_stored_hex_id(std::string_view value_json,
                                                                StoredHexTexts const& texts);

} // namespace varelix::db
