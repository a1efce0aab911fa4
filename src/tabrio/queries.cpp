// Statement shapes of the store (see queries.h).
#include "tabrio/queries.h"

namespace varelix::tabrio {

// Runs the store's counts and writes and turns database errors into CommandError. A COUNT(*)
// yields a row even when nothing matches, so none found is 0. A write that changes 0 rows also
// succeeds; callers decide whether that means not found.
std::expected<int64_t, CommandError> count_rows(db::TenantScopedConn& conn, std::string_view sql,
                                                db::Params const& params) {
    auto row = conn.query_one(sql, params);
    if (!row)
        return db_failure(row);
    auto count = row->get<int64_t>(0);
    if (!count)
        return db_failure(count);
    return *count;
}

std::expected<int64_t, CommandError> run_write(db::TenantScopedConn& conn, std::string_view sql,
                                               db::Params const& params) {
    auto changed = conn.execute(sql, params);
    if (!changed)
        return db_failure(changed);
    return *changed;
}

} // namespace varelix::tabrio
