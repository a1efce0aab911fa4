// Reading the rows of one query into records (each mapped with db::read_columns): the one
// loop of the module's listings. A row that cannot be read ends the listing with its error
// and no partial list.
#pragma once

#include "core/app_error.h"
#include "db/read_columns.h"
#include "db/tenant.h"

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace varelix::notella {

// `map(row)` answers std::expected<T, AppError>.
template <typename T, typename Map>
[[nodiscard]] std::expected<std::vector<T>, CommandError> collect_rows(db::TenantScopedConn& conn, std::string_view sql,
                                                                       db::Params const& params, Map map) {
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
        return std::unexpected(done.error());
    if (failure)
        return std::unexpected(*failure);
    return items;
}

// The first row of `sql` mapped, or nothing.
template <typename T, typename Map>
[[nodiscard]] std::expected<std::optional<T>, CommandError> first_row(db::TenantScopedConn& conn, std::string_view sql,
                                                                      db::Params const& params, Map map) {
    auto row = conn.query_optional(sql, params);
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::optional<T>{};
    auto item = map(**row);
    if (!item)
        return std::unexpected(item.error());
    return std::optional<T>(std::move(*item));
}

struct Statement {
    std::string_view sql;
    db::Params params;
};

// The write of a row kept with tombstones (a tag, an alias, a bridge) and its read-back:
// `revive` brings a tombstone back; only when it changed nothing does `insert` (an INSERT
// OR IGNORE) add a row, which the unique index turns into nothing when a live one exists.
// Answers the live row `find` reads afterwards, or `vanished` when there is none.
template <typename T, typename Map>
[[nodiscard]] std::expected<T, CommandError> revive_or_insert(db::TenantScopedConn& conn, Statement const& revive,
                                                              Statement const& insert, Statement const& find, Map map,
                                                              CommandError const& vanished) {
    auto revived = conn.execute(revive.sql, revive.params);
    if (!revived)
        return std::unexpected(revived.error());
    if (*revived == 0)
        if (auto inserted = conn.execute(insert.sql, insert.params); !inserted)
            return std::unexpected(inserted.error());
    auto live = first_row<T>(conn, find.sql, find.params, map);
    if (!live)
        return std::unexpected(live.error());
    if (!*live)
        return std::unexpected(vanished);
    return std::move(**live);
}

} // namespace varelix::notella
