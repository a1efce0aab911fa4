// Full-text search over the live notes' titles and plain texts (the FTS5 index the triggers
// keep in step). The user's words are always searched as words: nothing they type becomes
// query syntax.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "notella/note.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::notella {

inline constexpr int64_t default_search_limit = 20;
inline constexpr int64_t max_search_limit = 100;

struct NoteSearchHit {
    Note note;
    std::string snippet; // matched words between U+E000 and U+E001
    double rank = 0;     // bm25: smaller is better
};

// The FTS5 expression for `query`: its words (runs of letters and digits, after NFC
// composition) each quoted, the last one as a prefix; nothing when it has no word.
[[nodiscard]] std::optional<std::string> build_match_query(std::string_view query);

// Best first, at most `limit` hits (clamped to 1..100).
[[nodiscard]] std::expected<std::vector<NoteSearchHit>, CommandError> search_notes(db::TenantScopedConn& conn,
                                                                                   std::string_view query,
                                                                                   int64_t limit);

} // namespace varelix::notella
