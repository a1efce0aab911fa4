// The explorer's per-tenant settings: one JSON document per key in foldane_settings. The
// store moves text; each caller parses it into its own type and decides what a missing row
// means.
#pragma once

#include "db/tenant.h"
#include "foldane/foldane_error.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::foldane {

inline constexpr std::string_view EXCLUDED_PATTERNS_KEY = "flat_view_excluded_patterns";
inline constexpr std::string_view FLAT_VIEW_COLUMNS_KEY = "flat_view_columns";
inline constexpr std::string_view FIRST_LAUNCH_COMPLETED_KEY = "first_launch_completed";
inline constexpr std::string_view LRU_AUTO_INDEXING_KEY = "lru_auto_indexing";
inline constexpr std::string_view SAVED_SIGNATURES_KEY = "pdf_saved_signatures";

// The stored text of the session tenant's key; nothing when it has no row (not an error).
[[nodiscard]] std::expected<std::optional<std::string>, FoldaneError> read_foldane_setting(db::TenantScopedConn& conn,
                                                                                           std::string_view key);

// Inserts or replaces the tenant's row with this JSON text and updated_at = now_ms.
[[nodiscard]] std::expected<void, FoldaneError> write_foldane_setting(db::TenantScopedConn& conn, std::string_view key,
                                                                      std::string_view value_json);

} // namespace varelix::foldane
