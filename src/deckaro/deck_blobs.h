// Where the large data of deck versions lives: one row per tenant, deck and BLAKE3 hash in
// deckaro_deck_blobs, written with the first version that needs it, read back only by a
// restore, and collected once no version of its deck mentions its hash. Blobs are never
// shared across decks.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "version_model/blob_refs.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::deckaro {

// INSERT OR IGNORE per pair, in order: a row already there keeps its data and created_at.
// Stops at the first failing insert; the caller's transaction decides whether the earlier
// rows stay.
[[nodiscard]] std::expected<void, CommandError> store_deck_blobs(db::TenantScopedConn& conn, std::string_view deck_id,
                                                                 std::vector<BlobPair> const& pairs, int64_t now);

// The reduced text with every exact reference replaced by this deck's data, compact with
// sorted keys. Internal "version illisible : …" when the text is not JSON, Internal
// "contenu de version introuvable : <hash>" when a reference has no blob. Reads only.
[[nodiscard]] std::expected<std::string, CommandError> restore_deck_blobs(db::TenantScopedConn& conn,
                                                                          std::string_view deck_id,
                                                                          std::string reduced_json);

// Deletes every blob of the deck whose hash no remaining version of the deck contains. Runs
// in the transaction of the version delete that prompts it.
[[nodiscard]] std::expected<void, CommandError> collect_deck_blobs(db::TenantScopedConn& conn,
                                                                   std::string_view deck_id);

} // namespace varelix::deckaro
