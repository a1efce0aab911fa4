// Version restore (see restore.h).
#include "tabrio/versions/restore.h"

#include "core/time.h"
#include "tabrio/joined_transaction.h"
#include "tabrio/queries.h"
#include "tabrio/rules.h"
#include "tabrio/settings.h"
#include "tabrio/sheets.h"
#include "tabrio/spreadsheets.h"
#include "tabrio/tabrio_error.h"
#include "tabrio/versions/snapshot_payload.h"
#include "tabrio/workbook_extras.h"

#include "db/sql_text.h"

#include <array>
#include <future>
#include <span>
#include <system_error>
#include <unordered_set>

namespace varelix::tabrio {

namespace {

constexpr std::string_view version_row_sql =
    "SELECT spreadsheet_id, payload_json FROM tabrio_spreadsheet_snapshots WHERE id = :id AND tenant_id = :thex";

// The `+` keeps the tenant's index out of the plan: without statistics SQLite prefers it
// for the equality, and would visit every cell of every workbook of the user to clear one.
constexpr std::string_view delete_cells_sql =
    "DELETE FROM tabrio_cells WHERE +tenant_id = :thex AND sheet_id IN "
    "(SELECT id FROM tabrio_sheets WHERE spreadsheet_id = :sid AND tenant_id = :thex)";

constexpr std::string_view delete_sheets_sql =
    "DELETE FROM tabrio_sheets WHERE tenant_id = :thex AND spreadsheet_id = :sid";

constexpr auto sheet_scoped_ranges_sql =
    db::sql_concat("SELECT ", named_range_columns,
                   " FROM tabrio_named_ranges WHERE tenant_id = :thex AND spreadsheet_id = :sid "
                   "AND sheet_id IS NOT NULL");

constexpr std::string_view insert_range_sql =
    "INSERT INTO tabrio_named_ranges (id, tenant_id, spreadsheet_id, sheet_id, name, range_ref, description, "
    "created_at, updated_at) VALUES (:id, :thex, :sid, :sheet_id, :name, :range_ref, :description, :created_at, "
    ":updated_at)";

constexpr std::string_view insert_sheet_sql =
    "INSERT INTO tabrio_sheets (id, spreadsheet_id, tenant_id, name, order_index, row_count, col_count, color_id, "
    "color_hex, created_at, updated_at) VALUES (:id, :sid, :thex, :name, :order_index, :row_count, :col_count, "
    ":color_id, :color_hex, :created_at, :now)";

// Numbered rather than named: a version brings back every cell of the workbook, and each
// name costs a lookup for every row.
constexpr std::string_view insert_cell_sql =
    "INSERT INTO tabrio_cells (sheet_id, tenant_id, \"row\", col, value, formatted_value, data_type, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr size_t cell_columns_written = 9;

// Cells go in by statements of many rows each: what a statement costs besides its rows
// (opening the table, its indexes and the sheets it refers to) is then paid once per batch
// rather than once per cell.
constexpr size_t cells_per_statement = 64;

std::string const& insert_cells_batch_sql() {
    static std::string const sql = [] {
        std::string text(insert_cell_sql.substr(0, insert_cell_sql.find(" VALUES ")));
        text += " VALUES ";
        for (size_t row = 0; row < cells_per_statement; ++row) {
            text += row == 0 ? "(" : ",(";
            for (size_t column = 0; column < cell_columns_written; ++column)
                text += column == 0 ? "?" : ",?";
            text += ")";
        }
        return text;
    }();
    return sql;
}

constexpr std::string_view insert_metadata_sql =
    "INSERT INTO tabrio_cell_metadata (sheet_id, tenant_id, \"row\", col, color_id, bg_color_id, color_hex, "
    "bg_color_hex, font_weight, font_style, text_align, number_format) VALUES (:sheet_id, :thex, :row, :col, "
    ":color_id, :bg_color_id, :color_hex, :bg_color_hex, :font_weight, :font_style, :text_align, :number_format)";

constexpr std::string_view insert_sheet_setting_sql =
    "INSERT INTO tabrio_sheet_settings (tenant_id, sheet_id, key, value_json, updated_at, device_id) "
    "VALUES (:thex, :sheet_id, :key, :value_json, :now, :device)";

constexpr std::string_view rename_workbook_sql =
    "UPDATE tabrio_spreadsheets SET name = :name, updated_at = :now WHERE id = :sid AND tenant_id = :thex";

struct VersionRow {
    std::string spreadsheet_id;
    std::string payload_json;
};

std::expected<VersionRow, CommandError> read_version_row(db::TenantScopedConn& conn, std::string_view snapshot_id) {
    auto row = conn.query_optional(version_row_sql, {{":id", snapshot_id}});
    if (!row)
        return db_failure(row);
    if (!*row)
        return std::unexpected(not_found_id(snapshot_id));
    auto spreadsheet_id = (*row)->get<std::string>(0);
    if (!spreadsheet_id)
        return db_failure(spreadsheet_id);
    auto payload = (*row)->get<std::string>(1);
    if (!payload)
        return db_failure(payload);
    return VersionRow{std::move(*spreadsheet_id), std::move(*payload)};
}

// Writes the rows of one table through one statement prepared once, the session's tenant
// bound to each row.
template <typename Item, typename Params>
std::expected<void, CommandError> insert_each(db::TenantScopedConn& conn, std::string_view sql,
                                              std::vector<Item> const& items, Params params_of) {
    auto statement = conn.connection().prepare_cached(sql);
    if (!statement)
        return db_failure(statement);
    for (auto const& item : items) {
        if (auto bound = db::bind_with_tenant(*statement, conn.tenant_id(), params_of(item)); !bound)
            return db_failure(bound);
        if (auto written = statement->execute(); !written)
            return db_failure(written);
    }
    return {};
}

// The texts are bound where they lie in the payload's records, which outlive the statement.
void put_cell_values(std::span<db::ValueInPlace> values, Cell const& c, std::string_view tenant, int64_t now) {
    values[0] = c.sheet_id;
    values[1] = tenant;
    values[2] = c.row;
    values[3] = c.col;
    values[4] = c.value;
    values[5] = c.formatted_value;
    values[6] = c.data_type;
    values[7] = c.created_at;
    values[8] = now;
}

// Each cell with its own statement, in order; the first refused one fails them all.
std::expected<void, CommandError> insert_cells_one_by_one(db::TenantScopedConn& conn, std::span<Cell const> cells,
                                                          std::string_view tenant, int64_t now) {
    auto statement = conn.connection().prepare_cached(insert_cell_sql);
    if (!statement)
        return db_failure(statement);
    std::vector<db::ValueInPlace> values(cell_columns_written, std::nullopt);
    for (auto const& c : cells) {
        put_cell_values(values, c, tenant, now);
        if (auto bound = statement->bind_positional_in_place(values); !bound)
            return db_failure(bound);
        if (auto written = statement->execute(); !written)
            return db_failure(written);
    }
    return {};
}

// A batch refused as a whole leaves nothing of itself (the statement is undone) and is
// written again cell by cell, so the reason given is that of the first cell refused, as
// when every cell goes in alone. When the failure ended the transaction itself, nothing is
// written again outside it.
std::expected<void, CommandError> insert_cells(db::TenantScopedConn& conn, std::vector<Cell> const& cells,
                                               int64_t now) {
    // A version taken before cells were bounded may hold one that no write accepts now.
    for (auto const& c : cells) {
        if (auto ok = validate_cell_text(c.value, c.data_type); !ok)
            return ok;
        if (auto ok = validate_cell_text(c.formatted_value, std::nullopt, "formatted_value"); !ok)
            return ok;
    }
    std::string const tenant(conn.tenant_hex());
    std::span<Cell const> rest(cells);
    std::vector<db::ValueInPlace> values(cells_per_statement * cell_columns_written, std::nullopt);
    while (rest.size() >= cells_per_statement) {
        auto batch = rest.first(cells_per_statement);
        rest = rest.subspan(cells_per_statement);
        auto statement = conn.connection().prepare_cached(insert_cells_batch_sql());
        if (!statement)
            return db_failure(statement);
        for (size_t i = 0; i < batch.size(); ++i)
            put_cell_values(std::span(values).subspan(i * cell_columns_written, cell_columns_written), batch[i], tenant,
                            now);
        if (auto bound = statement->bind_positional_in_place(values); !bound)
            return db_failure(bound);
        auto written = statement->execute();
        if (written)
            continue;
        if (!conn.connection().in_transaction())
            return db_failure(written);
        if (auto alone = insert_cells_one_by_one(conn, batch, tenant, now); !alone)
            return alone;
    }
    return insert_cells_one_by_one(conn, rest, tenant, now);
}

template <typename Item>
std::vector<Item> within(std::vector<Item> const& items, std::unordered_set<std::string> const& sheet_ids) {
    std::vector<Item> kept;
    for (auto const& item : items)
        if (item.sheet_id && sheet_ids.contains(*item.sheet_id))
            kept.push_back(item);
    return kept;
}

template <typename Item>
requires requires(Item item) { item.sheet_id.size(); }
std::vector<Item> within(std::vector<Item> const& items, std::unordered_set<std::string> const& sheet_ids) {
    std::vector<Item> kept;
    for (auto const& item : items)
        if (sheet_ids.contains(item.sheet_id))
            kept.push_back(item);
    return kept;
}

// The rows that replace the workbook's content, inside the caller's transaction, once its
// cells are cleared.
std::expected<void, CommandError> write_content(db::TenantScopedConn& conn, std::string const& spreadsheet_id,
                                                SnapshotPayload const& payload, int64_t now,
                                                std::string const& device) {
    std::optional<SheetExtras> current;
    if (!payload.cell_metadata || !payload.sheet_settings) {
        auto sheets = tabrio_list_sheets(conn, spreadsheet_id);
        if (!sheets)
            return std::unexpected(sheets.error());
        auto extras = collect_sheet_extras(conn, *sheets);
        if (!extras)
            return std::unexpected(extras.error());
        current = std::move(*extras);
    }
    std::unordered_set<std::string> version_sheets;
    for (auto const& sheet : payload.sheets)
        version_sheets.insert(sheet.id);
    auto const& metadata = payload.cell_metadata ? *payload.cell_metadata : current->cell_metadata;
    auto const& sheet_settings = payload.sheet_settings ? *payload.sheet_settings : current->sheet_settings;
    auto ranges =
        query_records<NamedRange>(conn, sheet_scoped_ranges_sql, {{":sid", spreadsheet_id}}, named_range_from_row);
    if (!ranges)
        return std::unexpected(ranges.error());

    if (auto cleared = run_write(conn, delete_sheets_sql, {{":sid", spreadsheet_id}}); !cleared)
        return std::unexpected(cleared.error());
    auto sheets = insert_each(conn, insert_sheet_sql, payload.sheets, [&](Sheet const& s) {
        return db::Params{{":id", s.id},
                          {":sid", spreadsheet_id},
                          {":name", s.name},
                          {":order_index", s.order_index},
                          {":row_count", s.row_count},
                          {":col_count", s.col_count},
                          {":color_id", s.color_id},
                          {":color_hex", s.color_hex},
                          {":created_at", s.created_at},
                          {":now", now}};
    });
    if (!sheets)
        return sheets;
    if (auto cells = insert_cells(conn, payload.cells, now); !cells)
        return cells;
    auto formatting =
        insert_each(conn, insert_metadata_sql, within(metadata, version_sheets), [](CellMetadata const& m) {
            return db::Params{{":sheet_id", m.sheet_id},
                              {":row", m.row},
                              {":col", m.col},
                              {":color_id", m.color_id},
                              {":bg_color_id", m.bg_color_id},
                              {":color_hex", m.color_hex},
                              {":bg_color_hex", m.bg_color_hex},
                              {":font_weight", m.font_weight},
                              {":font_style", m.font_style},
                              {":text_align", m.text_align},
                              {":number_format", m.number_format}};
        });
    if (!formatting)
        return formatting;
    auto settings = insert_each(conn, insert_sheet_setting_sql, within(sheet_settings, version_sheets),
                                [&](SnapshotSheetSetting const& s) {
                                    return db::Params{{":sheet_id", s.sheet_id},
                                                      {":key", s.key},
                                                      {":value_json", s.value_json},
                                                      {":now", now},
                                                      {":device", device}};
                                });
    if (!settings)
        return settings;
    // Sheet-scoped names are not in the version: those of sheets it brings back stay.
    auto kept_ranges = insert_each(conn, insert_range_sql, within(*ranges, version_sheets), [&](NamedRange const& r) {
        return db::Params{{":id", r.id},
                          {":sid", spreadsheet_id},
                          {":sheet_id", r.sheet_id},
                          {":name", r.name},
                          {":range_ref", r.range_ref},
                          {":description", r.description},
                          {":created_at", r.created_at},
                          {":updated_at", r.updated_at}};
    });
    if (!kept_ranges)
        return kept_ranges;
    if (payload.spreadsheet_settings)
        if (auto replaced = replace_spreadsheet_settings(conn, spreadsheet_id, *payload.spreadsheet_settings);
            !replaced)
            return replaced;
    auto renamed = run_write(conn, rename_workbook_sql,
                             {{":name", payload.spreadsheet.name}, {":now", now}, {":sid", spreadsheet_id}});
    if (!renamed)
        return std::unexpected(renamed.error());
    return {};
}

// The restore's transaction, opened on a workbook that exists, with its cells cleared.
struct ClearedWorkbook {
    JoinedTransaction transaction;
    std::string device;
};

std::expected<ClearedWorkbook, CommandError> open_cleared(db::TenantScopedConn& conn,
                                                          std::string const& spreadsheet_id) {
    auto workbook = tabrio_get_spreadsheet(conn, spreadsheet_id);
    if (!workbook)
        return std::unexpected(workbook.error());
    if (!*workbook)
        return std::unexpected(not_found_id(spreadsheet_id));
    auto device = conn.device_id();
    if (!device)
        return db_failure(device);
    auto transaction = JoinedTransaction::open(conn, db::TransactionKind::Immediate);
    if (!transaction)
        return db_failure(transaction);
    if (auto cleared = run_write(conn, delete_cells_sql, {{":sid", spreadsheet_id}}); !cleared)
        return std::unexpected(cleared.error());
    return ClearedWorkbook{std::move(*transaction), std::move(*device)};
}

} // namespace

std::expected<Spreadsheet, CommandError> tabrio_restore_snapshot(db::TenantScopedConn& conn,
                                                                 std::string_view snapshot_id) {
    if (snapshot_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySnapshotId));
    auto version = read_version_row(conn, snapshot_id);
    if (!version)
        return std::unexpected(version.error());
    // A large payload takes about as long to read as the workbook's cells take to clear,
    // which a restore does whatever the version holds: the two run side by side, and an
    // unreadable payload is still the first reason given, the clearing then undone.
    auto read = [&text = version->payload_json] { return read_snapshot_payload(text); };
    std::future<std::expected<SnapshotPayload, std::string>> reading;
    try {
        reading = std::async(std::launch::async, read);
    } catch (std::system_error const&) {
        reading = std::async(std::launch::deferred, read); // no thread to be had: read after the clearing
    }
    auto cleared = open_cleared(conn, version->spreadsheet_id);
    auto payload = reading.get();
    if (!payload)
        return std::unexpected(tabrio_error(TabrioError::SnapshotPayloadUnreadable, payload.error()));
    if (!cleared)
        return std::unexpected(cleared.error());
    auto now = now_ms();
    if (auto written = write_content(conn, version->spreadsheet_id, *payload, now, cleared->device); !written)
        return std::unexpected(written.error());
    if (auto committed = cleared->transaction.commit(); !committed)
        return db_failure(committed);

    auto restored = tabrio_get_spreadsheet(conn, version->spreadsheet_id);
    if (!restored)
        return std::unexpected(restored.error());
    if (!*restored)
        return std::unexpected(not_found_id(version->spreadsheet_id));
    return std::move((*restored)->spreadsheet);
}

} // namespace varelix::tabrio
