// The NOTELLA note as every notes command answers it, the records that create and edit one,
// and the row mapping shared by every reader of notes_table. Links, tags, aliases and
// bridges hang off a note by its id; none of them is part of this record.
#pragma once

#include "core/app_error.h"
#include "db/row.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::notella {

struct Note {
    std::string id;
    std::string title;
    std::string content_md;
    std::optional<std::string> content_text;
    std::optional<int64_t> color_id;
    std::optional<std::string> color_hex;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    std::optional<int64_t> deleted_at;
    bool pinned = false;
    bool operator==(Note const&) const = default;
};

struct NoteInput {
    std::string title;
    std::string content_md;
    std::optional<std::string> content_text;
};

// Every member is optional and null means "keep the stored value": a patch never clears.
struct NotePatch {
    std::optional<std::string> title;
    std::optional<std::string> content_md;
    std::optional<std::string> content_text;
    std::optional<int64_t> color_id;
    std::optional<std::string> color_hex;
};

// The ten columns every note SELECT lists first, in this order (color_hex after pinned, as
// in the table); a query may add columns after them.
inline constexpr std::string_view note_columns =
    "id, title, content_md, content_text, color_id, created_at, updated_at, deleted_at, pinned, color_hex";

// Reads the first ten columns; a pinned value that is not an integer reads as false.
[[nodiscard]] std::expected<Note, AppError> map_note_row(db::Row const& row);

} // namespace varelix::notella
