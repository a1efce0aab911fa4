// Blob rows of deck versions.
#include "deckaro/deck_blobs.h"

#include "version_model/blob_rows.h"

namespace varelix::deckaro {

namespace {

// Ties the deck blob table to the shared blob-row helpers: one statement stores the pairs, another
// fetches a blob while a reduced text is made whole again. Collection is run here directly, as a
// single DELETE with a subquery over the deck's versions.
constexpr std::string_view insert_blob_sql =
    "INSERT OR IGNORE INTO deckaro_deck_blobs (tenant_id, deck_id, hash, data, created_at) "
    "VALUES (:thex, :owner_id, :hash, :data, :now)";

// The deck id is part of the lookup, so the same hash stored under another deck does not satisfy a
// reference.
constexpr std::string_view select_blob_sql =
    "SELECT data FROM deckaro_deck_blobs WHERE tenant_id = :thex AND deck_id = :owner_id AND hash = :hash";

// A version keeps a blob when its text holds the 64 digits anywhere.
constexpr std::string_view collect_blobs_sql =
    "DELETE FROM deckaro_deck_blobs WHERE tenant_id = :thex AND deck_id = :deck_id "
    "AND NOT EXISTS (SELECT 1 FROM deckaro_deck_snapshots s "
    "WHERE s.tenant_id = deckaro_deck_blobs.tenant_id AND s.deck_id = deckaro_deck_blobs.deck_id "
    "AND instr(s.deck_json, deckaro_deck_blobs.hash) > 0)";

} // namespace

std::expected<void, CommandError> store_deck_blobs(db::TenantScopedConn& conn, std::string_view deck_id,
                                                   std::vector<BlobPair> const& pairs, int64_t now) {
    return store_blob_rows(conn, insert_blob_sql, deck_id, pairs, now);
}

std::expected<std::string, CommandError> restore_deck_blobs(db::TenantScopedConn& conn, std::string_view deck_id,
                                                            std::string reduced_json) {
    return inline_blob_rows(conn, select_blob_sql, deck_id, std::move(reduced_json));
}

std::expected<void, CommandError> collect_deck_blobs(db::TenantScopedConn& conn, std::string_view deck_id) {
    // Run this after the version row is deleted: while the row exists, its own text still matches
    // its hashes and keeps them. A chance match can only keep a blob too long, never drop a cited
    // one.
    auto collected = conn.execute(collect_blobs_sql, {{":deck_id", deck_id}});
    if (!collected)
        return std::unexpected(collected.error());
    return {};
}

} // namespace varelix::deckaro
