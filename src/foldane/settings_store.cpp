// Reads and writes of foldane_settings.
#include "foldane/settings_store.h"

#include "core/time.h"

namespace varelix::foldane {

namespace {

// Moves JSON text between callers and the row a tenant has for a key, without parsing it. Both
// calls bind the key but not :tenant, so that value has to come from the TenantScopedConn.
// Database errors are wrapped as FoldaneError.
constexpr std::string_view READ_SETTING =
    "SELECT value_json FROM foldane_settings WHERE tenant_id = :tenant AND key = :key";
// The ON CONFLICT target needs a unique constraint on exactly (tenant_id, key). A second write
// updates the row and refreshes updated_at even when the text is the same.
constexpr std::string_view WRITE_SETTING =
    "INSERT INTO foldane_settings (tenant_id, key, value_json, updated_at) VALUES (:tenant, :key, :value, :now) "
    "ON CONFLICT (tenant_id, key) DO UPDATE SET value_json = excluded.value_json, updated_at = excluded.updated_at";

} // namespace

std::expected<std::optional<std::string>, FoldaneError> read_foldane_setting(db::TenantScopedConn& conn,
                                                                             std::string_view key) {
    auto row = conn.query_optional(READ_SETTING, {{":key", key}});
    if (!row)
        return std::unexpected(FoldaneError(row.error()));
    // The query worked but found no row: a successful result holding an empty optional, distinct
    // from the error above.
    if (!*row)
        return std::optional<std::string>{};
    auto text = (*row)->get<std::string>(0);
    if (!text)
        return std::unexpected(FoldaneError(text.error()));
    return std::optional<std::string>(std::move(*text));
}

std::expected<void, FoldaneError> write_foldane_setting(db::TenantScopedConn& conn, std::string_view key,
                                                        std::string_view value_json) {
    auto written = conn.execute(WRITE_SETTING, {{":key", key}, {":value", value_json}, {":now", now_ms()}});
    if (!written)
        return std::unexpected(FoldaneError(written.error()));
    return {};
}

} // namespace varelix::foldane
