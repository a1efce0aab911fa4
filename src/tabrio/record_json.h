// The store's records as JSON objects, keys in their fixed order, every key present (null
// for an absent value). Shared by the replies and by the version payload.
#pragma once

#include "tabrio/records.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace varelix::tabrio {

[[nodiscard]] nlohmann::ordered_json spreadsheet_json(Spreadsheet const& spreadsheet);
[[nodiscard]] nlohmann::ordered_json sheet_json(Sheet const& sheet);
[[nodiscard]] nlohmann::ordered_json spreadsheet_with_sheets_json(SpreadsheetWithSheets const& found);
[[nodiscard]] nlohmann::ordered_json cell_json(Cell const& cell);
// [row, col, value]: the cell as a grid draws it.
[[nodiscard]] nlohmann::ordered_json cell_text_json(Cell const& cell);
[[nodiscard]] nlohmann::ordered_json cell_metadata_json(CellMetadata const& metadata);
[[nodiscard]] nlohmann::ordered_json sheet_setting_json(SheetSetting const& setting);

template <typename T>
[[nodiscard]] nlohmann::ordered_json json_array(std::vector<T> const& items,
                                                nlohmann::ordered_json (*write)(T const&)) {
    auto out = nlohmann::ordered_json::array();
    for (auto const& item : items)
        out.push_back(write(item));
    return out;
}

} // namespace varelix::tabrio
