// Cell contents: one cell, a batch of one sheet in one transaction, a delete, and the
// list of a sheet or of a rectangle. Values are the text the user typed, trimmed; the
// store never evaluates them.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

// Checks (id, bounds, type), then NotFound "sheet {}", then upserts and reads back, or
// deletes and answers nothing when the value is blank. No transaction.
[[nodiscard]] std::expected<std::optional<Cell>, CommandError> tabrio_set_cell(db::TenantScopedConn& conn,
                                                                               std::string_view sheet_id,
                                                                               CellInput const& input);

// Every input checked before anything is written; then one transaction with one time
// stamp, the statements prepared once. Answers the number of upserts; when it is at least
// one, the workbook's updated_at is stamped too. All or nothing. The inputs are taken: their
// values are trimmed where they lie.
[[nodiscard]] std::expected<int64_t, CommandError> tabrio_set_cells_batch(db::TenantScopedConn& conn,
                                                                          std::string_view sheet_id,
                                                                          std::vector<CellInput> inputs);

// From this many cells on, a batch or a listing gives back what it held once done.
inline constexpr size_t LARGE_CELL_COUNT = 10'000;

// Gives memory back to the system after a large batch or listing: the connection's page
// cache (up to 64 MiB for each connection of the pool, filled by a walk over a sheet of a
// million cells) and the heap's free memory (a batch frees its inputs in the pool thread's
// own heap, which would otherwise keep them as resident memory).
void release_free_memory(db::TenantScopedConn& conn);

// No existence or sign check: a missing cell or sheet is no error.
[[nodiscard]] std::expected<void, CommandError> tabrio_delete_cell(db::TenantScopedConn& conn,
                                                                   std::string_view sheet_id, int64_t row, int64_t col);

// By row, then column; an unknown sheet gives an empty list.
[[nodiscard]] std::expected<std::vector<Cell>, CommandError> tabrio_list_cells(db::TenantScopedConn& conn,
                                                                               std::string_view sheet_id,
                                                                               std::optional<CellRange> const& range);

// What a listing answers of each cell: the whole record, or its place and text alone (the
// grid of an opening workbook reads no more, and a whole sheet's records are ten times as
// long to write, carry and parse).
enum class CellListing { Records, Texts };

// The same list as the JSON text of the array that cell_json makes of it (or, for Texts, of
// each cell's [row, col, value]), written straight from the rows: the same checks and
// errors, and nothing when a row is not one that the store's record reader takes as it is
// (the caller then lists records, which refuse that row with the store's own reason).
[[nodiscard]] std::expected<std::optional<std::string>, CommandError>
tabrio_list_cells_text(db::TenantScopedConn& conn, std::string_view sheet_id, std::optional<CellRange> const& range,
                       CellListing listing = CellListing::Records);

// The cells of tabrio_list_cells (the range unchecked), in its order, each row seen in place
// (the columns of cell_columns, unchecked) rather than made into a record: for a reader
// that turns a whole sheet straight into text. Stops when on_row answers false. With Texts,
// the rows hold the columns that stored_cell_text_fields reads.
[[nodiscard]] std::expected<void, CommandError> tabrio_each_stored_cell(
    db::TenantScopedConn& conn, std::string_view sheet_id, std::optional<CellRange> const& range,
    std::function<bool(db::RowView const&)> const& on_row, CellListing listing = CellListing::Records);

} // namespace varelix::tabrio
