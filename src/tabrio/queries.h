// The few statement shapes every operation of the store runs, answering CommandError:
// a list of records, at most one record, a count. The database layer has logged the
// detail of a failure; the caller gets DatabaseError with its text.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

template <typename T>
[[nodiscard]] std::unexpected<CommandError> db_failure(std::expected<T, AppError> const& result) {
    return std::unexpected(CommandError(result.error()));
}

// Every row mapped in query order; the first row that does not map fails the whole list.
template <typename Record, typename Map>
[[nodiscard]] std::expected<std::vector<Record>, CommandError> query_records(db::TenantScopedConn& conn,
                                                                             std::string_view sql,
                                                                             db::Params const& params, Map map) {
    std::vector<Record> records;
    std::optional<AppError> bad_row;
    auto walked = conn.query_each(sql, params, [&](db::Row const& row) {
        auto record = map(row);
        if (!record) {
            bad_row = record.error();
            return false;
        }
        records.push_back(std::move(*record));
        return true;
    });
    if (!walked)
        return db_failure(walked);
    if (bad_row)
        return std::unexpected(CommandError(*bad_row));
    return records;
}

template <typename Record, typename Map>
[[nodiscard]] std::expected<std::optional<Record>, CommandError> query_record(db::TenantScopedConn& conn,
                                                                              std::string_view sql,
                                                                              db::Params const& params, Map map) {
    auto row = conn.query_optional(sql, params);
    if (!row)
        return db_failure(row);
    if (!*row)
        return std::optional<Record>{};
    auto record = map(**row);
    if (!record)
        return std::unexpected(CommandError(record.error()));
    return std::optional<Record>(std::move(*record));
}

// The single integer a COUNT(*) statement answers.
[[nodiscard]] std::expected<int64_t, CommandError> count_rows(db::TenantScopedConn& conn, std::string_view sql,
                                                              db::Params const& params);

// Rows changed by one write.
[[nodiscard]] std::expected<int64_t, CommandError> run_write(db::TenantScopedConn& conn, std::string_view sql,
                                                             db::Params const& params);

} // namespace varelix::tabrio
