// Workbook versions (see versions.h).
#include "tabrio/versions/versions.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/read_columns.h"
#include "tabrio/cell_metadata.h"
#include "tabrio/cells.h"
#include "tabrio/joined_transaction.h"
#include "tabrio/queries.h"
#include "tabrio/settings.h"
#include "tabrio/sheets.h"
#include "tabrio/versions/snapshot_payload.h"
#include "tabrio/spreadsheets.h"
#include "tabrio/tabrio_error.h"
#include "tabrio/workbook_extras.h"

#include <nlohmann/json.hpp>

namespace varelix::tabrio {

namespace {

constexpr std::string_view versions_table = "tabrio_spreadsheet_snapshots";

constexpr std::string_view insert_snapshot_sql =
    "INSERT INTO tabrio_spreadsheet_snapshots (id, tenant_id, spreadsheet_id, name, payload_json, label, "
    "snapshot_at, kind) VALUES (:id, :thex, :sid, :name, :payload, :label, :at, :kind)";

constexpr std::string_view newest_payload_sql =
    "SELECT payload_json FROM tabrio_spreadsheet_snapshots WHERE tenant_id = :thex AND spreadsheet_id = :sid "
    "ORDER BY snapshot_at DESC LIMIT 1";

constexpr std::string_view list_snapshots_sql =
    "SELECT id, spreadsheet_id, name, payload_json, label, snapshot_at, kind FROM tabrio_spreadsheet_snapshots "
    "WHERE tenant_id = :thex AND spreadsheet_id = :sid ORDER BY snapshot_at DESC";

constexpr std::string_view delete_snapshot_sql =
    "DELETE FROM tabrio_spreadsheet_snapshots WHERE id = :id AND tenant_id = :thex";

std::expected<SpreadsheetSnapshot, AppError> snapshot_from_row(db::Row const& row) {
    SpreadsheetSnapshot s;
    auto read = db::read_columns(row, s.id, s.spreadsheet_id, s.name, s.payload_json, s.label, s.snapshot_at, s.kind);
    if (!read)
        return std::unexpected(read.error());
    return s;
}

std::expected<void, CommandError> append_cells(db::TenantScopedConn& conn, std::vector<Sheet> const& sheets,
                                               std::vector<Cell>& cells) {
    for (auto const& sheet : sheets) {
        auto listed = tabrio_list_cells(conn, sheet.id, std::nullopt);
        if (!listed)
            return std::unexpected(listed.error());
        cells.insert(cells.end(), std::make_move_iterator(listed->begin()), std::make_move_iterator(listed->end()));
    }
    return {};
}

// Numbers are equal only when of the same kind (non-negative integer, negative integer,
// floating point) and value; everything else as JSON values, member order aside.
bool same_json(nlohmann::json const& a, nlohmann::json const& b) {
    if (a.type() != b.type())
        return false;
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto const& [key, value] : a.items()) {
            auto other = b.find(key);
            if (other == b.end() || !same_json(value, *other))
                return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!same_json(a[i], b[i]))
                return false;
        return true;
    }
    return a == b;
}

// The content of a payload as the change test sees it: the object without its
// "spreadsheet" member, or nothing when the text is not a JSON object.
std::optional<nlohmann::json> workbook_content(std::string_view payload) {
    auto parsed = nlohmann::json::parse(payload, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    parsed.erase("spreadsheet");
    return parsed;
}

} // namespace

std::expected<BuiltPayload, CommandError> build_snapshot_payload(db::TenantScopedConn& conn,
                                                                 std::string_view spreadsheet_id) {
    auto opened = tabrio_get_spreadsheet(conn, spreadsheet_id);
    if (!opened)
        return std::unexpected(opened.error());
    if (!*opened)
        return std::unexpected(not_found_id(spreadsheet_id));
    auto reading = JoinedTransaction::open(conn);
    if (!reading)
        return db_failure(reading);
    SnapshotPayload payload;
    payload.spreadsheet = std::move((*opened)->spreadsheet);
    auto sheets = tabrio_list_sheets(conn, spreadsheet_id);
    if (!sheets)
        return std::unexpected(sheets.error());
    payload.sheets = std::move(*sheets);
    if (auto cells = append_cells(conn, payload.sheets, payload.cells); !cells)
        return std::unexpected(cells.error());
    auto extras = collect_sheet_extras(conn, payload.sheets);
    if (!extras)
        return std::unexpected(extras.error());
    payload.cell_metadata = std::move(extras->cell_metadata);
    payload.sheet_settings = std::move(extras->sheet_settings);
    auto settings = tabrio_get_settings(conn, SettingOwner::Spreadsheet, spreadsheet_id);
    if (!settings)
        return std::unexpected(settings.error());
    payload.spreadsheet_settings = std::move(*settings);
    if (auto done = reading->commit(); !done)
        return db_failure(done);
    auto text = write_snapshot_payload_json(payload);
    if (!text)
        return std::unexpected(text.error());
    return BuiltPayload{std::move(payload.spreadsheet.name), std::move(*text)};
}

std::expected<SpreadsheetSnapshot, CommandError> tabrio_insert_snapshot(db::TenantScopedConn& conn,
                                                                        SpreadsheetSnapshotInput const& input) {
    if (input.spreadsheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySpreadsheetId));
    auto kind = snapshot_kind_or_manual(input.kind);
    if (!kind)
        return std::unexpected(kind.error());
    auto built = build_snapshot_payload(conn, input.spreadsheet_id);
    if (!built)
        return std::unexpected(built.error());
    SpreadsheetSnapshot snapshot{new_id(),
                                 input.spreadsheet_id,
                                 std::move(built->workbook_name),
                                 std::move(built->payload_json),
                                 input.label,
                                 now_ms(),
                                 std::string(snapshot_kind_text(*kind))};
    auto inserted = run_write(conn, insert_snapshot_sql,
                              {{":id", snapshot.id},
                               {":sid", snapshot.spreadsheet_id},
                               {":name", snapshot.name},
                               {":payload", snapshot.payload_json},
                               {":label", snapshot.label},
                               {":at", snapshot.snapshot_at},
                               {":kind", snapshot.kind}});
    if (!inserted)
        return std::unexpected(inserted.error());
    return snapshot;
}

std::expected<std::optional<SpreadsheetSnapshot>, CommandError> tabrio_auto_snapshot(
    db::TenantScopedConn& conn, std::string_view spreadsheet_id) {
    if (spreadsheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySpreadsheetId));
    auto newest = conn.query_optional(newest_payload_sql, {{":sid", spreadsheet_id}});
    if (!newest)
        return db_failure(newest);
    if (*newest) {
        auto stored = (*newest)->get<std::string>(0);
        if (!stored)
            return db_failure(stored);
        auto current = build_snapshot_payload(conn, spreadsheet_id);
        if (!current)
            return std::unexpected(current.error());
        auto before = workbook_content(*stored);
        auto now = workbook_content(current->payload_json);
        if (before && now && same_json(*before, *now))
            return std::optional<SpreadsheetSnapshot>{};
    }
    auto inserted =
        tabrio_insert_snapshot(conn, {std::string(spreadsheet_id), std::nullopt, std::string("auto")});
    if (!inserted)
        return std::unexpected(inserted.error());
    return std::optional<SpreadsheetSnapshot>(std::move(*inserted));
}

std::expected<std::vector<SpreadsheetSnapshot>, CommandError> tabrio_list_snapshots(
    db::TenantScopedConn& conn, std::string_view spreadsheet_id) {
    if (spreadsheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySpreadsheetId));
    return query_records<SpreadsheetSnapshot>(conn, list_snapshots_sql, {{":sid", spreadsheet_id}}, snapshot_from_row);
}

std::expected<std::vector<SnapshotSummary>, CommandError> tabrio_snapshot_summaries(db::TenantScopedConn& conn) {
    static std::string const sql = snapshot_summaries_sql(versions_table, "spreadsheet_id");
    return query_records<SnapshotSummary>(conn, sql, {}, map_snapshot_summary_row);
}

std::expected<void, CommandError> tabrio_rename_snapshot(db::TenantScopedConn& conn, std::string_view id,
                                                         std::optional<std::string> const& label) {
    if (id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptyId));
    auto stored = normalised_snapshot_label(label);
    if (!stored)
        return std::unexpected(stored.error());
    static std::string const sql = rename_snapshot_sql(versions_table);
    auto changed = run_write(conn, sql, {{":label", *stored}, {":id", id}});
    if (!changed)
        return std::unexpected(changed.error());
    if (*changed == 0)
        return std::unexpected(tabrio_error(TabrioError::SnapshotNotFound, id));
    return {};
}

std::expected<void, CommandError> tabrio_delete_snapshot(db::TenantScopedConn& conn, std::string_view id) {
    auto deleted = run_write(conn, delete_snapshot_sql, {{":id", id}});
    if (!deleted)
        return std::unexpected(deleted.error());
    return {};
}

} // namespace varelix::tabrio
