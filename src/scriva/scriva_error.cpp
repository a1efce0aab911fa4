// Kinds and texts of ScrivaError.
#include "scriva/scriva_error.h"

#include "scriva/bible/limits.h"
#include "scriva/document_rules.h"

#include <fmt/format.h>

#include <string>
#include <utility>

namespace varelix::scriva {

// Callers pass the variable part as detail; it is ignored by the cases whose text has no place for
// it. Left out where a case does use it, the text simply has a gap.
CommandError scriva_error(ScrivaError error, std::string_view detail) {
    // An owned string, because the + joins below do not accept a string_view.
    std::string const d(detail);
    switch (error) {
    case ScrivaError::EmptyId: return CommandError::invalid_input("empty id");
    case ScrivaError::EmptyDocumentId: return CommandError::invalid_input("empty document_id");
    case ScrivaError::EmptySnapshotId: return CommandError::invalid_input("empty snapshot_id");
    // The text is the bare id with no words around it: "abc" gives "abc", where NoLiveDocument
    // gives "scriva_document abc inexistant ou suppr.".
    case ScrivaError::NotFound: return CommandError::not_found(d);
    case ScrivaError::NoLiveDocument: return CommandError::not_found("scriva_document " + d + " inexistant ou suppr.");
    case ScrivaError::UnknownProfile: return CommandError::invalid_input("profil SCRIVA inconnu : " + d);
    // Internal rather than not_found: the restore had already changed the row, so the id the
    // caller sent was a good one.
    case ScrivaError::RestoredDocumentVanished: return CommandError::internal("restored doc vanished");
    case ScrivaError::DocumentInTrash:
        // Invalid input rather than not_found, since the document exists and the caller can act on
        // the advice in the text.
        return CommandError::invalid_input(
            "document dans la corbeille : restaurez-le avant de restaurer une de ses versions");
    case ScrivaError::SnapshotLabelTooLong: return CommandError::invalid_input("snapshot label too long");
    case ScrivaError::EmptyTitle: return CommandError::invalid_input("title must not be empty");
    case ScrivaError::TitleTooLong:
        // The limit is printed from its constant, so the message follows when the limit changes.
        return CommandError::invalid_input(fmt::format("title too long (max {})", max_title_bytes));
    case ScrivaError::ContentTooLarge:
        // The caller supplies the size already in MiB and rounded up; the limit is divided down
        // from bytes. At a limit of 64 MiB, 67108864 / 1048576 prints 64, and content one byte
        // larger arrives as 65, so the two numbers never read as equal.
        return CommandError::invalid_input(
            fmt::format("Document trop volumineux ({} Mo, maximum {} Mo) : réduisez la taille ou le nombre des images.",
                        d, max_content_json_bytes / (1024 * 1024)));
    case ScrivaError::ContentTextTooLarge:
        return CommandError::invalid_input(
            fmt::format("content_text too large (max {} bytes)", max_content_text_bytes));
    case ScrivaError::ColorIdOutOfRange:
        // The range is written into the text, both ends included, so it has to be edited by hand
        // if the accepted ids change. A colour id of 9 reads "color_id must be in 1..=8 (got 9)".
        return CommandError::invalid_input(fmt::format("color_id must be in 1..=8 (got {})", d));
    case ScrivaError::ColorHexMalformed:
        // The doubled braces are how fmt prints a literal brace, so the message shows {6}. Single
        // ones would be taken as a reference to argument number 6.
        return CommandError::invalid_input(fmt::format("color_hex must match ^#[0-9a-fA-F]{{6}}$ (got {})", d));
    case ScrivaError::EmptyEntityId: return CommandError::invalid_input("empty entity_id");
    case ScrivaError::EntityNameEmpty: return CommandError::invalid_input("name must not be empty");
    case ScrivaError::EntityNameTooLong:
        // The bible messages take their limits from bible_limits in the same way, so no number is
        // repeated here.
        return CommandError::invalid_input(fmt::format("name too long (max {})", bible_limits::name_bytes));
    case ScrivaError::DescriptionTooLong:
        return CommandError::invalid_input(fmt::format("description too long (max {})", bible_limits::description_bytes));
    case ScrivaError::PropertiesTooLong:
        return CommandError::invalid_input(
            fmt::format("properties_json too long (max {})", bible_limits::properties_bytes));
    // The quotes keep an empty or blank type visible in the message.
    case ScrivaError::UnknownEntityType: return CommandError::invalid_input(fmt::format("unknown type '{}'", d));
    case ScrivaError::RestoredEntityVanished: return CommandError::internal("restored entity vanished");
    // Worded differently from EmptyDocumentId, which says "empty document_id". The two stay
    // separate cases because merging them would change what a caller reads; NewEntityIdEmpty and
    // EmptyEntityId differ likewise.
    case ScrivaError::NewDocumentIdEmpty: return CommandError::invalid_input("document_id must not be empty");
    case ScrivaError::LabelEmpty: return CommandError::invalid_input("label must not be empty");
    case ScrivaError::LabelTooLong:
        return CommandError::invalid_input(fmt::format("label too long (max {})", bible_limits::label_bytes));
    case ScrivaError::NewEntityIdEmpty: return CommandError::invalid_input("entity_id must not be empty");
    case ScrivaError::AttributeKeyTooLong:
        return CommandError::invalid_input(
            fmt::format("attribute_key too long (max {})", bible_limits::attribute_key_bytes));
    case ScrivaError::ValueTextTooLong:
        return CommandError::invalid_input(fmt::format("value_text too long (max {})", bible_limits::value_text_bytes));
    case ScrivaError::AttributeKeyRequired:
        return CommandError::invalid_input("fact_kind=attribute requires non-empty attribute_key");
    case ScrivaError::MentionPositionsInvalid: return CommandError::invalid_input("position_from/to invalid");
    case ScrivaError::MentionSnippetTooLong:
        return CommandError::invalid_input(fmt::format("snippet too long (max {})", bible_limits::snippet_bytes));
    // Unlike NotFound, this puts a word before the id: "document abc".
    case ScrivaError::DocumentNotFound: return CommandError::not_found("document " + d);
    // Worded as the database words a dangling reference, so a row of another tenant reads
    // exactly like one that does not exist.
    case ScrivaError::ForeignRowUnknown: return CommandError::database("FOREIGN KEY constraint failed");
    }
    // The switch returns for each enumerator. A new one without a case would arrive here, which is
    // undefined behaviour and not an error reply.
    std::unreachable();
}

} // namespace varelix::scriva
