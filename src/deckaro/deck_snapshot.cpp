// Deck version records: the row mapping.
#include "deckaro/deck_snapshot.h"

#include "db/read_columns.h"

namespace varelix::deckaro {

// Fills a version record from a row by position, so the fields here must follow the order of the
// SELECT's columns.
std::expected<DeckSnapshot, AppError> map_deck_snapshot_row(db::Row const& row) {
    DeckSnapshot s;
    auto read = db::read_columns(row, s.id, s.deck_id, s.name, s.deck_json, s.label, s.snapshot_at, s.kind);
    if (!read)
        return std::unexpected(read.error());
    return s;
}

} // namespace varelix::deckaro
