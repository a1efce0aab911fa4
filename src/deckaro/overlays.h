// The drawings laid over the slides cut from a SCRIVA document, one overlay per slide
// position (the customised master at MASTER_SLIDE_INDEX), and the master chosen per
// document. Both belong to the document: only its owner reads or writes them, and they go
// with the document row.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::deckaro {

// The slot of the document's customised master decorations.
inline constexpr int64_t master_slide_index = 1'000'000;

struct SlideOverlayInput {
    std::string document_id;
    int64_t slide_index = 0;
    std::string overlay_json;
};

struct SlideOverlayRecord {
    std::string id;
    std::string document_id;
    int64_t slide_index = 0;
    std::string overlay_json;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    bool operator==(SlideOverlayRecord const&) const = default;
};

struct OverlaySettingsInput {
    std::string document_id;
    std::optional<std::string> master_id;
};

struct OverlaySettings {
    std::string document_id;
    std::optional<std::string> master_id;
    int64_t updated_at = 0;
    bool operator==(OverlaySettings const&) const = default;
};

// Checks the input, then that the document is the tenant's (NotFound "document <id>"
// otherwise, absent or another tenant's alike), then inserts the slide's overlay or replaces
// its text (the row keeps its id and created_at) and answers the row as read back. Internal
// "upsert vanished" when the slot is held by a row of another tenant, which is left as it is.
[[nodiscard]] std::expected<SlideOverlayRecord, CommandError> upsert_slide_overlay(db::TenantScopedConn& conn,
                                                                                   SlideOverlayInput const& input);

// The tenant's overlays of the document by slide index; [] for an unknown document.
[[nodiscard]] std::expected<std::vector<SlideOverlayRecord>, CommandError>
list_slide_overlays(db::TenantScopedConn& conn, std::string_view document_id);

// Removes the tenant's overlay of that slot, if any; any index is accepted.
[[nodiscard]] std::expected<void, CommandError> delete_slide_overlay(db::TenantScopedConn& conn,
                                                                     std::string_view document_id, int64_t slide_index);

// Checks the document id and the master, then that the document is the tenant's, then
// stores the master (null clears it) and answers what was written.
[[nodiscard]] std::expected<OverlaySettings, CommandError> save_overlay_settings(db::TenantScopedConn& conn,
                                                                                 OverlaySettingsInput const& input);

// The tenant's settings of the document; nothing when none were saved.
[[nodiscard]] std::expected<std::optional<OverlaySettings>, CommandError>
load_overlay_settings(db::TenantScopedConn& conn, std::string_view document_id);

} // namespace varelix::deckaro
