// Where the large data of document versions lives: one row per tenant, document and BLAKE3
// hash in scriva_snapshot_blobs, written when a version needs it, read back when a version
// is read or restored, and collected once no version of its document mentions its hash.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "version_model/blob_refs.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::scriva {

// INSERT OR IGNORE per pair, in order: a row already there keeps its data and created_at.
// Stops at the first failing insert (DatabaseError); the caller's transaction decides
// whether the earlier rows stay.
[[nodiscard]] std::expected<void, CommandError> store_snapshot_blobs(db::TenantScopedConn& conn,
                                                                     std::string_view document_id,
                                                                     std::vector<BlobPair> const& pairs, int64_t now);

[[nodiscard]] std::expected<std::optional<std::string>, CommandError>
load_snapshot_blob(db::TenantScopedConn& conn, std::string_view document_id, std::string const& hash);

// A stored version's content with its exact references replaced by their data (see
// inline_blob_refs_with); reads only, writes nothing.
[[nodiscard]] std::expected<std::string, CommandError> inline_blob_refs(db::TenantScopedConn& conn,
                                                                        std::string_view document_id,
                                                                        std::string content);

// Deletes every blob of the tenant (all documents) whose hash no version of its document
// contains. Must run in the same transaction as the version delete that prompts it, and
// never between a version create's blob inserts and its version insert.
[[nodiscard]] std::expected<void, CommandError> collect_snapshot_blobs(db::TenantScopedConn& conn);

} // namespace varelix::scriva
