// A cell written as JSON text straight from the row that holds it, with the members of
// cell_json in their order: for the readers that turn a whole sheet into text (the cell
// list, a workbook version) without making a record, then a JSON tree, of every cell.
#pragma once

#include "core/json_text.h"
#include "db/connection.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace varelix::tabrio {

// A cell's fields as stored, borrowed from its row.
struct CellFields {
    std::string_view sheet_id;
    int64_t row = 0;
    int64_t col = 0;
    std::optional<std::string_view> value;
    std::optional<std::string_view> formatted_value;
    std::string_view data_type;
    int64_t created_at = 0;
    int64_t updated_at = 0;
};

// The fields of a row of cell_columns, or nothing when the row is not one that the store's
// record reader takes as it is (a column of another type, a text that is not UTF-8): the
// caller then reads records, which refuse that row with the store's own reason.
[[nodiscard]] std::optional<CellFields> stored_cell_fields(db::RowView const& row);

// The place and text of a row of ("row", col, value), the other fields left empty, or
// nothing as above. The sheet id is the one the listing asked for and the type is one of the
// table's five: neither needs reading.
[[nodiscard]] std::optional<CellFields> stored_cell_text_fields(db::RowView const& row);

// The object cell_json makes of the same cell, in the same bytes once dumped.
void write_cell(JsonText& out, CellFields const& cell);

// The cell as a grid draws it: [row, col, value], the value null when the cell has none.
void write_cell_text(JsonText& out, CellFields const& cell);

} // namespace varelix::tabrio
