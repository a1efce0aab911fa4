// Bridges from a note to an artefact of another module (a document, a workbook, a cell, an
// indexed file or folder, an event). References are opaque text: never resolved, never
// checked to exist. A deleted bridge stays as a tombstone that a new bridge of the same
// note and artefact revives.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::notella {

struct NoteBridge {
    std::string id;
    std::string note_id;
    std::string artefact_kind;
    std::string artefact_ref;
    std::optional<std::string> label;
    int64_t created_at = 0;
};

struct BridgeInput {
    std::string note_id;
    std::string artefact_kind;
    std::string artefact_ref;
    std::optional<std::string> label;
};

struct ArtefactNoteLink {
    std::string bridge_id;
    std::string note_id;
    std::string note_title;
    std::optional<std::string> label;
    int64_t created_at = 0;
};

// The live bridge of the input's note and artefact: new, revived with the given label, or
// the one already there, unchanged.
[[nodiscard]] std::expected<NoteBridge, CommandError> create_bridge(db::TenantScopedConn& conn,
                                                                    BridgeInput const& input);
// Live to tombstone; NotFound (the id) unless the tenant has that bridge live.
[[nodiscard]] std::expected<void, CommandError> delete_bridge(db::TenantScopedConn& conn, std::string_view id);
// Newest first; a note in the trash keeps its bridges listed.
[[nodiscard]] std::expected<std::vector<NoteBridge>, CommandError> list_bridges_for_note(db::TenantScopedConn& conn,
                                                                                         std::string_view note_id);
[[nodiscard]] std::expected<std::vector<NoteBridge>, CommandError> list_bridges_for_artefact(db::TenantScopedConn& conn,
                                                                                             std::string_view kind,
                                                                                             std::string_view ref);
// The live notes bridged to the artefact, by title (ASCII case folded), then newest bridge.
[[nodiscard]] std::expected<std::vector<ArtefactNoteLink>, CommandError> list_notes_linking_artefact(
    db::TenantScopedConn& conn, std::string_view kind, std::string_view ref);

} // namespace varelix::notella
