// Blob rows of document versions.
#include "scriva/version_blobs.h"

#include "version_model/blob_rows.h"

namespace varelix::scriva {

namespace {

constexpr std::string_view insert_blob_sql =
    "INSERT OR IGNORE INTO scriva_snapshot_blobs (tenant_id, document_id, hash, data, created_at) "
    "VALUES (:thex, :owner_id, :hash, :data, :now)";

constexpr std::string_view select_blob_sql =
    "SELECT data FROM scriva_snapshot_blobs WHERE tenant_id = :thex AND document_id = :owner_id AND hash = :hash";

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
    return store_blob_rows(conn, insert_blob_sql, document_id, pairs, now);
}

std::expected<std::string, CommandError> inline_blob_refs(db::TenantScopedConn& conn, std::string_view document_id,
                                                          std::string content) {
    return inline_blob_rows(conn, select_blob_sql, document_id, std::move(content));
}

std::expected<void, CommandError> collect_snapshot_blobs(db::TenantScopedConn& conn) {
    auto collected = conn.execute(collect_blobs_sql);
    if (!collected)
        return std::unexpected(collected.error());
    return {};
}

} // namespace varelix::scriva
