// Cell formatting (see cell_metadata.h).
#include "tabrio/cell_metadata.h"

#include "db/sql_text.h"
#include "tabrio/cell_writers.h"
#include "tabrio/queries.h"
#include "tabrio/rules.h"
#include "tabrio/sheets.h"
#include "tabrio/tabrio_error.h"

namespace varelix::tabrio {

namespace {

// Callers here do not pass `:thex`; they leave the tenant to the scoped connection, unlike
// MetadataWriter, which binds it itself.
constexpr auto list_metadata_sql = db::sql_concat(
    "SELECT ", cell_metadata_columns,
    " FROM tabrio_cell_metadata WHERE sheet_id = :sheet_id AND tenant_id = :thex ORDER BY \"row\" ASC, col ASC");

// The upper bounds are excluded: row_from 2 with row_to 5 gives rows 2, 3 and 4.
constexpr auto list_metadata_in_range_sql = db::sql_concat(
    "SELECT ", cell_metadata_columns,
    " FROM tabrio_cell_metadata WHERE sheet_id = :sheet_id AND tenant_id = :thex AND \"row\" >= :row_from AND \"row\" "
    "< :row_to AND col >= :col_from AND col < :col_to ORDER BY \"row\" ASC, col ASC");

} // namespace

std::expected<std::vector<CellMetadata>, CommandError> tabrio_get_cell_metadata(db::TenantScopedConn& conn,
                                                                                std::string_view sheet_id,
                                                                                std::optional<CellRange> const& range) {
    if (sheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySheetId));
    // Serves the whole sheet before any range check, as there are no bounds to judge.
    if (!range)
        return query_records<CellMetadata>(conn, list_metadata_sql, {{":sheet_id", sheet_id}}, cell_metadata_from_row);
    if (auto ok = validate_cell_range(*range); !ok)
        return std::unexpected(ok.error());
    return query_records<CellMetadata>(conn, list_metadata_in_range_sql,
                                       {{":sheet_id", sheet_id},
                                        {":row_from", range->row_from},
                                        {":row_to", range->row_to},
                                        {":col_from", range->col_from},
                                        {":col_to", range->col_to}},
                                       cell_metadata_from_row);
}

std::expected<void, CommandError> tabrio_each_cell_metadata(db::TenantScopedConn& conn, std::string_view sheet_id,
                                                            std::function<bool(CellMetadata const&)> const& on_row) {
    // The row callback can answer nothing but a bool, so the reader's error is kept here and the
    // walk is stopped; it is turned into the result once the walk is over.
    std::optional<AppError> refused;
    auto walked = conn.query_each(list_metadata_sql, {{":sheet_id", sheet_id}}, [&](db::Row const& row) {
        auto metadata = cell_metadata_from_row(row);
        if (!metadata) {
            refused = std::move(metadata.error());
            return false;
        }
        return on_row(*metadata);
    });
    if (!walked)
        return db_failure(walked);
    // A stop asked for by `on_row` leaves `refused` empty, so it does not count as a failure here.
    if (refused)
        return std::unexpected(CommandError(*refused));
    return {};
}

// The checks that need just the record come first, then the sheet lookup in the database, then the
// write. A wrong record is thus reported as such even when its sheet is unknown.
std::expected<void, CommandError> tabrio_set_cell_metadata(db::TenantScopedConn& conn, CellMetadata const& metadata) {
    if (metadata.sheet_id.empty())
        return std::unexpected(tabrio_error(TabrioError::EmptySheetId));
    if (metadata.row < 0 || metadata.col < 0)
        return std::unexpected(tabrio_error(TabrioError::RowColNegative));
    if (auto ok = validate_cell_metadata(metadata); !ok)
        return ok;
    if (auto ok = require_sheet(conn, metadata.sheet_id); !ok)
        return ok;
    // Prepares both the upsert and the delete; write picks one by whether the record has an
    // attribute. The formatting rules were applied above, because the writer does not check them.
    auto writer = MetadataWriter::prepare(conn);
    if (!writer)
        return std::unexpected(writer.error());
    return writer->write(metadata);
}

} // namespace varelix::tabrio
