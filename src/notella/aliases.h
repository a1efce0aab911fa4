// Aliases: other names of a note that wikilinks resolve to when no live note has the title.
// Within a tenant a name (ASCII case folded) belongs to one note at a time; a removed alias
// stays as a tombstone and is revived, possibly for another note, when the name comes back.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::notella {

struct NoteAlias {
    std::string id;
    std::string note_id;
    std::string alias;
    int64_t created_at = 0;
};

// The live aliases of one note in byte order; the note itself is not looked up.
[[nodiscard]] std::expected<std::vector<NoteAlias>, CommandError> list_aliases_for_note(db::TenantScopedConn& conn,
                                                                                        std::string_view note_id);
// The live row that now names the note: new, revived, or already this note's. A name live
// on another note is refused with InvalidInput and nothing is written.
[[nodiscard]] std::expected<NoteAlias, CommandError> add_alias(db::TenantScopedConn& conn, std::string_view note_id,
                                                               std::string_view alias);
// Tombstones the note's live alias written `alias` (as received, ASCII case folded);
// nothing to remove is not an error.
[[nodiscard]] std::expected<void, CommandError> remove_alias(db::TenantScopedConn& conn, std::string_view note_id,
                                                             std::string_view alias);

} // namespace varelix::notella
