// The flat view: every active file of one disk as one list, narrowed to a category and
// sorted by the user's column, beside the disk's files changed in the last 30 days. Reads
// only the index; what the index holds is what the view shows.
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

enum class FlatViewSortBy { Name, Path, Modified, Size, Type };
enum class FlatViewSortDir { Asc, Desc };

struct FlatViewFile {
    std::string id;
    std::string name;
    std::string canonical_path;
    std::string parent_path;
    int64_t size = 0;
    std::optional<std::string> ext;
    int64_t mtime = 0;
    FileCategory category = FileCategory::Others;
    std::string state;
};

struct FlatViewResult {
    std::vector<FlatViewFile> recently_modified;
    std::vector<FlatViewFile> filtered_files;
};

inline constexpr int64_t RECENT_WINDOW_MS = 2'592'000'000; // 30 days
inline constexpr int64_t RECENT_LIMIT = 20;

// Stable: rows with equal keys keep their read order in both directions ("desc" negates the
// comparison rather than reversing the list). Names and paths compare by their full Unicode
// lower case, code point by code point; "type" by category name, then lower-cased name.
void sort_flat_view(std::vector<FlatViewFile>& files, FlatViewSortBy sort_by, FlatViewSortDir sort_dir);

// `root_path` must equal a disk row's root exactly, else PathNotAllowed "disk not indexed:
// {root_path}". The recent list is newest first, at most 20, unfiltered. Any failure while
// reading either list fails the whole call with DatabaseError (never a partial list).
[[nodiscard]] std::expected<FlatViewResult, FoldaneError> flat_view(db::TenantScopedConn& conn,
                                                                    std::string_view root_path,
                                                                    FileCategory category, FlatViewSortBy sort_by,
                                                                    FlatViewSortDir sort_dir);

} // namespace varelix::foldane
