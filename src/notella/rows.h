// Reading every row of one query into records: the one loop of the module's listings. A
// row that cannot be read ends the listing with its error and no partial list.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace varelix::notella {

// `map(row)` answers std::expected<T, AppError>.
template <typename T, typename Map>
[[nodiscard]] std::expected<std::vector<T>, CommandError> collect_rows(db::TenantScopedConn& conn,
                                                                       std::string_view sql, db::Params const& params,
                                                                       Map map) {
    std::vector<T> items;
    std::optional<AppError> failure;
    auto done = conn.query_each(sql, params, [&](db::Row const& row) {
        auto item = map(row);
        if (!item) {
            failure = item.error();
            return false;
        }
        items.push_back(std::move(*item));
        return true;
    });
    if (!done)
        return std::unexpected(to_command_error(done.error()));
    if (failure)
        return std::unexpected(to_command_error(*failure));
    return items;
}

// The first row of `sql` mapped, or nothing.
template <typename T, typename Map>
[[nodiscard]] std::expected<std::optional<T>, CommandError> first_row(db::TenantScopedConn& conn, std::string_view sql,
                                                                      db::Params const& params, Map map) {
    auto row = conn.query_optional(sql, params);
    if (!row)
        return std::unexpected(to_command_error(row.error()));
    if (!*row)
        return std::optional<T>{};
    auto item = map(**row);
    if (!item)
        return std::unexpected(to_command_error(item.error()));
    return std::optional<T>(std::move(*item));
}

// Reads columns 0.. of a row into `out...` in order; the first failure is answered.
template <typename... T>
[[nodiscard]] std::expected<void, AppError> read_columns(db::Row const& row, T&... out) {
    std::optional<AppError> failure;
    size_t index = 0;
    auto read_one = [&](auto& target) {
        if (failure) {
            ++index;
            return;
        }
        auto value = row.get<std::remove_reference_t<decltype(target)>>(index++);
        if (value)
            target = std::move(*value);
        else
            failure = value.error();
    };
    (read_one(out), ...);
    if (failure)
        return std::unexpected(*failure);
    return {};
}

} // namespace varelix::notella
