// Kinds and texts of NotellaError.
#include "notella/notella_error.h"

#include "notella/note_rules.h"

#include <fmt/format.h>

#include <string>
#include <utility>

namespace varelix::notella {

// `detail` is used by NotFound and ColorHexMalformed; the other kinds ignore it.
CommandError notella_error(NotellaError error, std::string_view detail) {
    std::string const d(detail);
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // one added without a text.
    switch (error) {
    case NotellaError::EmptyId: return CommandError::invalid_input("empty id");
    case NotellaError::EmptyNoteId: return CommandError::invalid_input("empty note_id");
    // The text is the bare id, with no words around it.
    case NotellaError::NotFound: return CommandError::not_found(d);
    case NotellaError::EmptyTitle: return CommandError::invalid_input("title must not be empty");
    case NotellaError::TitleTooLong:
        // The number comes from the constant that checked_title enforces, so changing the limit
        // changes the message too: "title too long (max 500)".
        return CommandError::invalid_input(fmt::format("title too long (max {})", max_title_bytes));
    case NotellaError::ContentMdTooLarge:
        return CommandError::invalid_input(fmt::format("content_md too large (max {} bytes)", max_content_bytes));
    case NotellaError::ContentTextTooLarge:
        return CommandError::invalid_input(fmt::format("content_text too large (max {} bytes)", max_content_bytes));
    case NotellaError::ColorHexMalformed:
        // The doubled braces are how fmt writes literal ones. For "red" the message reads:
        // color_hex must match ^#[0-9a-fA-F]{6}$ (got red).
        return CommandError::invalid_input(fmt::format("color_hex must match ^#[0-9a-fA-F]{{6}}$ (got {})", d));
    case NotellaError::EmptyTag: return CommandError::invalid_input("empty tag");
    case NotellaError::TagTooLong:
        return CommandError::invalid_input(fmt::format("tag too long (max {})", max_tag_bytes));
    case NotellaError::EmptyAlias: return CommandError::invalid_input("empty alias");
    case NotellaError::AliasTooLong:
        return CommandError::invalid_input(fmt::format("alias too long (max {})", max_alias_bytes));
    case NotellaError::UnknownArtefactKind: {
        std::string message = "artefact_kind must be one of [";
        // The separator goes before each item but the first, giving ["scriva_document",
        // "tabrio_spreadsheet", and so on, in array order.
        for (size_t i = 0; i < artefact_kinds.size(); ++i)
            message += fmt::format("{}\"{}\"", i > 0 ? ", " : "", artefact_kinds[i]);
        return CommandError::invalid_input(message + "]");
    }
    case NotellaError::EmptyArtefactRef: return CommandError::invalid_input("empty artefact_ref");
    // This and the five cases below are internal errors, not invalid input: the arguments were
    // accepted and the row was missing afterwards.
    case NotellaError::UpdatedNoteVanished: return CommandError::internal("updated note vanished");
    case NotellaError::RestoredNoteVanished: return CommandError::internal("restored note vanished");
    case NotellaError::PinnedNoteVanished: return CommandError::internal("pinned note vanished");
    case NotellaError::TagInsertVanished: return CommandError::internal("tag insert vanished");
    case NotellaError::AliasInsertVanished: return CommandError::internal("alias insert vanished");
    case NotellaError::BridgeInsertVanished: return CommandError::internal("bridge insert vanished");
    }
    // Each enumerator returns above. A value outside the enum would arrive here, which is
    // undefined behaviour, so a new enumerator needs its case first.
    std::unreachable();
}

} // namespace varelix::notella
