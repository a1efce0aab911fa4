// Every refusal and failure of the presentation commands that has a text of its own. They
// all travel as CommandError (kind and text); this table is the one place they are spelled.
#pragma once

#include "core/app_error.h"

#include <string_view>

namespace varelix::deckaro {

enum class DeckaroError {
    EmptyId,              // a deck or version id argument is empty
    EmptyName,            // a deck name blank after trimming
    NameTooLong,          // a deck name over 200 characters
    DeckTooLarge,         // {size in MiB, rounded up}
    DeckNotJson,          // {the JSON reader's description}
    EmptyPatch,           // an update that names nothing to change
    DeckNotFound,         // {deck id}: absent, in the trash or another tenant's
    SnapshotNotFound,     // {version id}
    SnapshotLabelTooLong, // a version label over 200 characters
    DeckUnreadable,       // {the JSON reader's description}: a stored deck that is not JSON
    EmptyDocumentId,      // an overlay command's document id is empty
    DocumentNotFound,     // {document id}: the tenant has no such document
    NegativeSlideIndex,
    OverlayTooLarge,
    OverlayNotJson,
    UnknownMaster,
    UpsertVanished, // the overlay row an upsert wrote cannot be read back for this tenant
};

// The error with its kind and text; `detail` fills the placeholder.
[[nodiscard]] CommandError deckaro_error(DeckaroError error, std::string_view detail = {});

} // namespace varelix::deckaro
