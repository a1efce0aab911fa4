// The structural change (see structural_change.h).
//
// Steps, each inside the one transaction: load the target sheet (1); look up every other
// sheet the writes name, once each (2); find M, the highest occupied index on the axis in
// either table (3); refuse an insert that would push data past the limit (4); capture the
// band of a delete (5); remove the band and move what lies behind it (6); set the sheet's
// count (7); apply the cell writes, then the formatting writes (8); read the sheet back (9).
//
// Invariants: (1) SQL text is assembled only from the table and axis names below, chosen
// by our own enums; every value is bound. (2) The move first parks every row at or after
// its start above every index the sheet holds (offset P = M + count + 1), then brings the
// parked rows down to their final index, so no two rows ever share a key mid-statement.
// (3) Nothing of the change is visible until the commit.
#include "tabrio/structural_change.h"

#include "core/time.h"
#include "db/sql_text.h"
#include "tabrio/cell_writers.h"
#include "tabrio/queries.h"
#include "tabrio/rules.h"
#include "tabrio/tabrio_error.h"

#include <algorithm>
#include <set>

namespace varelix::tabrio {

namespace {

enum class Table { Cells, Metadata };

constexpr std::string_view table_name(Table table) {
    switch (table) {
    case Table::Cells: return "tabrio_cells";
    case Table::Metadata: return "tabrio_cell_metadata";
    }
    std::unreachable();
}

constexpr std::string_view axis_column(StructuralAxis axis) {
    switch (axis) {
    case StructuralAxis::Row: return "\"row\"";
    case StructuralAxis::Col: return "col";
    }
    std::unreachable();
}

// A size, not an index: the last index within the limit is one less.
constexpr int64_t axis_limit(StructuralAxis axis) { return axis == StructuralAxis::Row ? MAX_ROWS : MAX_COLS; }

// The calls in this file pass no :thex themselves; the tenant-scoped connection has to supply it.
constexpr auto load_sheet_sql =
    db::sql_concat("SELECT ", sheet_columns, " FROM tabrio_sheets WHERE id = :sheet_id AND tenant_id = :thex");

constexpr std::string_view sheet_workbook_sql =
    "SELECT spreadsheet_id FROM tabrio_sheets WHERE id = :sheet_id AND tenant_id = :thex";

// Writes both counts whichever axis changed; the other goes back as it was read.
constexpr std::string_view set_counts_sql =
    "UPDATE tabrio_sheets SET row_count = :rows, col_count = :cols, updated_at = :now "
    "WHERE id = :sheet_id AND tenant_id = :thex";

std::string max_index_sql(Table table, StructuralAxis axis) {
    return "SELECT MAX(" + std::string(axis_column(axis)) + ") FROM " + std::string(table_name(table)) +
           " WHERE sheet_id = :sheet_id AND tenant_id = :thex";
}

// Half-open: start 5 and end 7 take indexes 5 and 6. The capture and the delete share this
// condition, so the rows answered as deleted are the ones removed.
std::string band_condition(StructuralAxis axis) {
    auto column = std::string(axis_column(axis));
    return " WHERE sheet_id = :sheet_id AND tenant_id = :thex AND " + column + " >= :start AND " + column + " < :end";
}

std::string select_band_sql(Table table, StructuralAxis axis) {
    auto columns = table == Table::Cells ? cell_columns : cell_metadata_columns;
    return "SELECT " + std::string(columns) + " FROM " + std::string(table_name(table)) + band_condition(axis) +
           " ORDER BY \"row\" ASC, col ASC";
}

std::string delete_band_sql(Table table, StructuralAxis axis) {
    return "DELETE FROM " + std::string(table_name(table)) + band_condition(axis);
}

// First half of a move. Rows from start on go up by an offset larger than any index in use, so no
// target falls on a row still waiting to move. With a highest index of 10 and a count of 2 the
// offset is 13, and rows 5 to 10 go to 18 to 23.
std::string park_sql(Table table, StructuralAxis axis) {
    auto column = std::string(axis_column(axis));
    return "UPDATE " + std::string(table_name(table)) + " SET " + column + " = " + column +
           " + :park WHERE sheet_id = :sheet_id AND tenant_id = :thex AND " + column + " >= :start";
}

// Second half of a move. Only parked rows match, since parked_start lies above every index that
// stayed in place. Continuing the insert of 2 at index 5, row 18 comes down to 18 - 13 + 2 = 7 and
// row 23 to 12, which is below the offset 13, so an arriving row cannot meet one still parked.
std::string unpark_sql(Table table, StructuralAxis axis) {
    auto column = std::string(axis_column(axis));
    return "UPDATE " + std::string(table_name(table)) + " SET " + column + " = " + column +
           " - :park + :delta WHERE sheet_id = :sheet_id AND tenant_id = :thex AND " + column + " >= :parked_start";
}

std::expected<std::optional<Sheet>, CommandError> load_sheet_for_change(db::TenantScopedConn& conn,
                                                                        std::string const& sheet_id) {
    return query_record<Sheet>(conn, load_sheet_sql, {{":sheet_id", sheet_id}}, sheet_from_row);
}

// The highest index on the axis in one table of the sheet; -1 when the sheet has no row.
std::expected<int64_t, CommandError> query_max_index(db::TenantScopedConn& conn, Table table, StructuralAxis axis,
                                                     std::string const& sheet_id) {
    // An aggregate without grouping answers one row even when nothing matches, with NULL in it;
    // hence query_one here and an optional for the column.
    auto row = conn.query_one(max_index_sql(table, axis), {{":sheet_id", sheet_id}});
    if (!row)
        return db_failure(row);
    auto highest = row->get<std::optional<int64_t>>(0);
    if (!highest)
        return db_failure(highest);
    // With -1 an empty sheet needs no special case: the parking offset becomes the count, and the
    // limit test of an insert cannot fire because the index is at least 0.
    return highest->value_or(-1);
}

// Moves the rows at or after start by delta, which is negative for a delete; the indexes they land
// on must already be free. The two statements belong together: after the first alone the rows
// stand at their parked indexes, so a failure of the second must not be followed by a commit.
std::expected<void, CommandError> shift_axis(db::TenantScopedConn& conn, Table table, StructuralAxis axis,
                                             std::string const& sheet_id, int64_t start, int64_t delta, int64_t park) {
    auto parked = run_write(conn, park_sql(table, axis), {{":park", park}, {":sheet_id", sheet_id}, {":start", start}});
    if (!parked)
        return std::unexpected(parked.error());
    auto moved =
        run_write(conn, unpark_sql(table, axis),
                  {{":park", park}, {":delta", delta}, {":sheet_id", sheet_id}, {":parked_start", start + park}});
    if (!moved)
        return std::unexpected(moved.error());
    return {};
}

// Needs no database, so it runs before the transaction opens. Later arithmetic leans on it: with
// the count at most the limit and the index below it, index + count stays under twice the limit.
std::expected<void, CommandError> check_input(StructuralChangeInput const& input) {
    auto limit = axis_limit(input.axis);
    if (input.sheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySheetId));
    if (input.count < 1 || input.count > limit)
        return std::unexpected(tabrio_error(TabrioError::CountRange, limit, input.count));
    if (input.index < 0 || input.index >= limit)
        return std::unexpected(tabrio_error(TabrioError::IndexRange, limit, input.index));
    if (input.cell_writes.size() + input.metadata_writes.size() > MAX_STRUCTURAL_WRITES)
        return std::unexpected(tabrio_error(TabrioError::TooManyWrites, MAX_STRUCTURAL_WRITES));
    for (auto const& write : input.cell_writes) {
        if (auto ok = check_cell_bounds(write.row, write.col); !ok)
            return ok;
        if (auto ok = validate_cell_text(write.value, write.data_type); !ok)
            return ok;
        if (write.data_type)
            if (auto ok = validate_data_type(*write.data_type); !ok)
                return ok;
    }
    for (auto const& write : input.metadata_writes) {
        if (auto ok = check_cell_bounds(write.row, write.col); !ok)
            return ok;
        if (auto ok = validate_cell_metadata(write); !ok)
            return ok;
    }
    return {};
}

// Every other sheet the writes name belongs to the target's workbook; each is looked up once.
std::expected<void, CommandError> check_written_sheets(db::TenantScopedConn& conn, StructuralChangeInput const& input,
                                                       std::string const& workbook_id) {
    // Starting with the target, which the caller has already loaded, spares its lookup. An id
    // enters the set before it is looked up, but a failed lookup ends the whole check, so an id
    // met again has passed.
    std::set<std::string, std::less<>> seen{input.sheet_id};
    auto check = [&](std::string const& sheet_id) -> std::expected<void, CommandError> {
        if (!seen.insert(sheet_id).second)
            return {};
        auto row = conn.query_optional(sheet_workbook_sql, {{":sheet_id", sheet_id}});
        if (!row)
            return db_failure(row);
        // The query filters on the tenant too, so another tenant's sheet is reported as not found
        // rather than as part of another workbook.
        if (!*row)
            return std::unexpected(tabrio_error(TabrioError::SheetNotFound, sheet_id));
        auto workbook = (*row)->get<std::string>(0);
        if (!workbook)
            return db_failure(workbook);
        if (*workbook != workbook_id)
            return std::unexpected(tabrio_error(TabrioError::SheetNotInSpreadsheet, sheet_id, workbook_id));
        return {};
    };
    for (auto const& write : input.cell_writes)
        if (auto ok = check(write.sheet_id); !ok)
            return ok;
    for (auto const& write : input.metadata_writes)
        if (auto ok = check(write.sheet_id); !ok)
            return ok;
    return {};
}

// An insert beyond the edge first stretches the axis to the index: with 100 rows and count 3,
// index 150 gives 153 and index 5 gives 103, capped at the limit. A delete subtracts only the part
// of the band inside the axis: with 10 rows and count 5, index 8 takes away 2 and leaves 8, index
// 12 takes away nothing. The count never falls below 1.
int64_t new_axis_count(StructuralChangeInput const& input, int64_t current) {
    auto end = input.index + input.count;
    if (input.mode == StructuralMode::Insert)
        return std::min(std::max(current, input.index) + input.count, axis_limit(input.axis));
    return std::max<int64_t>(1, current - std::max<int64_t>(0, std::min(current, end) - input.index));
}

// Runs after the move, so rows and columns written on the target sheet refer to the layout after
// the change.
std::expected<void, CommandError> apply_writes(db::TenantScopedConn& conn, StructuralChangeInput const& input,
                                               int64_t now) {
    auto cells = CellWriter::prepare(conn);
    if (!cells)
        return std::unexpected(cells.error());
    for (auto const& write : input.cell_writes) {
        auto written =
            cells->write(write.sheet_id, write.row, write.col, stored_cell_value(write.value), write.data_type, now);
        if (!written)
            return std::unexpected(written.error());
    }
    auto formatting = MetadataWriter::prepare(conn);
    if (!formatting)
        return std::unexpected(formatting.error());
    for (auto const& write : input.metadata_writes)
        if (auto written = formatting->write(write); !written)
            return written;
    return {};
}

} // namespace

// Refuses bad input before touching the database, then makes all its reads and writes in one
// transaction; each error return comes before a successful commit. The deleted lists are filled
// only for a delete and stay empty for an insert.
std::expected<StructuralChangeResult, CommandError> tabrio_apply_structural_change(db::TenantScopedConn& conn,
                                                                                   StructuralChangeInput const& input) {
    if (auto ok = check_input(input); !ok)
        return std::unexpected(ok.error());
    auto const limit = axis_limit(input.axis);
    auto const end = input.index + input.count;
    auto const now = now_ms();

    // Immediate: the highest index read below stays true until the commit.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return db_failure(transaction);
    auto sheet = load_sheet_for_change(conn, input.sheet_id);
    if (!sheet)
        return std::unexpected(sheet.error());
    if (!*sheet)
        return std::unexpected(tabrio_error(TabrioError::SheetNotFound, input.sheet_id));
    // Needs the workbook id of the sheet just loaded, and comes before the first write.
    if (auto ok = check_written_sheets(conn, input, (*sheet)->spreadsheet_id); !ok)
        return std::unexpected(ok.error());

    // One maximum over both tables, because formatting may reach further than cells; a single
    // offset then serves both moves.
    int64_t highest = -1;
    for (auto table : {Table::Cells, Table::Metadata}) {
        auto table_highest = query_max_index(conn, table, input.axis, input.sheet_id);
        if (!table_highest)
            return std::unexpected(table_highest.error());
        highest = std::max(highest, *table_highest);
    }
    // Single cell writes accept any row or column at or above 0, so data may lie far past
    // the sheet limits: the parking offset, and every start it is added to, must fit.
    int64_t park = 0;
    int64_t furthest = 0;
    if (__builtin_add_overflow(highest, input.count + 1, &park) || __builtin_add_overflow(park, end, &furthest))
        return std::unexpected(tabrio_error(TabrioError::DataTooFar));
    // Only an insert with data at or after the index pushes anything. The last row lands on
    // highest + count, which must stay below the limit: with a limit of 1000 and a highest index
    // of 998, a count of 1 lands on 999 and passes, a count of 2 is refused.
    if (input.mode == StructuralMode::Insert && highest >= input.index && highest + input.count >= limit)
        return std::unexpected(tabrio_error(TabrioError::InsertionPastLimit, limit));

    StructuralChangeResult result;
    if (input.mode == StructuralMode::Delete) {
        db::Params band{{":sheet_id", input.sheet_id}, {":start", input.index}, {":end", end}};
        auto cells = query_records<Cell>(conn, select_band_sql(Table::Cells, input.axis), band, cell_from_row);
        if (!cells)
            return std::unexpected(cells.error());
        result.deleted_cells = std::move(*cells);
        auto formatting = query_records<CellMetadata>(conn, select_band_sql(Table::Metadata, input.axis), band,
                                                      cell_metadata_from_row);
        if (!formatting)
            return std::unexpected(formatting.error());
        result.deleted_metadata = std::move(*formatting);
        // The band must go before the shift, to free the indexes the later rows land on: with
        // index 5 and count 2, row 7 moves to 5 and row 8 to 6.
        for (auto table : {Table::Cells, Table::Metadata}) {
            auto removed = run_write(conn, delete_band_sql(table, input.axis), band);
            if (!removed)
                return std::unexpected(removed.error());
            if (auto moved = shift_axis(conn, table, input.axis, input.sheet_id, end, -input.count, park); !moved)
                return std::unexpected(moved.error());
        }
    } else {
        // The row at the index moves too: with index 5 and count 2, row 5 goes to 7, leaving 5 and
        // 6 empty for the writes.
        for (auto table : {Table::Cells, Table::Metadata})
            if (auto moved = shift_axis(conn, table, input.axis, input.sheet_id, input.index, input.count, park);
                !moved)
                return std::unexpected(moved.error());
    }

    // The conditional on the left of the assignment below picks which of the two variables
    // changes; the other keeps the count as loaded.
    auto rows = (*sheet)->row_count;
    auto cols = (*sheet)->col_count;
    (input.axis == StructuralAxis::Row ? rows : cols) =
        new_axis_count(input, input.axis == StructuralAxis::Row ? rows : cols);
    auto counted = run_write(conn, set_counts_sql,
                             {{":rows", rows}, {":cols", cols}, {":now", now}, {":sheet_id", input.sheet_id}});
    if (!counted)
        return std::unexpected(counted.error());
    if (auto written = apply_writes(conn, input, now); !written)
        return std::unexpected(written.error());

    // Read after the updates and before the commit, so the answer carries the new counts and a
    // failed read still commits nothing.
    auto changed = load_sheet_for_change(conn, input.sheet_id);
    if (!changed)
        return std::unexpected(changed.error());
    if (!*changed)
        return std::unexpected(tabrio_error(TabrioError::SheetVanished));
    result.sheet = std::move(**changed);
    if (auto committed = transaction->commit(); !committed)
        return db_failure(committed);
    return result;
}

} // namespace varelix::tabrio
