// Moving one bible row to the trash: entities, narrative times and facts are trashed the
// same way, by a statement of their own table.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <expected>
#include <string>
#include <string_view>

namespace varelix::scriva::bible {

// Runs `trash_sql` (binding :id, :now and :dev) for the row `id` of the session's tenant.
// InvalidInput "empty id" for an empty id; NotFound when no live row of the tenant has it.
[[nodiscard]] std::expected<void, CommandError> soft_delete_row(db::TenantScopedConn& conn,
                                                                std::string_view trash_sql, std::string const& id);

} // namespace varelix::scriva::bible
