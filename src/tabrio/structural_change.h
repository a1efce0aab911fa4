// Inserting or deleting a band of whole rows or columns of one sheet, in one transaction:
// the band is captured and removed (delete), everything behind it moves by the band's
// width in two set-based statements per table, the sheet's count follows, and the cell and
// formatting writes the page sends with the change (its rewritten formulas) are stored.
// Either all of it is stored or none.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace varelix::tabrio {

enum class StructuralAxis { Row, Col };
enum class StructuralMode { Insert, Delete };

// One cell to store after the move, in the coordinates after it, in this sheet or another
// sheet of the same workbook. A blank or absent value deletes the cell.
struct StructuralCellWrite {
    std::string sheet_id;
    int64_t row = 0;
    int64_t col = 0;
    std::optional<std::string> value;
    std::optional<std::string> data_type;
};

struct StructuralChangeInput {
    std::string sheet_id;
    StructuralAxis axis = StructuralAxis::Row;
    StructuralMode mode = StructuralMode::Insert;
    int64_t index = 0;
    int64_t count = 0;
    std::vector<StructuralCellWrite> cell_writes;
    std::vector<CellMetadata> metadata_writes;
};

struct StructuralChangeResult {
    std::vector<Cell> deleted_cells;
    std::vector<CellMetadata> deleted_metadata;
    Sheet sheet;
};

// Input checks before any statement (InvalidInput); then, inside one write transaction:
// NotFound "sheet {}" for the target or a written sheet, InvalidInput for a written sheet
// of another workbook or an insert that would push data past the sheet limit. Every
// failure after the checks rolls everything back. Named ranges, settings and the workbook
// row are left to their own commands.
[[nodiscard]] std::expected<StructuralChangeResult, CommandError> tabrio_apply_structural_change(
    db::TenantScopedConn& conn, StructuralChangeInput const& input);

} // namespace varelix::tabrio
