// Full-text search over the index: files and folders whose name or path holds words that
// begin with what the user typed, best matches first, the matched words highlighted.
// Reads only the index; writes nothing.
#pragma once

#include "db/tenant.h"
#include "foldane/file_category.h"
#include "foldane/foldane_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::foldane {

enum class ScopeKind { AllDisks, Disk, FolderRecursive };

struct SearchScope {
    ScopeKind kind = ScopeKind::AllDisks;
    std::string value; // the disk root or the folder; empty for AllDisks
};

struct SearchHit {
    std::string id;
    std::string item_type; // "file" or "folder"
    std::string name;
    std::string canonical_path;
    std::string parent_path;
    int64_t size = 0;
    std::optional<std::string> ext;
    int64_t mtime = 0;
    std::optional<FileCategory> category; // files only
    std::string state;
    std::string name_highlighted;
    std::optional<double> rank; // none when not finite
};

inline constexpr int64_t DEFAULT_SEARCH_LIMIT = 200;
inline constexpr int64_t MAX_SEARCH_LIMIT = 1000;

// The FTS5 expression of a query: each white-space word reduced to its letters and digits,
// quoted (so AND, OR, NOT and NEAR are words, never operators) and made a prefix; words
// joined by a space (all must match). Empty when no word is left.
[[nodiscard]] std::string fts_match_expression(std::string_view query);
// None, zero or negative: 200; above 1000: 1000.
[[nodiscard]] int64_t effective_search_limit(std::optional<int64_t> limit);

// Active files and folders of the session's tenant within the scope. A query without a word
// runs no SQL. Any database failure is DatabaseError; a partial list is never answered.
// "disk" compares the root exactly; "folder_recursive" keeps what lies strictly below the
// folder, letter case and '%', '_' compared exactly.
[[nodiscard]] std::expected<std::vector<SearchHit>, FoldaneError> search_index(db::TenantScopedConn& conn,
                                                                               std::string_view query,
                                                                               SearchScope const& scope,
                                                                               std::optional<int64_t> limit);

} // namespace varelix::foldane
