// A reference a bible row is about to store must name a row of the session's tenant: the
// foreign keys only prove the row exists, in any tenant.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <expected>
#include <optional>
#include <string>

namespace varelix::scriva::bible {

enum class ReferencedTable { Document, Entity, NarrativeTime, Mention };

// Nothing to check for an absent id; a row the tenant lacks answers as a dangling reference.
[[nodiscard]] std::expected<void, CommandError> check_tenant_reference(db::TenantScopedConn& conn,
                                                                       ReferencedTable table,
                                                                       std::optional<std::string> const& id);
// The same count, answered as a yes or no.
[[nodiscard]] std::expected<bool, CommandError> tenant_has_row(db::TenantScopedConn& conn, ReferencedTable table,
                                                               std::string const& id);

} // namespace varelix::scriva::bible
