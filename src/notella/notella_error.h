// Every refusal and failure of the notes commands that has a text of its own. They all
// travel as CommandError (kind and text); this table is the one place they are spelled.
#pragma once

#include "core/app_error.h"

#include <string_view>

namespace varelix::notella {

enum class NotellaError {
    EmptyId,     // an id argument is empty
    EmptyNoteId, // a noteId (or note_id) argument is empty
    NotFound,    // {id}: the tenant has no such note (or bridge)
    EmptyTitle,
    TitleTooLong,
    ContentMdTooLarge,
    ContentTextTooLarge,
    ColorHexMalformed, // {the text}
    EmptyTag,
    TagTooLong,
    EmptyAlias,
    AliasTooLong,
    UnknownArtefactKind,
    EmptyArtefactRef,
    UpdatedNoteVanished, // the row a write just changed is gone
    RestoredNoteVanished,
    PinnedNoteVanished,
    TagInsertVanished,
    AliasInsertVanished,
    BridgeInsertVanished,
};

// The error with its kind and text; `detail` fills the placeholder.
[[nodiscard]] CommandError notella_error(NotellaError error, std::string_view detail = {});

} // namespace varelix::notella
