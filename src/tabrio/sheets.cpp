// Sheet rows (see sheets.h).
#include "tabrio/sheets.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/sql_text.h"
#include "tabrio/queries.h"
#include "tabrio/rules.h"
#include "tabrio/tabrio_error.h"
#include "tabrio/joined_transaction.h"

namespace varelix::tabrio {

namespace {

// Maintains sheet rows and each workbook's pointer to its active sheet, with every statement
// filtered by tenant. Operations check their arguments first, then run SQL, and those on a single
// sheet turn a missing row or an update that changed nothing into a not-found error. Rename and
// the two colour setters share a helper that updates and reads back, while reorder and activate
// first prove that the sheet belongs to the given workbook. Delete is the one operation that opens
// a transaction here, because its sibling count must still hold when the row goes.
constexpr std::string_view count_sheet_sql = "SELECT COUNT(*) FROM tabrio_sheets WHERE id = :id AND tenant_id = :thex";

constexpr std::string_view count_spreadsheet_sql =
    "SELECT COUNT(*) FROM tabrio_spreadsheets WHERE id = :id AND tenant_id = :thex";

// MAX over no rows is NULL, so a workbook without sheets gives -1 + 1 = 0. Gaps are not filled:
// positions 0, 1 and 4 give 5.
constexpr std::string_view next_position_sql = "SELECT COALESCE(MAX(order_index), -1) + 1 FROM tabrio_sheets "
                                               "WHERE spreadsheet_id = :spreadsheet_id AND tenant_id = :thex";

constexpr std::string_view insert_sheet_sql =
    "INSERT INTO tabrio_sheets (id, spreadsheet_id, tenant_id, name, order_index, row_count, col_count, "
    "created_at, updated_at) VALUES (:id, :spreadsheet_id, :thex, :name, :order_index, :rows, :cols, :now, :now)";

// This select and the list below take the same column list because sheet_from_row maps the rows of
// both. A change to the columns has to suit that mapper.
constexpr auto load_sheet_sql =
    db::sql_concat("SELECT ", sheet_columns, " FROM tabrio_sheets WHERE id = :id AND tenant_id = :thex");

// Sheets that share an order_index come back in no defined order, as there is no second sort key.
constexpr auto list_sheets_sql = db::sql_concat(
    "SELECT ", sheet_columns,
    " FROM tabrio_sheets WHERE spreadsheet_id = :spreadsheet_id AND tenant_id = :thex ORDER BY order_index ASC");

constexpr std::string_view rename_sheet_sql =
    "UPDATE tabrio_sheets SET name = :name, updated_at = :now WHERE id = :id AND tenant_id = :thex";

constexpr std::string_view count_workbook_sheets_sql =
    "SELECT COUNT(*) FROM tabrio_sheets WHERE spreadsheet_id = :spreadsheet_id AND tenant_id = :thex";

constexpr std::string_view delete_sheet_sql = "DELETE FROM tabrio_sheets WHERE id = :id AND tenant_id = :thex";

// Finds the workbook by its pointer instead of its id, so it changes nothing when the deleted
// sheet was not the active one.
constexpr std::string_view clear_active_sheet_sql =
    "UPDATE tabrio_spreadsheets SET active_sheet_id = NULL WHERE active_sheet_id = :id AND tenant_id = :thex";

constexpr std::string_view sheet_workbook_sql =
    "SELECT spreadsheet_id FROM tabrio_sheets WHERE id = :id AND tenant_id = :thex";

constexpr std::string_view set_position_sql =
    "UPDATE tabrio_sheets SET order_index = :order_index, updated_at = :now WHERE id = :id AND tenant_id = :thex";

// Here :id is the workbook and :sheet_id the sheet, unlike the other updates, where :id is the
// sheet. The workbook's updated_at is left alone, so switching tabs does not move it in the
// workbook list, which sorts on that column.
constexpr std::string_view set_active_sheet_sql =
    "UPDATE tabrio_spreadsheets SET active_sheet_id = :sheet_id WHERE id = :id AND tenant_id = :thex";

constexpr std::string_view set_dimensions_sql =
    "UPDATE tabrio_sheets SET row_count = :rows, col_count = :cols, updated_at = :now "
    "WHERE id = :id AND tenant_id = :thex";

constexpr std::string_view set_color_sql =
    "UPDATE tabrio_sheets SET color_id = :color_id, updated_at = :now WHERE id = :id AND tenant_id = :thex";

constexpr std::string_view set_color_hex_sql =
    "UPDATE tabrio_sheets SET color_hex = :color_hex, updated_at = :now WHERE id = :id AND tenant_id = :thex";

// The workbook a sheet belongs to, or NotFound (the bare id).
std::expected<std::string, CommandError> workbook_of(db::TenantScopedConn& conn, std::string_view sheet_id) {
    // The result has two layers: the outer one fails on a database error, the inner one is empty
    // when no row matched. They must be tested in this order, and reading the column afterwards
    // can fail as well.
    auto row = conn.query_optional(sheet_workbook_sql, {{":id", sheet_id}});
    if (!row)
        return db_failure(row);
    if (!*row)
        return std::unexpected(not_found_id(sheet_id));
    auto workbook = (*row)->get<std::string>(0);
    if (!workbook)
        return db_failure(workbook);
    return std::move(*workbook);
}

// Tells two refusals apart. An unknown sheet gives the not-found error from workbook_of, while a
// sheet of workbook A asked for under workbook B gives SheetNotInSpreadsheet naming both the sheet
// and B.
std::expected<void, CommandError> require_sheet_in(db::TenantScopedConn& conn, std::string_view spreadsheet_id,
                                                   std::string_view sheet_id) {
    auto workbook = workbook_of(conn, sheet_id);
    if (!workbook)
        return std::unexpected(workbook.error());
    if (*workbook != spreadsheet_id)
        return std::unexpected(tabrio_error(TabrioError::SheetNotInSpreadsheet, sheet_id, spreadsheet_id));
    return {};
}

// One update of the sheet row, then the row read back; NotFound (the bare id) when no row
// changed.
std::expected<Sheet, CommandError> update_and_read_back(db::TenantScopedConn& conn, std::string_view sheet_id,
                                                        std::string_view sql, db::Params params) {
    // The helper adds :id itself, so callers pass only the other values, and the statement they
    // hand in must select the row by :id.
    params.push_back({":id", sheet_id});
    auto changed = run_write(conn, sql, params);
    if (!changed)
        return std::unexpected(changed.error());
    if (*changed == 0)
        return std::unexpected(not_found_id(sheet_id));
    // Reading the row again gives the caller the columns this update did not touch as well as the
    // new value.
    return tabrio_get_sheet(conn, sheet_id);
}

} // namespace

// Counts instead of loading the row, for callers that need only existence. A sheet of another
// tenant counts as 0 and is refused like an unknown one.
std::expected<void, CommandError> require_sheet(db::TenantScopedConn& conn, std::string_view sheet_id) {
    auto count = count_rows(conn, count_sheet_sql, {{":id", sheet_id}});
    if (!count)
        return std::unexpected(count.error());
    if (*count == 0)
        return std::unexpected(tabrio_error(TabrioError::SheetNotFound, sheet_id));
    return {};
}

std::expected<Sheet, CommandError> tabrio_create_sheet(db::TenantScopedConn& conn, std::string_view spreadsheet_id,
                                                       std::string_view name, std::optional<int64_t> order_index) {
    // The value returned by the check is what gets stored below, not the raw argument.
    auto checked = checked_sheet_name(name);
    if (!checked)
        return std::unexpected(checked.error());
    // Must come before the position query, which would answer 0 for an unknown workbook just as it
    // does for an empty one.
    auto workbooks = count_rows(conn, count_spreadsheet_sql, {{":id", spreadsheet_id}});
    if (!workbooks)
        return std::unexpected(workbooks.error());
    if (*workbooks == 0)
        return std::unexpected(tabrio_error(TabrioError::SpreadsheetNotFound, spreadsheet_id));
    // count_rows serves here to read one integer, though the statement computes a position and not
    // a count. A position given by the caller skips this query, and no sibling is shifted to make
    // room for it.
    if (!order_index) {
        auto next = count_rows(conn, next_position_sql, {{":spreadsheet_id", spreadsheet_id}});
        if (!next)
            return std::unexpected(next.error());
        order_index = *next;
    }
    Sheet sheet;
    sheet.id = new_id();
    sheet.spreadsheet_id = std::string(spreadsheet_id);
    sheet.name = std::move(*checked);
    sheet.order_index = *order_index;
    sheet.row_count = FIRST_SHEET_ROWS;
    sheet.col_count = FIRST_SHEET_COLS;
    // One clock reading fills both fields, and the insert binds it once as :now for both columns,
    // so the returned sheet and the stored row agree.
    sheet.created_at = sheet.updated_at = now_ms();
    auto inserted = run_write(conn, insert_sheet_sql,
                              {{":id", sheet.id},
                               {":spreadsheet_id", sheet.spreadsheet_id},
                               {":name", sheet.name},
                               {":order_index", sheet.order_index},
                               {":rows", sheet.row_count},
                               {":cols", sheet.col_count},
                               {":now", sheet.created_at}});
    if (!inserted)
        return std::unexpected(inserted.error());
    return sheet;
}

std::expected<Sheet, CommandError> tabrio_get_sheet(db::TenantScopedConn& conn, std::string_view sheet_id) {
    auto sheet = query_record<Sheet>(conn, load_sheet_sql, {{":id", sheet_id}}, sheet_from_row);
    if (!sheet)
        return std::unexpected(sheet.error());
    // The query succeeded but matched nothing, so this is not a database failure. The double
    // dereference below is valid only after both tests.
    if (!*sheet)
        return std::unexpected(not_found_id(sheet_id));
    return std::move(**sheet);
}

std::expected<std::vector<Sheet>, CommandError> tabrio_list_sheets(db::TenantScopedConn& conn,
                                                                   std::string_view spreadsheet_id) {
    return query_records<Sheet>(conn, list_sheets_sql, {{":spreadsheet_id", spreadsheet_id}}, sheet_from_row);
}

// The name is checked before the database is touched, so a bad name is reported even for a sheet
// that does not exist. A missing sheet shows up only as zero changed rows in the helper.
std::expected<Sheet, CommandError> tabrio_rename_sheet(db::TenantScopedConn& conn, std::string_view sheet_id,
                                                       std::string_view new_name) {
    auto checked = checked_sheet_name(new_name);
    if (!checked)
        return std::unexpected(checked.error());
    return update_and_read_back(conn, sheet_id, rename_sheet_sql, {{":name", *checked}, {":now", now_ms()}});
}

std::expected<void, CommandError> tabrio_delete_sheet(db::TenantScopedConn& conn, std::string_view sheet_id) {
    // Immediate: the write lock is held from the count on, so a concurrent delete waits and
    // then sees this one's result.
    auto transaction = JoinedTransaction::open(conn, db::TransactionKind::Immediate);
    if (!transaction)
        return db_failure(transaction);
    // Loaded for its spreadsheet_id, which the sibling count needs, and it also rejects an unknown
    // id before anything is changed.
    auto sheet = tabrio_get_sheet(conn, sheet_id);
    if (!sheet)
        return std::unexpected(sheet.error());
    auto siblings = count_rows(conn, count_workbook_sheets_sql, {{":spreadsheet_id", sheet->spreadsheet_id}});
    if (!siblings)
        return std::unexpected(siblings.error());
    // The count includes the sheet being deleted: 1 means it is the last one and is refused, while
    // 2 leaves one behind.
    if (*siblings <= 1)
        return std::unexpected(tabrio_error(TabrioError::LastSheet));
    auto deleted = run_write(conn, delete_sheet_sql, {{":id", sheet_id}});
    if (!deleted)
        return std::unexpected(deleted.error());
    if (*deleted == 0)
        return std::unexpected(not_found_id(sheet_id));
    // Done in the same transaction as the delete, so the workbook's pointer and the sheet row
    // change together. Zero changed rows is normal here and is not checked.
    auto cleared = run_write(conn, clear_active_sheet_sql, {{":id", sheet_id}});
    if (!cleared)
        return std::unexpected(cleared.error());
    // The one place that commits; each early return above leaves before reaching it.
    if (auto committed = transaction->commit(); !committed)
        return db_failure(committed);
    return {};
}

std::expected<void, CommandError> tabrio_reorder_sheets(db::TenantScopedConn& conn, std::string_view spreadsheet_id,
                                                        std::vector<std::string> const& sheet_ids) {
    if (sheet_ids.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptyOrderedList));
    // Read once so that all the moved sheets carry the same updated_at.
    auto now = now_ms();
    for (auto const& sheet_id : sheet_ids)
        if (auto ok = require_sheet_in(conn, spreadsheet_id, sheet_id); !ok)
            return ok;
    // Only listed sheets are written, and the others keep their old order_index. Passing every
    // sheet once therefore gives distinct positions: with A, B, C at 0, 1, 2, the list C, A, B
    // stores C = 0, A = 1, B = 2.
    for (size_t position = 0; position < sheet_ids.size(); ++position) {
        auto written =
            run_write(conn, set_position_sql,
                      {{":order_index", static_cast<int64_t>(position)}, {":now", now}, {":id", sheet_ids[position]}});
        if (!written)
            return std::unexpected(written.error());
    }
    return {};
}

std::expected<void, CommandError> tabrio_set_active_sheet(db::TenantScopedConn& conn, std::string_view spreadsheet_id,
                                                          std::string_view sheet_id) {
    // Keeps a workbook from pointing at a sheet that belongs to another one, since the update
    // itself compares only the workbook's id.
    if (auto ok = require_sheet_in(conn, spreadsheet_id, sheet_id); !ok)
        return ok;
    auto changed = run_write(conn, set_active_sheet_sql, {{":sheet_id", sheet_id}, {":id", spreadsheet_id}});
    if (!changed)
        return std::unexpected(changed.error());
    // The error carries the workbook's id, because that is the row this update looks for.
    if (*changed == 0)
        return std::unexpected(not_found_id(spreadsheet_id));
    return {};
}

std::expected<Sheet, CommandError> tabrio_set_sheet_dimensions(db::TenantScopedConn& conn, std::string_view sheet_id,
                                                               int64_t row_count, int64_t col_count) {
    if (sheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySheetId));
    // Both bounds are inclusive: 1 and MAX_ROWS pass, 0 and MAX_ROWS + 1 do not. Columns follow
    // the same pattern with MAX_COLS.
    if (row_count < 1 || row_count > MAX_ROWS)
        return std::unexpected(tabrio_error(TabrioError::RowCountRange, MAX_ROWS, row_count));
    if (col_count < 1 || col_count > MAX_COLS)
        return std::unexpected(tabrio_error(TabrioError::ColCountRange, MAX_COLS, col_count));
    // Does not use update_and_read_back because a missing sheet must give SheetNotFound here,
    // while that helper answers with the bare id.
    auto changed = run_write(conn, set_dimensions_sql,
                             {{":rows", row_count}, {":cols", col_count}, {":now", now_ms()}, {":id", sheet_id}});
    if (!changed)
        return std::unexpected(changed.error());
    if (*changed == 0)
        return std::unexpected(tabrio_error(TabrioError::SheetNotFound, sheet_id));
    return tabrio_get_sheet(conn, sheet_id);
}

std::expected<Sheet, CommandError> tabrio_set_sheet_color(db::TenantScopedConn& conn, std::string_view sheet_id,
                                                          std::optional<int64_t> color_id) {
    // Only a present value is validated. An absent one goes straight to the update and clears the
    // column.
    if (color_id)
        if (auto ok = validate_color_id(*color_id); !ok)
            return std::unexpected(ok.error());
    return update_and_read_back(conn, sheet_id, set_color_sql, {{":color_id", color_id}, {":now", now_ms()}});
}

std::expected<Sheet, CommandError> tabrio_set_sheet_color_hex(db::TenantScopedConn& conn, std::string_view sheet_id,
                                                              std::optional<std::string> const& color_hex) {
    // An empty string still counts as present, so it goes through validation and is not a way to
    // clear the colour. Only an absent optional does that.
    if (color_hex)
        if (auto ok = validate_hex_color(*color_hex, "color_hex"); !ok)
            return std::unexpected(ok.error());
    return update_and_read_back(conn, sheet_id, set_color_hex_sql, {{":color_hex", color_hex}, {":now", now_ms()}});
}

} // namespace varelix::tabrio
