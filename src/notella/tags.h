// Free-text tags on notes. A removed tag stays as a tombstone, and adding the same text
// (ASCII case folded) to the same note again revives that row with its first spelling.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::notella {

struct NoteTag {
    std::string id;
    std::string note_id;
    std::string tag;
    int64_t created_at = 0;
};

// The distinct live tag texts of the tenant, in byte order.
[[nodiscard]] std::expected<std::vector<std::string>, CommandError> list_all_tags(db::TenantScopedConn& conn);
// The live tags of one note in byte order; the note itself is not looked up.
[[nodiscard]] std::expected<std::vector<NoteTag>, CommandError> list_tags_for_note(db::TenantScopedConn& conn,
                                                                                   std::string_view note_id);
// The live row that now carries the tag: new, revived, or the one already there.
[[nodiscard]] std::expected<NoteTag, CommandError> add_tag(db::TenantScopedConn& conn, std::string_view note_id,
                                                           std::string_view tag);
// Tombstones the live tag written `tag` (as received, ASCII case folded); nothing to remove
// is not an error.
[[nodiscard]] std::expected<void, CommandError> remove_tag(db::TenantScopedConn& conn, std::string_view note_id,
                                                           std::string_view tag);

} // namespace varelix::notella
