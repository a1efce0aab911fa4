// A folder's colour handed down to every indexed folder below it in one step. Works on the
// index alone: a sub-folder never indexed is neither counted nor coloured; the folder
// itself and files are never touched.
#pragma once

#include "db/tenant.h"
#include "foldane/foldane_error.h"

#include <cstdint>
#include <expected>
#include <string_view>

namespace varelix::foldane {

inline constexpr int64_t MAX_COLORED_DESCENDANTS = 1000;

struct DescendantCounts {
    int64_t total = 0;
    int64_t with_color = 0;
    int64_t without_color = 0;
};

struct ColorApplyResult {
    int64_t applied = 0;
    int64_t skipped = 0;
};

// Folder rows of the tenant strictly below the folder (given with or without a trailing
// separator), on any disk, compared byte for byte. An empty path: InvalidInput "empty
// folder_path".
[[nodiscard]] std::expected<DescendantCounts, FoldaneError> count_descendants(db::TenantScopedConn& conn,
                                                                              std::string_view folder);

// Colours every descendant (or, without override, the uncoloured ones). Count, limit check
// and update share one transaction, so `skipped` is exact and never negative. More than
// 1000 descendants: DescendantsLimitExceeded with the count, nothing written. No
// descendant: 0 and 0, the colour name unchecked. An unknown name: InvalidInput.
[[nodiscard]] std::expected<ColorApplyResult, FoldaneError> apply_color_to_descendants(db::TenantScopedConn& conn,
                                                                                       std::string_view folder,
                                                                                       std::string_view color_name,
                                                                                       bool override_existing);

} // namespace varelix::foldane
