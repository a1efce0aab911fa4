// Blob rows of document versions.
#include "scriva/version_blobs.h"

namespace varelix::scriva {

namespace {

// OR IGNORE turns a clash with a stored key into a no-op, so storing the same blob again succeeds
// and keeps the first data and created_at.
constexpr std::string_view insert_blob_sql =
    "INSERT OR IGNORE INTO scriva_snapshot_blobs (tenant_id, document_id, hash, data, created_at) "
    "VALUES (:thex, :document_id, :hash, :data, :now)";

// The document is part of the lookup, so a hash stored for one document is not found through
// another, even within the tenant.
constexpr std::string_view select_blob_sql =
    "SELECT data FROM scriva_snapshot_blobs WHERE tenant_id = :thex AND document_id = :document_id AND hash = :hash";

// A version keeps a blob when its text holds the 64 digits anywhere.
constexpr std::string_view collect_blobs_sql =
    "DELETE FROM scriva_snapshot_blobs "
    "WHERE tenant_id = :thex "
    "AND NOT EXISTS (SELECT 1 FROM scriva_document_snapshots s "
    "WHERE s.tenant_id = scriva_snapshot_blobs.tenant_id "
    "AND s.document_id = scriva_snapshot_blobs.document_id "
    "AND instr(s.content_json, scriva_snapshot_blobs.hash) > 0)";

} // namespace

std::expected<void, CommandError> store_snapshot_blobs(db::TenantScopedConn& conn, std::string_view document_id,
                                                       std::vector<BlobPair> const& pairs, int64_t now) {
    // Stops at the first failure and does not undo the pairs already inserted here. Repeating the
    // call is harmless for those, as their rows are ignored.
    for (auto const& pair : pairs) {
        auto inserted =
            conn.execute(insert_blob_sql,
                         {{":document_id", document_id}, {":hash", pair.hash}, {":data", pair.data}, {":now", now}});
        if (!inserted)
            return std::unexpected(inserted.error());
    }
    return {};
}

std::expected<std::optional<std::string>, CommandError> load_snapshot_blob(db::TenantScopedConn& conn,
                                                                           std::string_view document_id,
                                                                           std::string const& hash) {
    auto row = conn.query_optional(select_blob_sql, {{":document_id", document_id}, {":hash", hash}});
    if (!row)
        return std::unexpected(row.error());
    // A hash with no row is an empty answer, not an error; what that means is left to the caller.
    if (!*row)
        return std::optional<std::string>{};
    auto data = (*row)->get<std::string>(0);
    if (!data)
        return std::unexpected(data.error());
    return std::optional<std::string>(std::move(*data));
}

std::expected<std::string, CommandError> inline_blob_refs(db::TenantScopedConn& conn, std::string_view document_id,
                                                          std::string content) {
    // inline_blob_refs_with works on the text and asks this lambda for the data behind a hash. The
    // lambda ties each lookup to the one document, so a reference is resolved only from that
    // document's blobs.
    return inline_blob_refs_with(std::move(content), [&](std::string const& hash) {
        return load_snapshot_blob(conn, document_id, hash);
    });
}

// Sweeps the whole tenant, not one document. A blob whose version row is not yet written counts as
// unused, so this must not run between storing the blobs and writing the version that refers to
// them.
std::expected<void, CommandError> collect_snapshot_blobs(db::TenantScopedConn& conn) {
    auto collected = conn.execute(collect_blobs_sql);
    if (!collected)
        return std::unexpected(collected.error());
    return {};
}

} // namespace varelix::scriva
