// Deck versions: taking one (each large "data:" string of the deck stored once per deck as
// a blob, the version keeping only the reduced text), taking an automatic one only when the
// deck changed, listing, naming, restoring into the live deck, deleting, and the per-deck
// summaries. The back end never takes or prunes a version by itself.
//
// Invariant: every exact reference in a stored version has its blob row. A version's blobs
// and its row are written in one write transaction, and a delete removes its row and
// collects the deck's unreferenced blobs in another, so a collection never runs between the
// two writes of a version.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "deckaro/deck.h"
#include "deckaro/deck_snapshot.h"
#include "version_model/snapshot_model.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::deckaro {

// Checks the kind, then the label, then reads the live deck (NotFound "présentation <id>"
// when absent or in the trash) and stores a version of it. Every call adds a version.
[[nodiscard]] std::expected<DeckSnapshot, CommandError> create_deck_snapshot(db::TenantScopedConn& conn,
                                                                             DeckSnapshotInput const& input);

// Stores an "auto" version without a label unless the newest version of the deck, whatever
// its kind, holds the same reduced text byte for byte; then answers nothing and writes
// nothing. The comparison and the store run in one write transaction, so two calls at the
// same moment store at most one version.
[[nodiscard]] std::expected<std::optional<DeckSnapshot>, CommandError>
auto_deck_snapshot(db::TenantScopedConn& conn, std::string_view deck_id);

// Newest first (snapshot_at, then id, descending), texts reduced; the deck row is not
// consulted, so a deck in the trash keeps its list and an unknown id gives [].
[[nodiscard]] std::expected<std::vector<DeckSnapshot>, CommandError>
list_deck_snapshots(db::TenantScopedConn& conn, std::string_view deck_id,
                    VersionPayloads payloads = VersionPayloads::Included);

// Sets (trimmed, at most 200 characters) or clears (null or blank) the label; naming an
// automatic version makes it a milestone; clearing never changes the kind.
[[nodiscard]] std::expected<void, CommandError> rename_deck_snapshot(db::TenantScopedConn& conn, std::string_view id,
                                                                     std::optional<std::string> const& label);

// Puts the version's data back and writes it as the live deck's document (its name stays);
// answers the deck as written. NotFound "version <id>" for an unknown version, NotFound
// "présentation <deck id>" when its deck is in the trash; a failure leaves the deck as it was.
[[nodiscard]] std::expected<Deck, CommandError> restore_deck_snapshot(db::TenantScopedConn& conn,
                                                                      std::string_view snapshot_id);

// Removes the version and the deck's blobs that no remaining version cites, in one
// transaction. NotFound "version <id>" for an unknown version.
[[nodiscard]] std::expected<void, CommandError> delete_deck_snapshot(db::TenantScopedConn& conn, std::string_view id);

// One summary per deck of the tenant that has versions (trashed decks included), in no
// imposed order; ties on the newest labelled milestone go to the larger id.
[[nodiscard]] std::expected<std::vector<SnapshotSummary>, CommandError>
deck_snapshot_summaries(db::TenantScopedConn& conn);

} // namespace varelix::deckaro
