// Deck records: the row mappings.
#include "deckaro/deck.h"

#include "db/read_columns.h"

namespace varelix::deckaro {

// Turns database rows into deck records by position: each mapper hands its fields to read_columns
// in the order its SELECT lists them. A failed read returns its error, so a half-filled record
// never leaves.
std::expected<Deck, AppError> map_deck_row(db::Row const& row) {
    Deck d;
    auto read = db::read_columns(row, d.id, d.name, d.deck_json, d.created_at, d.updated_at);
    if (!read)
        return std::unexpected(read.error());
    return d;
}

std::expected<Deck, AppError> map_deck_head_row(db::Row const& row, std::string deck_json) {
    Deck d;
    auto read = db::read_columns(row, d.id, d.name, d.created_at, d.updated_at);
    if (!read)
        return std::unexpected(read.error());
    // Set only after the read succeeds, since this row carries no document.
    d.deck_json = std::move(deck_json);
    return d;
}

std::expected<DeckSummary, AppError> map_deck_summary_row(db::Row const& row) {
    DeckSummary d;
    auto read = db::read_columns(row, d.id, d.name, d.created_at, d.updated_at, d.size_bytes);
    if (!read)
        return std::unexpected(read.error());
    return d;
}

} // namespace varelix::deckaro
