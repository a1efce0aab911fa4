// Cell formatting, kept apart from the contents: the list of a sheet or a rectangle, and
// the setter that replaces a cell's formatting whole (or removes it when nothing is set).
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

// By row, then column; an unknown sheet gives an empty list.
[[nodiscard]] std::expected<std::vector<CellMetadata>, CommandError> tabrio_get_cell_metadata(
    db::TenantScopedConn& conn, std::string_view sheet_id, std::optional<CellRange> const& range);

// The same rows of a whole sheet one by one, for a reader that writes them on without
// holding them all; `on_row` answers false to stop. A row the records' reader refuses is
// its failure, as for the list.
[[nodiscard]] std::expected<void, CommandError> tabrio_each_cell_metadata(
    db::TenantScopedConn& conn, std::string_view sheet_id, std::function<bool(CellMetadata const&)> const& on_row);

// Every input rule, then NotFound "sheet {}", then one write; stamps nothing.
[[nodiscard]] std::expected<void, CommandError> tabrio_set_cell_metadata(db::TenantScopedConn& conn,
                                                                         CellMetadata const& metadata);

} // namespace varelix::tabrio
