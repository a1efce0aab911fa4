// Blob rows through the owner kind's own statements.
#include "version_model/blob_rows.h"

namespace varelix {

// Stores and restores blob data through statements the caller supplies, one execution per pair on
// the way in and one query per reference met on the way back. Rows are found again only under the
// owner id they were stored with. An empty pair list succeeds without touching the database.
std::expected<void, CommandError> store_blob_rows(db::TenantScopedConn& conn, std::string_view insert_sql,
                                                  std::string_view owner_id, std::vector<BlobPair> const& pairs,
                                                  int64_t now) {
    for (auto const& pair : pairs) {
        auto inserted = conn.execute(
            insert_sql, {{":owner_id", owner_id}, {":hash", pair.hash}, {":data", pair.data}, {":now", now}});
        if (!inserted)
            return std::unexpected(inserted.error());
    }
    return {};
}

std::expected<std::string, CommandError> inline_blob_rows(db::TenantScopedConn& conn, std::string_view select_sql,
                                                          std::string_view owner_id, std::string content) {
    return inline_blob_refs_with(
        std::move(content), [&](std::string const& hash) -> std::expected<std::optional<std::string>, CommandError> {
            auto row = conn.query_optional(select_sql, {{":owner_id", owner_id}, {":hash", hash}});
            if (!row)
                return std::unexpected(row.error());
            // A missing row is answered as an empty optional, not an error: inline_blob_refs_with
            // turns it into its own failure naming the hash, while database errors pass through
            // unchanged.
            if (!*row)
                return std::optional<std::string>{};
            auto data = (*row)->get<std::string>(0);
            if (!data)
                return std::unexpected(data.error());
            return std::optional<std::string>(std::move(*data));
        });
}

} // namespace varelix
