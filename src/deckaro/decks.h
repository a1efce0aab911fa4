// Creating, reading, listing, editing and trashing decks on the command's tenant-scoped
// connection. A refused call writes nothing: every input check runs before the first
// statement, but for the syntax of a large document saved over a deck, which runs beside
// the write and is answered before it commits. A deck in the trash is invisible to all of
// them and is never purged.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "deckaro/deck.h"

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace varelix::deckaro {

// Checks the name (trim, empty, length), then the document (size, then syntax); inserts one
// live row stamped with now and this installation's device id, and answers it as written.
[[nodiscard]] std::expected<Deck, CommandError> insert_deck(db::TenantScopedConn& conn, DeckInput const& input);

// The tenant's live deck with that id; nothing when it is absent, in the trash or another
// tenant's. InvalidInput for an empty id.
[[nodiscard]] std::expected<std::optional<Deck>, CommandError> load_live_deck(db::TenantScopedConn& conn,
                                                                              std::string_view id);

// Every live deck of the tenant, newest write first, ties by id descending. Answered from
// idx_deckaro_decks_list and the row headers (octet_length gives a document's size without
// reading it), so listing costs the same for decks of a few bytes or of 64 MiB.
[[nodiscard]] std::expected<std::vector<DeckSummary>, CommandError> list_decks(db::TenantScopedConn& conn);

// Writes the members the patch gives (checked first; a refused member writes nothing, even
// beside a valid one) and answers the row as this write left it. NotFound "présentation
// <id>" when the tenant has no such live deck.
[[nodiscard]] std::expected<Deck, CommandError> update_deck(db::TenantScopedConn& conn, std::string_view id,
                                                            DeckPatch patch);

// Moves the live deck to the trash; its versions and their blobs stay. NotFound when the
// tenant has no such live deck (a second delete included).
[[nodiscard]] std::expected<void, CommandError> trash_deck(db::TenantScopedConn& conn, std::string_view id);

} // namespace varelix::deckaro
