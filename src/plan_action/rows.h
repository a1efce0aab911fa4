// Every row of a query mapped onto a record, or the first row's failure: no partial list.
#pragma once

#include "core/app_error.h"
#include "db/row.h"

#include <expected>
#include <type_traits>
#include <vector>

namespace varelix::plan_action {

// `map(row)` answers std::expected<Record, AppError>.
template <typename Map>
[[nodiscard]] auto map_rows(std::vector<db::Row> const& rows, Map map)
    -> std::expected<std::vector<typename std::invoke_result_t<Map, db::Row const&>::value_type>, AppError> {
    std::vector<typename std::invoke_result_t<Map, db::Row const&>::value_type> out;
    out.reserve(rows.size());
    for (auto const& row : rows) {
        auto record = map(row);
        if (!record)
            return std::unexpected(record.error());
        out.push_back(std::move(*record));
    }
    return out;
}

} // namespace varelix::plan_action
