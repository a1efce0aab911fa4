// Row mapping of a note.
#include "notella/note.h"

#include "db/read_columns.h"

namespace varelix::notella {

std::expected<Note, AppError> map_note_row(db::Row const& row) {
    Note note;
    auto read = db::read_columns(row, note.id, note.title, note.content_md, note.content_text, note.color_id,
                                 note.created_at, note.updated_at, note.deleted_at);
    if (!read)
        return std::unexpected(read.error());
    // The pin is a flag: a value that is not an integer reads as unpinned, never as a failure.
    auto pin = row.get<int64_t>(8);
    note.pinned = pin && *pin != 0;
    auto color_hex = row.get<std::optional<std::string>>(9);
    if (!color_hex)
        return std::unexpected(color_hex.error());
    if (*color_hex)
        if (auto text = db::check_stored_text(row, 9, **color_hex); !text)
            return std::unexpected(text.error());
    note.color_hex = std::move(*color_hex);
    return note;
}

} // namespace varelix::notella
