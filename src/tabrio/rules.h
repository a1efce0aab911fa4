// The input rules of the spreadsheet store, pure and shared by every writer: names, cell
// values, data types, colours and formatting, setting keys and values, sheet bounds and
// the names and references of named ranges. Each limit is a named constant that the rule
// and its message both use.
#pragma once

#include "core/app_error.h"
#include "tabrio/records.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::tabrio {

inline constexpr int64_t MAX_ROWS = 1'048'576;
inline constexpr int64_t MAX_COLS = 16'384;
inline constexpr size_t MAX_WORKBOOK_NAME_BYTES = 200;
inline constexpr size_t MAX_SHEET_NAME_BYTES = 100;
inline constexpr size_t MAX_RANGE_NAME_BYTES = 100;
inline constexpr size_t MAX_SETTING_KEY_BYTES = 40;
inline constexpr size_t MAX_SETTING_VALUE_BYTES = 2'097'152;
inline constexpr size_t MAX_STRUCTURAL_WRITES = 1'000'000;
inline constexpr int64_t FIRST_SHEET_ROWS = 1000;
inline constexpr int64_t FIRST_SHEET_COLS = 26;
inline constexpr std::string_view FIRST_SHEET_NAME = "Feuille 1";
// The most a cell's value (a formula cell's formula) or its formatted form may hold: a whole
// workbook is read and written at once, so one cell must stay a small part of it.
inline constexpr size_t MAX_CELL_TEXT_BYTES = 131'072;

// The name trimmed of Unicode White_Space; InvalidInput when it is empty or over the limit
// in bytes ("name …" for a workbook, "sheet name …" for a sheet).
[[nodiscard]] std::expected<std::string, CommandError> checked_workbook_name(std::string_view name);
[[nodiscard]] std::expected<std::string, CommandError> checked_sheet_name(std::string_view name);

// The trimmed cell text, or nothing when the value is null or blank (the cell is cleared).
[[nodiscard]] std::optional<std::string> stored_cell_value(std::optional<std::string> const& value);
// The same reduction made in place, with no copy of a text that has nothing to trim.
void reduce_to_stored_cell_value(std::optional<std::string>& value);

// InvalidInput "cell value too long …" ("cell formula …" for a formula cell, "cell
// formatted_value …") past MAX_CELL_TEXT_BYTES of the text as stored, i.e. trimmed.
[[nodiscard]] std::expected<void, CommandError> validate_cell_text(std::optional<std::string> const& value,
                                                                   std::optional<std::string> const& data_type,
                                                                   std::string_view field = "value");

[[nodiscard]] std::expected<void, CommandError> validate_data_type(std::string_view data_type);
[[nodiscard]] std::expected<void, CommandError> validate_hex_color(std::string_view value, std::string_view field);
// Palette colour 1 to 8 of a tab or a font (the color_id message).
[[nodiscard]] std::expected<void, CommandError> validate_color_id(int64_t color_id);
// The eight attributes in order, the first fault answered; sheet, row and col unchecked.
[[nodiscard]] std::expected<void, CommandError> validate_cell_metadata(CellMetadata const& metadata);
[[nodiscard]] std::expected<void, CommandError> validate_cell_range(CellRange const& range);

[[nodiscard]] std::expected<void, CommandError> validate_setting_key(std::string_view key);
// Size first, then exactly one JSON value (syntax only, nothing kept).
[[nodiscard]] std::expected<void, CommandError> validate_setting_value(std::string_view value);

// Within the largest sheet: 0 <= row < MAX_ROWS and 0 <= col < MAX_COLS.
[[nodiscard]] std::expected<void, CommandError> check_cell_bounds(int64_t row, int64_t col);

// Named ranges. A name formulas would read as a cell ("A1", "TAX2024": one to three
// letters and a row within the sheet limits) is refused, as are the reserved names in any
// letter case.
[[nodiscard]] std::expected<void, CommandError> validate_named_range_name(std::string_view name);
[[nodiscard]] std::expected<void, CommandError> validate_range_ref(std::string_view range_ref);
[[nodiscard]] bool is_cell_address(std::string_view text);

} // namespace varelix::tabrio
