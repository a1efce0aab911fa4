// The explorer's first-launch choice, per tenant: whether it was made, and whether folders
// opened lately are to be indexed automatically (the folder scan reads it).
#pragma once

#include "db/tenant.h"
#include "foldane/foldane_error.h"

#include <expected>

namespace varelix::foldane {

// True while no choice is stored (no row, or a row holding false). A stored text that is
// not a JSON boolean: DatabaseError "settings json: …".
[[nodiscard]] std::expected<bool, FoldaneError> is_first_launch(db::TenantScopedConn& conn);

// Marks the choice made and stores it, both rows in one transaction: either both are
// written or neither is.
[[nodiscard]] std::expected<void, FoldaneError> complete_first_launch(db::TenantScopedConn& conn,
                                                                      bool lru_auto_indexing);

// False only when the user chose not to index opened folders (a stored JSON false); no
// choice yet, or a value that is not a boolean, keeps the default of indexing.
[[nodiscard]] std::expected<bool, FoldaneError> auto_indexing_enabled(db::TenantScopedConn& conn);

} // namespace varelix::foldane
