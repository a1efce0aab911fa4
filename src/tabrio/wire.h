// The store's records on the wire: JSON replies with their keys in the fixed order (every
// key present, null for an absent value) and the readers of the record arguments.
// Included by the command files only.
#pragma once

#include "ipc/args.h"
#include "tabrio/named_ranges.h"
#include "tabrio/record_json.h"
#include "tabrio/records.h"
#include "tabrio/spreadsheets.h"
#include "tabrio/structural_change.h"
#include "tabrio/versions/versions.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

[[nodiscard]] nlohmann::ordered_json named_range_json(NamedRange const& range);
[[nodiscard]] nlohmann::ordered_json structural_change_result_json(StructuralChangeResult const& result);
// Taken by value: a version handed over whole moves its payload into the answer. Without
// "payload_json" when the payload is left out.
[[nodiscard]] nlohmann::ordered_json spreadsheet_snapshot_json(SpreadsheetSnapshot snapshot,
                                                               VersionPayloads payloads = VersionPayloads::Included);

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
[[nodiscard]] std::expected<SpreadsheetSnapshotInput, ArgError> read_snapshot_input(Args const& args,
                                                                                    std::string_view key);
[[nodiscard]] std::expected<NamedRangePatch, ArgError> read_named_range_patch(Args const& args, std::string_view key);

} // namespace varelix::tabrio
