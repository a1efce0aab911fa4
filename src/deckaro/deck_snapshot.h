// A deck version as stored and answered: the deck's name when it was taken and its reduced
// text (large data replaced by blob references), never the restored deck.
#pragma once

#include "core/app_error.h"
#include "db/row.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace varelix::deckaro {

struct DeckSnapshot {
    std::string id;
    std::string deck_id;
    std::string name;
    std::string deck_json;
    std::optional<std::string> label;
    int64_t snapshot_at = 0;
    std::string kind;
    bool operator==(DeckSnapshot const&) const = default;
};

struct DeckSnapshotInput {
    std::string deck_id;
    std::optional<std::string> label;
    std::optional<std::string> kind;
};

// The seven columns every version SELECT lists, in this order, as map_deck_snapshot_row
// reads them.
inline constexpr char deck_snapshot_columns[] = "id, deck_id, name, deck_json, label, snapshot_at, kind";

[[nodiscard]] std::expected<DeckSnapshot, AppError> map_deck_snapshot_row(db::Row const& row);

} // namespace varelix::deckaro
