// The presentation as the back end stores and hands it out, the records the front end sends
// to create and edit one, and their row forms (the JSON forms are in wire.h). The deck
// document is the page's opaque JSON text: measured and syntax-checked, never read here.
#pragma once

#include "core/app_error.h"
#include "db/row.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace varelix::deckaro {

struct Deck {
    std::string id;
    std::string name;
    std::string deck_json;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    bool operator==(Deck const&) const = default;
};

// A line of the deck list: the document's size in bytes instead of the document.
struct DeckSummary {
    std::string id;
    std::string name;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    int64_t size_bytes = 0;
};

struct DeckInput {
    std::string name;
    std::string deck_json;
};

// Neither member can be cleared: an absent or null member leaves the column as it is.
struct DeckPatch {
    std::optional<std::string> name;
    std::optional<std::string> deck_json;
    [[nodiscard]] bool is_empty() const { return !name && !deck_json; }
};

// The five columns every deck SELECT lists, in this order, as map_deck_row reads them.
inline constexpr char deck_columns[] = "id, name, deck_json, created_at, updated_at";

// The same without the document, for a write that already holds the document it wrote:
// reading a large text back through RETURNING costs far more than the write itself.
inline constexpr char deck_head_columns[] = "id, name, created_at, updated_at";

[[nodiscard]] std::expected<Deck, AppError> map_deck_row(db::Row const& row);
// A deck_head_columns row with the document the caller wrote.
[[nodiscard]] std::expected<Deck, AppError> map_deck_head_row(db::Row const& row, std::string deck_json);
// id, name, created_at, updated_at, size in bytes.
[[nodiscard]] std::expected<DeckSummary, AppError> map_deck_summary_row(db::Row const& row);

} // namespace varelix::deckaro
