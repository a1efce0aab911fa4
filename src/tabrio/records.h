// The records of the spreadsheet store as rows are read into them, with the column list
// each SELECT names and the mapping of one row. No JSON here (wire.h writes them) and no
// SQL beyond the column lists.
#pragma once

#include "core/app_error.h"
#include "db/row.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

struct Spreadsheet {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    std::optional<int64_t> last_opened_at;
    std::optional<std::string> active_sheet_id;
    bool operator==(Spreadsheet const&) const = default;
};

struct Sheet {
    std::string id;
    std::string spreadsheet_id;
    std::string name;
    int64_t order_index = 0;
    int64_t row_count = 0;
    int64_t col_count = 0;
    std::optional<int64_t> color_id;
    std::optional<std::string> color_hex;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    bool operator==(Sheet const&) const = default;
};

struct SpreadsheetWithSheets {
    Spreadsheet spreadsheet;
    std::vector<Sheet> sheets;
};

struct Cell {
    std::string sheet_id;
    int64_t row = 0;
    int64_t col = 0;
    std::optional<std::string> value;
    std::optional<std::string> formatted_value;
    std::string data_type;
    int64_t created_at = 0;
    int64_t updated_at = 0;
};

// The formatting of one cell; as an argument the eight attributes may be absent (null).
struct CellMetadata {
    std::string sheet_id;
    int64_t row = 0;
    int64_t col = 0;
    std::optional<int64_t> color_id;
    std::optional<int64_t> bg_color_id;
    std::optional<std::string> color_hex;
    std::optional<std::string> bg_color_hex;
    std::optional<std::string> font_weight;
    std::optional<std::string> font_style;
    std::optional<std::string> text_align;
    std::optional<std::string> number_format;

    [[nodiscard]] bool has_attribute() const {
        return color_id || bg_color_id || color_hex || bg_color_hex || font_weight || font_style || text_align ||
               number_format;
    }
};

struct SheetSetting {
    std::string key;
    std::string value_json;
};

// A sheet setting as a whole-workbook version carries it: with the sheet it belongs to.
struct SnapshotSheetSetting {
    std::string sheet_id;
    std::string key;
    std::string value_json;
};

// The whole state of a workbook as a version keeps it. The last three lists are absent in
// payloads written before the settings tables existed.
struct SnapshotPayload {
    Spreadsheet spreadsheet;
    std::vector<Sheet> sheets;
    std::vector<Cell> cells;
    std::optional<std::vector<CellMetadata>> cell_metadata;
    std::optional<std::vector<SnapshotSheetSetting>> sheet_settings;
    std::optional<std::vector<SheetSetting>> spreadsheet_settings;
};

struct NamedRange {
    std::string id;
    std::string spreadsheet_id;
    std::optional<std::string> sheet_id;
    std::string name;
    std::string range_ref;
    std::optional<std::string> description;
    int64_t created_at = 0;
    int64_t updated_at = 0;
};

// A rectangle, half-open on both axes.
struct CellRange {
    int64_t row_from = 0;
    int64_t row_to = 0;
    int64_t col_from = 0;
    int64_t col_to = 0;
};

// One cell to write; a value that is null or blank after trimming clears the cell.
struct CellInput {
    int64_t row = 0;
    int64_t col = 0;
    std::optional<std::string> value;
    std::string data_type = "text";
};

// Column lists, in the order the row mappings read them.
inline constexpr char spreadsheet_columns[] =
    "id, name, description, created_at, updated_at, last_opened_at, active_sheet_id";
inline constexpr char sheet_columns[] =
    "id, spreadsheet_id, name, order_index, row_count, col_count, color_id, created_at, updated_at, color_hex";
inline constexpr char cell_columns[] =
    "sheet_id, \"row\", col, value, formatted_value, data_type, created_at, updated_at";
inline constexpr char cell_metadata_columns[] =
    "sheet_id, \"row\", col, color_id, bg_color_id, font_weight, font_style, text_align, number_format, color_hex, "
    "bg_color_hex";
inline constexpr char named_range_columns[] =
    "id, spreadsheet_id, sheet_id, name, range_ref, description, created_at, updated_at";

// Each fails with the database layer's error when a column is missing or holds another
// storage class than its field.
[[nodiscard]] std::expected<Spreadsheet, AppError> spreadsheet_from_row(db::Row const& row);
[[nodiscard]] std::expected<Sheet, AppError> sheet_from_row(db::Row const& row);
[[nodiscard]] std::expected<Cell, AppError> cell_from_row(db::Row const& row);
[[nodiscard]] std::expected<CellMetadata, AppError> cell_metadata_from_row(db::Row const& row);
[[nodiscard]] std::expected<SheetSetting, AppError> sheet_setting_from_row(db::Row const& row);
[[nodiscard]] std::expected<NamedRange, AppError> named_range_from_row(db::Row const& row);

} // namespace varelix::tabrio
