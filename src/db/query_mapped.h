// Every row of a query turned into a record by its row mapper, streamed without keeping the
// rows themselves: the list reads of the modules, written once.
#pragma once

#include "core/app_error.h"
#include "db/row.h"
#include "db/tenant.h"

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace varelix::db {

// `map(Row const&)` answers std::expected<T, AppError>; the first failure, of the query or
// of a row, is the answer.
template <typename Map>
[[nodiscard]] auto query_mapped(TenantScopedConn& conn, std::string_view sql, Params const& params, Map map)
    -> std::expected<std::vector<typename std::invoke_result_t<Map, Row const&>::value_type>, AppError> {
    using T = typename std::invoke_result_t<Map, Row const&>::value_type;
    std::vector<T> records;
    std::optional<AppError> failure;
    auto done = conn.query_each(sql, params, [&](Row const& row) {
        auto record = map(row);
        if (!record) {
            failure = record.error();
            return false;
        }
        records.push_back(std::move(*record));
        return true;
    });
    if (!done)
        return std::unexpected(done.error());
    if (failure)
        return std::unexpected(std::move(*failure));
    return records;
}

} // namespace varelix::db
