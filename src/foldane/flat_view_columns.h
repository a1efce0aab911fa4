// Which columns the flat view's table shows, and in which order: a per-tenant list of
// column names in the settings store. Only the names are checked here; what each column
// displays is the page's business.
#pragma once

#include "db/tenant.h"
#include "foldane/foldane_error.h"

#include <array>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::foldane {

inline constexpr std::array<std::string_view, 9> KNOWN_FLAT_VIEW_COLUMNS{
    "name", "path", "modified", "size", "type", "created", "last_opened", "extension", "hash_blake3"};
inline constexpr std::array<std::string_view, 5> DEFAULT_FLAT_VIEW_COLUMNS{"name", "path", "modified", "size",
                                                                           "type"};

// InvalidInput, in this order: "columns list cannot be empty"; the first name that is
// unknown ("unknown column: {}") or repeated ("duplicate column: {}"); then "name and path
// are required columns". A refused list leaves the stored one as it was.
[[nodiscard]] std::expected<void, FoldaneError> set_flat_view_columns(db::TenantScopedConn& conn,
                                                                      std::vector<std::string> const& columns);
// The stored list as stored (unchecked), or the default list when the tenant has none
// (nothing written). A stored text that is not an array of strings: "settings json: …".
[[nodiscard]] std::expected<std::vector<std::string>, FoldaneError> get_flat_view_columns(db::TenantScopedConn& conn);

} // namespace varelix::foldane
