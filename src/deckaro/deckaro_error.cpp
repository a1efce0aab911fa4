// Kinds and texts of DeckaroError.
#include "deckaro/deckaro_error.h"

#include "deckaro/deck_rules.h"
#include "deckaro/overlay_rules.h"

#include <fmt/format.h>

#include <string>
#include <utility>

namespace varelix::deckaro {

// Maps each DeckaroError to a command error with its kind and its message. Refused input becomes
// invalid_input, a missing record not_found, and a stored state that should not occur internal.
// The detail is placed in the messages that name an id, a size or a parser's description and is
// ignored by the others; a caller that omits it for one of those gets a message with a gap. Limits
// are formatted from the constants of the rules, so a changed limit also changes its message.
CommandError deckaro_error(DeckaroError error, std::string_view detail) {
    std::string const d(detail);
    switch (error) {
    case DeckaroError::EmptyId: return CommandError::invalid_input("identifiant vide");
    case DeckaroError::EmptyName: return CommandError::invalid_input("le nom de la présentation est vide");
    case DeckaroError::NameTooLong:
        return CommandError::invalid_input(
            fmt::format("nom de la présentation trop long (maximum {} caractères)", max_deck_name_characters));
    case DeckaroError::DeckTooLarge:
        // The detail is the size already rounded up to whole MiB by the size check; the maximum is
        // worked out here, 67,108,864 / 1,048,576 = 64.
        return CommandError::invalid_input(fmt::format(
            "Présentation trop volumineuse ({} Mo, maximum {} Mo) : réduisez la taille ou le nombre des images.", d,
            max_deck_json_bytes / (1024 * 1024)));
    case DeckaroError::DeckNotJson: return CommandError::invalid_input("la définition n'est pas du JSON valide : " + d);
    case DeckaroError::EmptyPatch: return CommandError::invalid_input("aucune modification demandée");
    case DeckaroError::DeckNotFound: return CommandError::not_found("présentation " + d);
    case DeckaroError::SnapshotNotFound: return CommandError::not_found("version " + d);
    case DeckaroError::SnapshotLabelTooLong: return CommandError::invalid_input("nom de version trop long");
    case DeckaroError::DeckUnreadable: return CommandError::internal("présentation illisible : " + d);
    case DeckaroError::EmptyDocumentId: return CommandError::invalid_input("empty document_id");
    case DeckaroError::DocumentNotFound: return CommandError::not_found("document " + d);
    case DeckaroError::NegativeSlideIndex: return CommandError::invalid_input("slide_index must be >= 0");
    case DeckaroError::OverlayTooLarge:
        return CommandError::invalid_input(fmt::format("overlay_json too large (max {} bytes)", max_overlay_json_bytes));
    case DeckaroError::OverlayNotJson: return CommandError::invalid_input("invalid overlay_json");
    case DeckaroError::UnknownMaster: return CommandError::invalid_input("master_id must be one of " + master_id_list());
    case DeckaroError::UpsertVanished: return CommandError::internal("upsert vanished");
    }
    // Reached by no declared enumerator, since each case above returns. A new one needs its own
    // case, because arriving here is undefined behaviour.
    std::unreachable();
}

} // namespace varelix::deckaro
