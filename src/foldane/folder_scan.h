// What a folder scan writes: the folder and its disk registered, the vanished files of the
// level turned into orphans and the kept files upserted, all in one transaction. Hidden
// files, excluded extensions and excluded directories never reach the index.
#pragma once

#include "db/tenant.h"
#include "foldane/folder_listing.h"
#include "foldane/foldane_error.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::foldane {

struct ExcludedPatterns {
    std::vector<std::string> dir_segments;
    std::vector<std::string> file_extensions;
};

// The setting's text: an object with both arrays (other keys ignored), or an array of the
// two arrays. Anything else: DatabaseError "settings json: {reason}".
[[nodiscard]] std::expected<ExcludedPatterns, FoldaneError> parse_excluded_patterns(std::string_view text);

// True when one '/'- or '\'-separated piece of the path, the last included, equals one of the
// names, both in Unicode lower case.
[[nodiscard]] bool path_has_excluded_segment(std::string_view path, std::vector<std::string> const& names);

// Indexes a listing. A folder inside an excluded directory writes nothing. Files directly in
// the folder that the listing lacks (exact comparison) become orphans; files of sub-folders
// are never touched. An unchanged file row is not rewritten. Any failure rolls everything
// back and is DatabaseError.
[[nodiscard]] std::expected<void, FoldaneError> index_listing(db::TenantScopedConn& conn, ScanResult const& listing);

} // namespace varelix::foldane
