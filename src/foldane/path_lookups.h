// The ids by which other modules anchor actions and notes to indexed items: a canonical
// path in, the row's id (32 lower-case hex digits) out. Pure look-ups: nothing is written
// and the disk is never read.
#pragma once

#include "db/tenant.h"
#include "foldane/foldane_error.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::foldane {

// The folder row whose path equals `path` byte for byte; nothing when none does. An empty
// path is InvalidInput "empty canonical_path".
[[nodiscard]] std::expected<std::optional<std::string>, FoldaneError> resolve_folder_id(db::TenantScopedConn& conn,
                                                                                        std::string_view path);
// The same among active file rows: an orphan has no id.
[[nodiscard]] std::expected<std::optional<std::string>, FoldaneError> resolve_file_id(db::TenantScopedConn& conn,
                                                                                      std::string_view path);

} // namespace varelix::foldane
