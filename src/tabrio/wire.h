// The store's records on the wire: JSON replies with their keys in the fixed order (every
// key present, null for an absent value) and the readers of the record arguments.
// Included by the command files only.
#pragma once

#include "ipc/args.h"
#include "tabrio/named_ranges.h"
#include "tabrio/records.h"
#include "tabrio/spreadsheets.h"
#include "tabrio/structural_change.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

[[nodiscard]] nlohmann::ordered_json spreadsheet_json(Spreadsheet const& spreadsheet);
[[nodiscard]] nlohmann::ordered_json sheet_json(Sheet const& sheet);
[[nodiscard]] nlohmann::ordered_json spreadsheet_with_sheets_json(SpreadsheetWithSheets const& found);
[[nodiscard]] nlohmann::ordered_json cell_json(Cell const& cell);
[[nodiscard]] nlohmann::ordered_json cell_metadata_json(CellMetadata const& metadata);
[[nodiscard]] nlohmann::ordered_json sheet_setting_json(SheetSetting const& setting);
[[nodiscard]] nlohmann::ordered_json named_range_json(NamedRange const& range);
[[nodiscard]] nlohmann::ordered_json structural_change_result_json(StructuralChangeResult const& result);

// The version payload as one compact JSON text: spreadsheet, sheets, cells, then each of
// cell_metadata, sheet_settings and spreadsheet_settings only when present ([] when empty).
// Internal "serialize snapshot: {}" when the writer fails.
[[nodiscard]] std::expected<std::string, CommandError> write_snapshot_payload_json(SnapshotPayload const& payload);

template <typename T>
[[nodiscard]] nlohmann::ordered_json json_array(std::vector<T> const& items,
                                                nlohmann::ordered_json (*write)(T const&)) {
    auto out = nlohmann::ordered_json::array();
    for (auto const& item : items)
        out.push_back(write(item));
    return out;
}

// Argument records; failures are the dispatcher's invalid-args texts for `key`.
[[nodiscard]] std::expected<SpreadsheetInput, ArgError> read_spreadsheet_input(Args const& args, std::string_view key);
[[nodiscard]] std::expected<SpreadsheetPatch, ArgError> read_spreadsheet_patch(Args const& args, std::string_view key);
[[nodiscard]] std::expected<CellInput, ArgError> read_cell_input(Args const& args, std::string_view key);
[[nodiscard]] std::expected<std::vector<CellInput>, ArgError> read_cell_inputs(Args const& args, std::string_view key);
// Absent or null: no rectangle.
[[nodiscard]] std::expected<std::optional<CellRange>, ArgError> read_optional_cell_range(Args const& args,
                                                                                         std::string_view key);
[[nodiscard]] std::expected<CellMetadata, ArgError> read_cell_metadata(Args const& args, std::string_view key);
[[nodiscard]] std::expected<StructuralChangeInput, ArgError> read_structural_change_input(Args const& args,
                                                                                          std::string_view key);
[[nodiscard]] std::expected<NamedRangeInput, ArgError> read_named_range_input(Args const& args, std::string_view key);
[[nodiscard]] std::expected<NamedRangePatch, ArgError> read_named_range_patch(Args const& args, std::string_view key);

} // namespace varelix::tabrio
