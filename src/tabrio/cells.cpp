// Cell contents (see cells.h).
#include "tabrio/cells.h"

#include "core/time.h"
#include "db/sql_text.h"
#include "tabrio/cell_text.h"
#include "tabrio/cell_writers.h"
#include "tabrio/joined_transaction.h"
#include "tabrio/queries.h"
#include "tabrio/rules.h"
#include "tabrio/sheets.h"
#include "tabrio/tabrio_error.h"

#include <malloc.h>

namespace varelix::tabrio {

namespace {

// Reads one cell back after a write; it returns the same columns as the listings, so cell_from_row
// serves them all.
constexpr auto read_cell_sql = db::sql_concat(
    "SELECT ", cell_columns,
    " FROM tabrio_cells WHERE sheet_id = :sheet_id AND tenant_id = :thex AND \"row\" = :row AND col = :col");

constexpr auto list_cells_sql =
    db::sql_concat("SELECT ", cell_columns,
                   " FROM tabrio_cells WHERE sheet_id = :sheet_id AND tenant_id = :thex ORDER BY \"row\" ASC, col ASC");

// Lower bounds are included and upper ones excluded: col_from 0 with col_to 3 gives columns 0, 1
// and 2.
constexpr auto list_cells_in_range_sql =
    db::sql_concat("SELECT ", cell_columns,
                   " FROM tabrio_cells WHERE sheet_id = :sheet_id AND tenant_id = :thex AND \"row\" >= :row_from AND "
                   "\"row\" < :row_to AND col >= :col_from AND col < :col_to ORDER BY \"row\" ASC, col ASC");

// What the grid draws of each cell, alone: the other columns of a million rows read and
// checked for nothing.
constexpr auto list_cell_texts_sql = db::sql_concat(
    "SELECT \"row\", col, value FROM tabrio_cells WHERE sheet_id = :sheet_id AND tenant_id = :thex ORDER BY \"row\" ASC, "
    "col ASC");

constexpr auto list_cell_texts_in_range_sql = db::sql_concat(
    "SELECT \"row\", col, value FROM tabrio_cells WHERE sheet_id = :sheet_id AND tenant_id = :thex AND \"row\" >= "
    ":row_from AND \"row\" < :row_to AND col >= :col_from AND col < :col_to ORDER BY \"row\" ASC, col ASC");

constexpr std::string_view delete_cell_sql =
    "DELETE FROM tabrio_cells WHERE sheet_id = :sheet_id AND tenant_id = :thex AND \"row\" = :row AND col = :col";

// Finds the workbook through the sheet, with the tenant required at both levels. For an unknown
// sheet the inner query gives null, which equals no id, so nothing is stamped.
constexpr std::string_view stamp_workbook_sql =
    "UPDATE tabrio_spreadsheets SET updated_at = :now WHERE tenant_id = :thex AND id = "
    "(SELECT spreadsheet_id FROM tabrio_sheets WHERE id = :sheet_id AND tenant_id = :thex)";

// The rules that need no database, shared by the single and the batch setter. The place is judged
// first, then the text, then the type, and the first failure is the one reported.
std::expected<void, CommandError> check_input(CellInput const& input) {
    if (input.row < 0 || input.col < 0)
        return std::unexpected(tabrio_error(TabrioError::RowColNegative));
    if (auto ok = validate_cell_text(input.value, input.data_type); !ok)
        return ok;
    return validate_data_type(input.data_type);
}

} // namespace

// Answers the cell as stored, or an empty optional when the input has no value to store and the
// cell was deleted instead.
std::expected<std::optional<Cell>, CommandError> tabrio_set_cell(db::TenantScopedConn& conn, std::string_view sheet_id,
                                                                 CellInput const& input) {
    if (sheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySheetId));
    if (auto ok = check_input(input); !ok)
        return std::unexpected(ok.error());
    if (auto ok = require_sheet(conn, sheet_id); !ok)
        return std::unexpected(ok.error());
    auto value = stored_cell_value(input.value);
    if (!value) {
        // A single delete needs no pair of prepared statements, so it does without the writer.
        auto deleted =
            run_write(conn, delete_cell_sql, {{":sheet_id", sheet_id}, {":row", input.row}, {":col", input.col}});
        if (!deleted)
            return std::unexpected(deleted.error());
        return std::optional<Cell>{};
    }
    auto writer = CellWriter::prepare(conn);
    if (!writer)
        return std::unexpected(writer.error());
    auto written = writer->write(sheet_id, input.row, input.col, value, input.data_type, now_ms());
    if (!written)
        return std::unexpected(written.error());
    // Read back because the input does not tell everything: an existing cell keeps its created_at
    // and formatted_value, and its type when none was given.
    auto cell = query_record<Cell>(conn, read_cell_sql,
                                   {{":sheet_id", sheet_id}, {":row", input.row}, {":col", input.col}}, cell_from_row);
    if (!cell)
        return std::unexpected(cell.error());
    // The read went well but found no row, so the upsert left nothing for this tenant at that
    // place, as when the key belongs to another tenant's row.
    if (!*cell)
        return std::unexpected(tabrio_error(TabrioError::SetCellMiss));
    return cell;
}

// Takes the inputs by value so that each text can be reduced in place in the loop. The answer
// counts upserts, not deletions.
std::expected<int64_t, CommandError> tabrio_set_cells_batch(db::TenantScopedConn& conn, std::string_view sheet_id,
                                                            std::vector<CellInput> inputs) {
    if (sheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySheetId));
    // The whole batch is checked before the transaction opens, so one bad input is refused before
    // a single cell is written.
    for (auto const& input : inputs)
        if (auto ok = check_input(input); !ok)
            return std::unexpected(ok.error());
    if (auto ok = require_sheet(conn, sheet_id); !ok)
        return std::unexpected(ok.error());

    // One time for the whole batch: every cell written and the workbook get the same stamp.
    auto now = now_ms();
    // Each return from here down to the commit leaves the batch uncommitted, so a new early exit
    // must keep to failures.
    auto transaction = JoinedTransaction::open(conn);
    if (!transaction)
        return db_failure(transaction);
    auto writer = CellWriter::prepare(conn);
    if (!writer)
        return std::unexpected(writer.error());
    int64_t upserted = 0;
    // Inputs are applied in order, so the last one for a place wins. A value followed by no value
    // for the same cell counts 1, yet the cell ends up deleted.
    for (auto& input : inputs) {
        reduce_to_stored_cell_value(input.value);
        auto written = writer->write(sheet_id, input.row, input.col, input.value, input.data_type, now);
        if (!written)
            return std::unexpected(written.error());
        upserted += *written ? 1 : 0;
    }
    // A batch made of deletions alone leaves the workbook's updated_at as it was.
    if (upserted > 0) {
        auto stamped = run_write(conn, stamp_workbook_sql, {{":now", now}, {":sheet_id", sheet_id}});
        if (!stamped)
            return std::unexpected(stamped.error());
    }
    if (auto committed = transaction->commit(); !committed)
        return db_failure(committed);
    return upserted;
}

void release_free_memory(db::TenantScopedConn& conn) {
    // Nothing to report: the memory is given back or it is not.
    (void)conn.execute("PRAGMA shrink_memory");
    malloc_trim(0);
}

// Neither the sheet's existence nor the sign of the place is checked: a place without a cell
// matches no row and is still a success.
std::expected<void, CommandError> tabrio_delete_cell(db::TenantScopedConn& conn, std::string_view sheet_id, int64_t row,
                                                     int64_t col) {
    if (sheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySheetId));
    auto deleted = run_write(conn, delete_cell_sql, {{":sheet_id", sheet_id}, {":row", row}, {":col", col}});
    if (!deleted)
        return std::unexpected(deleted.error());
    return {};
}

namespace {

// The listing's statement and parameters, with or without a rectangle: the whole records'
// columns, or (`texts`) the place and the text of each cell.
std::pair<std::string_view, db::Params> list_query(std::string_view sheet_id, std::optional<CellRange> const& range,
                                                   bool texts = false) {
    // The SQL views point at constants of this file, so they outlive the call. `texts` changes the
    // columns, and the code that reads the rows has to follow the same choice.
    if (!range)
        return {texts ? std::string_view(list_cell_texts_sql) : std::string_view(list_cells_sql),
                {{":sheet_id", sheet_id}}};
    return {texts ? std::string_view(list_cell_texts_in_range_sql) : std::string_view(list_cells_in_range_sql),
            {{":sheet_id", sheet_id},
             {":row_from", range->row_from},
             {":row_to", range->row_to},
             {":col_from", range->col_from},
             {":col_to", range->col_to}}};
}

// Shared by both listings, so they refuse the same input with the same error. The sheet itself is
// not looked up.
std::expected<void, CommandError> check_listing(std::string_view sheet_id, std::optional<CellRange> const& range) {
    if (sheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySheetId));
    if (range)
        return validate_cell_range(*range);
    return {};
}

} // namespace

std::expected<std::vector<Cell>, CommandError> tabrio_list_cells(db::TenantScopedConn& conn, std::string_view sheet_id,
                                                                 std::optional<CellRange> const& range) {
    if (auto ok = check_listing(sheet_id, range); !ok)
        return std::unexpected(ok.error());
    auto [sql, params] = list_query(sheet_id, range);
    return query_records<Cell>(conn, sql, params, cell_from_row);
}

// Has three outcomes: an error, the JSON text, or an empty optional when a row is not as expected
// or the text could not be built. In the last case the caller is to list records instead.
std::expected<std::optional<std::string>, CommandError> tabrio_list_cells_text(db::TenantScopedConn& conn,
                                                                               std::string_view sheet_id,
                                                                               std::optional<CellRange> const& range,
                                                                               CellListing listing) {
    // Has to be done here, because tabrio_each_stored_cell runs the query without checking its
    // arguments.
    if (auto ok = check_listing(sheet_id, range); !ok)
        return std::unexpected(ok.error());
    JsonText out;
    out.open_array();
    bool as_stored = true;
    bool const texts = listing == CellListing::Texts;
    auto walked = tabrio_each_stored_cell(
        conn, sheet_id, range,
        [&](db::RowView const& row) {
            // The reader must fit the listing: column 0 is the row number in the short form and
            // the sheet id in the full one.
            auto cell = texts ? stored_cell_text_fields(row) : stored_cell_fields(row);
            // Overwritten at each row without losing a failure, since a false value stops the walk
            // at once.
            as_stored = cell.has_value();
            if (as_stored)
                (texts ? write_cell_text : write_cell)(out, *cell);
            return as_stored && !out.failed();
        },
        listing);
    if (!walked)
        return std::unexpected(walked.error());
    // Drops whatever was written so far, so a cut-off array does not get out. A sheet with no
    // cells passes and gives an empty array.
    if (!as_stored || out.failed())
        return std::nullopt;
    out.close_array();
    return out.take();
}

// Checks neither the sheet id nor the range; that is left to the caller. `listing` decides which
// columns `on_row` finds, and its answering false ends the walk.
std::expected<void, CommandError> tabrio_each_stored_cell(db::TenantScopedConn& conn, std::string_view sheet_id,
                                                          std::optional<CellRange> const& range,
                                                          std::function<bool(db::RowView const&)> const& on_row,
                                                          CellListing listing) {
    auto [sql, params] = list_query(sheet_id, range, listing == CellListing::Texts);
    auto walked = conn.query_each_view(sql, params, on_row);
    if (!walked)
        return db_failure(walked);
    return {};
}

} // namespace varelix::tabrio
