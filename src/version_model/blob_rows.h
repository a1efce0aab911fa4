// The blob rows of one owner (a document, a deck), whatever table keeps them: each owner
// kind gives its own statements, which name the owner :owner_id and the digest :hash.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "version_model/blob_refs.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

// Runs `insert_sql` (an INSERT OR IGNORE binding :owner_id, :hash, :data, :now) once per
// pair, in order; stops at the first failure. The caller's transaction decides whether the
// earlier rows stay.
[[nodiscard]] std::expected<void, CommandError> store_blob_rows(db::TenantScopedConn& conn, std::string_view insert_sql,
                                                                std::string_view owner_id,
                                                                std::vector<BlobPair> const& pairs, int64_t now);

// The stored version's content with its exact references replaced by the data that
// `select_sql` (binding :owner_id and :hash, answering the data) finds; see
// inline_blob_refs_with for the failures. Reads only.
[[nodiscard]] std::expected<std::string, CommandError> inline_blob_rows(db::TenantScopedConn& conn,
                                                                        std::string_view select_sql,
                                                                        std::string_view owner_id,
                                                                        std::string content);

} // namespace varelix
