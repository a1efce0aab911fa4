// Wikilinks: a target title between double square brackets in a note's Markdown, with an
// optional label after a vertical bar ([[target|label]]). The stored links of a note are
// derived data: every save of its Markdown throws them away and writes one row per
// occurrence again, each resolved to a live note by title, then by alias, or left dangling.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <string>
#include <string_view>
#include <vector>

namespace varelix::notella {

struct WikilinkOccurrence {
    std::string target;  // trimmed, case and inner line breaks kept
    std::string context; // up to 60 bytes each side of the match, line breaks as spaces
};

// Every non-overlapping match of \[\[([^\[\]]+?)\]\] from left to right, in order; a match
// whose target trims to nothing gives no occurrence. Knows nothing of Markdown structure.
[[nodiscard]] std::vector<WikilinkOccurrence> scan_wikilinks(std::string_view markdown);

// Replaces the stored links of `source_id` by the occurrences of `markdown`, all stamped
// with one time. The caller holds the transaction that makes this all-or-nothing.
[[nodiscard]] std::expected<void, CommandError> sync_wikilinks(db::TenantScopedConn& conn, std::string_view source_id,
                                                               std::string_view markdown);

// Links resolved to `note_id` and written with `title` (ASCII case folded) become dangling;
// aliased links keep their target, and nothing is resolved again.
[[nodiscard]] std::expected<void, CommandError> detach_links(db::TenantScopedConn& conn, std::string_view note_id,
                                                             std::string_view title);
// Every dangling link of the tenant written with `title` (ASCII case folded) now leads to
// `note_id`.
[[nodiscard]] std::expected<void, CommandError> attach_links(db::TenantScopedConn& conn, std::string_view note_id,
                                                             std::string_view title);

} // namespace varelix::notella
