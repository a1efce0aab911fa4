// What the stored links show around one note: its backlinks (every occurrence that leads to
// it, with its context) and its neighbourhood (the notes within one or two link steps, in
// both directions). Read-only.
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

struct Backlink {
    std::string link_id;
    std::string source_note_id;
    std::string source_title;
    std::string target_title;
    std::optional<std::string> context;
    int64_t created_at = 0;
};

enum class LinkDirection { Outgoing, Incoming };

struct NoteNeighbor {
    std::string note_id;
    std::string title;
    int64_t depth = 0;
    LinkDirection direction = LinkDirection::Outgoing;
};

// Links from live notes resolved to the note, and dangling ones written with its title
// (ASCII case folded), newest rebuild first. "empty note_id"; NotFound (the id) when the
// tenant has no such note, live or in the trash.
[[nodiscard]] std::expected<std::vector<Backlink>, CommandError> list_backlinks(db::TenantScopedConn& conn,
                                                                                std::string_view note_id);

// Breadth-first over resolved links between live notes, outgoing before incoming, each note
// once at its smallest depth; the start note is never listed. `max_depth` absent is 2, and
// is clamped to 1 or 2. An unknown note has no neighbours.
[[nodiscard]] std::expected<std::vector<NoteNeighbor>, CommandError> list_neighbors(db::TenantScopedConn& conn,
                                                                                    std::string_view note_id,
                                                                                    std::optional<int64_t> max_depth);

} // namespace varelix::notella
