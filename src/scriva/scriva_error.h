// Every refusal and failure of the document commands that has a text of its own. They all
// travel as CommandError (kind and text); this table is the one place they are spelled.
#pragma once

#include "core/app_error.h"

#include <string_view>

namespace varelix::scriva {

enum class ScrivaError {
    EmptyId,                  // an id argument is empty
    EmptyDocumentId,          // a documentId argument is empty
    EmptySnapshotId,          // a snapshotId argument is empty
    NotFound,                 // {id}: the tenant has no such document or version
    NoLiveDocument,           // {document id}: profiles of a missing or trashed document
    UnknownProfile,           // {text}: a stored profile id that is none of the three
    RestoredDocumentVanished, // the row a restore just wrote is gone
    DocumentInTrash,          // restoring a version of a trashed document
    SnapshotLabelTooLong,     // a version label over 200 characters
    EmptyTitle,
    TitleTooLong,
    ContentTooLarge, // {size in MiB, rounded up}
    ContentTextTooLarge,
    ColorIdOutOfRange, // {the colour id}
    ColorHexMalformed, // {the text}
    // The story bible.
    EmptyEntityId,             // an entityId argument is empty
    EntityNameEmpty,
    EntityNameTooLong,
    DescriptionTooLong,
    PropertiesTooLong,
    UnknownEntityType,         // {text}: the list's type filter
    RestoredEntityVanished,
    NewDocumentIdEmpty,        // a narrative time's document_id
    LabelEmpty,
    LabelTooLong,
    NewEntityIdEmpty,          // a fact's entity_id
    AttributeKeyTooLong,
    ValueTextTooLong,
    AttributeKeyRequired,
    MentionPositionsInvalid,
    MentionSnippetTooLong,
    DocumentNotFound,          // {document id}
    ForeignRowUnknown,         // a reference to a row the tenant does not have
};

// The error with its kind and text; `detail` fills the placeholder.
[[nodiscard]] CommandError scriva_error(ScrivaError error, std::string_view detail = {});

} // namespace varelix::scriva
