// Sheet and workbook settings (see settings.h). The two owners have the same statements
// over two tables; each owner's statements are spelled out whole below.
#include "tabrio/settings.h"

#include "core/time.h"
#include "tabrio/queries.h"
#include "tabrio/rules.h"
#include "tabrio/tabrio_error.h"

namespace varelix::tabrio {

namespace {

// Stores and reads settings rows keyed by tenant, owner and key, with one body of code for sheets
// and workbooks. The owner value picks a set of SQL texts and error codes, and the get, set and
// delete functions run whatever that set holds, so they need no branches of their own. This works
// because both sets use the same placeholder names, such as :owner_id, whatever the column is
// called. Replacing a workbook's settings clears them first and then goes through the
// single-setting write for each new one.
struct OwnerStatements {
    std::string_view list;
    std::string_view count_owner;
    std::string_view upsert;
    std::string_view remove;
    TabrioError empty_id;
    TabrioError not_found;
};

// The initialisers are matched to the fields by position, and the first four are all text, so two
// swapped statements would still compile. The conflict clause makes a second write to the same key
// overwrite the row: setting "a" to 1 and then to 2 leaves one row holding 2, with the later time
// and device.
constexpr OwnerStatements sheet_statements{
    "SELECT key, value_json FROM tabrio_sheet_settings WHERE tenant_id = :thex AND sheet_id = :owner_id "
    "ORDER BY key ASC",
    "SELECT COUNT(*) FROM tabrio_sheets WHERE id = :owner_id AND tenant_id = :thex",
    "INSERT INTO tabrio_sheet_settings (tenant_id, sheet_id, key, value_json, updated_at, device_id) "
    "VALUES (:thex, :owner_id, :key, :value_json, :now, :device) ON CONFLICT(tenant_id, sheet_id, key) "
    "DO UPDATE SET value_json = excluded.value_json, updated_at = excluded.updated_at, "
    "device_id = excluded.device_id",
    "DELETE FROM tabrio_sheet_settings WHERE tenant_id = :thex AND sheet_id = :owner_id AND key = :key",
    TabrioError::EmptySheetId,
    TabrioError::SheetNotFound,
};

constexpr OwnerStatements spreadsheet_statements{
    "SELECT key, value_json FROM tabrio_spreadsheet_settings WHERE tenant_id = :thex AND spreadsheet_id = :owner_id "
    "ORDER BY key ASC",
    "SELECT COUNT(*) FROM tabrio_spreadsheets WHERE id = :owner_id AND tenant_id = :thex",
    "INSERT INTO tabrio_spreadsheet_settings (tenant_id, spreadsheet_id, key, value_json, updated_at, device_id) "
    "VALUES (:thex, :owner_id, :key, :value_json, :now, :device) ON CONFLICT(tenant_id, spreadsheet_id, key) "
    "DO UPDATE SET value_json = excluded.value_json, updated_at = excluded.updated_at, "
    "device_id = excluded.device_id",
    "DELETE FROM tabrio_spreadsheet_settings WHERE tenant_id = :thex AND spreadsheet_id = :owner_id AND key = :key",
    TabrioError::EmptySpreadsheetId,
    TabrioError::SpreadsheetNotFound,
};

// Has no key condition, so it clears a workbook's whole set at once. It stands outside the struct
// because sheets have no matching operation here.
constexpr std::string_view delete_all_spreadsheet_settings_sql =
    "DELETE FROM tabrio_spreadsheet_settings WHERE tenant_id = :thex AND spreadsheet_id = :owner_id";

// The result refers to namespace-level constants, so callers can keep the reference for as long as
// they like.
OwnerStatements const& statements_of(SettingOwner owner) {
    switch (owner) {
    case SettingOwner::Sheet: return sheet_statements;
    case SettingOwner::Spreadsheet: return spreadsheet_statements;
    }
    // Reaching this is undefined behaviour, so a new SettingOwner value needs its own case above
    // before anything passes it in.
    std::unreachable();
}

} // namespace

std::expected<std::vector<SheetSetting>, CommandError> tabrio_get_settings(db::TenantScopedConn& conn,
                                                                           SettingOwner owner,
                                                                           std::string_view owner_id) {
    auto const& sql = statements_of(owner);
    if (owner_id.empty())
        return std::unexpected(tabrio_error(sql.empty_id));
    return query_records<SheetSetting>(conn, sql.list, {{":owner_id", owner_id}}, sheet_setting_from_row);
}

std::expected<void, CommandError> tabrio_set_setting(db::TenantScopedConn& conn, SettingOwner owner,
                                                     std::string_view owner_id, std::string_view key,
                                                     std::string_view value_json) {
    auto const& sql = statements_of(owner);
    if (owner_id.empty())
        return std::unexpected(tabrio_error(sql.empty_id));
    if (auto ok = validate_setting_key(key); !ok)
        return ok;
    if (auto ok = validate_setting_value(value_json); !ok)
        return ok;
    // Runs after the id, key and value checks, so malformed input is refused without a query. The
    // count is filtered by tenant, so another tenant's owner counts as 0 and is reported as not
    // found.
    auto owners = count_rows(conn, sql.count_owner, {{":owner_id", owner_id}});
    if (!owners)
        return std::unexpected(owners.error());
    if (*owners == 0)
        return std::unexpected(tabrio_error(sql.not_found, owner_id));
    auto now = now_ms();
    // Fetched before the upsert, so a failure here leaves the stored setting as it was.
    auto device = conn.device_id();
    if (!device)
        return db_failure(device);
    auto written = run_write(
        conn, sql.upsert,
        {{":owner_id", owner_id}, {":key", key}, {":value_json", value_json}, {":now", now}, {":device", *device}});
    if (!written)
        return std::unexpected(written.error());
    return {};
}

std::expected<void, CommandError> tabrio_delete_setting(db::TenantScopedConn& conn, SettingOwner owner,
                                                        std::string_view owner_id, std::string_view key) {
    auto const& sql = statements_of(owner);
    if (owner_id.empty())
        return std::unexpected(tabrio_error(sql.empty_id));
    if (auto ok = validate_setting_key(key); !ok)
        return ok;
    // The number of deleted rows is not looked at, which is why removing a key that was never set
    // succeeds.
    auto deleted = run_write(conn, sql.remove, {{":owner_id", owner_id}, {":key", key}});
    if (!deleted)
        return std::unexpected(deleted.error());
    return {};
}

std::expected<void, CommandError> replace_spreadsheet_settings(db::TenantScopedConn& conn,
                                                               std::string_view spreadsheet_id,
                                                               std::vector<SheetSetting> const& settings) {
    auto cleared = run_write(conn, delete_all_spreadsheet_settings_sql, {{":owner_id", spreadsheet_id}});
    if (!cleared)
        return std::unexpected(cleared.error());
    // Each pass repeats the owner count and takes its own timestamp. A key listed twice keeps the
    // later value, since the second write hits the upsert's conflict branch. An empty list leaves
    // the workbook with no settings.
    for (auto const& setting : settings)
        if (auto written = tabrio_set_setting(conn, SettingOwner::Spreadsheet, spreadsheet_id, setting.key,
                                              setting.value_json);
            !written)
            return written;
    return {};
}

} // namespace varelix::tabrio
