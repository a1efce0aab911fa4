// Kinds and texts of ScrivaError.
#include "scriva/scriva_error.h"

#include "scriva/document_rules.h"

#include <fmt/format.h>

#include <string>
#include <utility>

namespace varelix::scriva {

CommandError scriva_error(ScrivaError error, std::string_view detail) {
    std::string const d(detail);
    switch (error) {
    case ScrivaError::EmptyId: return CommandError::invalid_input("empty id");
    case ScrivaError::EmptyDocumentId: return CommandError::invalid_input("empty document_id");
    case ScrivaError::EmptySnapshotId: return CommandError::invalid_input("empty snapshot_id");
    case ScrivaError::NotFound: return CommandError::not_found(d);
    case ScrivaError::NoLiveDocument: return CommandError::not_found("scriva_document " + d + " inexistant ou suppr.");
    case ScrivaError::UnknownProfile: return CommandError::invalid_input("profil SCRIVA inconnu : " + d);
    case ScrivaError::RestoredDocumentVanished: return CommandError::internal("restored doc vanished");
    case ScrivaError::DocumentInTrash:
        return CommandError::invalid_input(
            "document dans la corbeille : restaurez-le avant de restaurer une de ses versions");
    case ScrivaError::EmptyTitle: return CommandError::invalid_input("title must not be empty");
    case ScrivaError::TitleTooLong:
        return CommandError::invalid_input(fmt::format("title too long (max {})", max_title_bytes));
    case ScrivaError::ContentTooLarge:
        return CommandError::invalid_input(
            fmt::format("Document trop volumineux ({} Mo, maximum {} Mo) : réduisez la taille ou le nombre des images.",
                        d, max_content_json_bytes / (1024 * 1024)));
    case ScrivaError::ContentTextTooLarge:
        return CommandError::invalid_input(
            fmt::format("content_text too large (max {} bytes)", max_content_text_bytes));
    case ScrivaError::ColorIdOutOfRange:
        return CommandError::invalid_input(fmt::format("color_id must be in 1..=8 (got {})", d));
    case ScrivaError::ColorHexMalformed:
        return CommandError::invalid_input(fmt::format("color_hex must match ^#[0-9a-fA-F]{{6}}$ (got {})", d));
    }
    std::unreachable();
}

} // namespace varelix::scriva
