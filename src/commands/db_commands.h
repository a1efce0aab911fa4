// The two database commands of the shell: one user row of the current tenant, and the
// schema version of the open database against the one this program knows. Both only read.
// The dispatcher runs each as one job on the blocking pool and sends the reply or the
// AppError in its wire form.
#pragma once

#include "core/app_error.h"
#include "core/ids.h"
#include "db/pool.h"
#include "db/tenant_context_holder.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string_view>

namespace varelix {

class Args;
class CommandContext;
class Reply;

// {"id", "display_name", "email"} of the row of the context's tenant, or null when no row
// matches (another tenant's row included). `id` may be 32 hex digits, the hyphenated form,
// that form in braces or after "urn:uuid:"; anything else is InvalidInput "invalid uuid: …".
[[nodiscard]] std::expected<nlohmann::ordered_json, AppError> db_get_user(std::string_view id,
                                                                          db::TenantContext const& context);
// Same, with the session's context: PermissionDenied "no active tenant context (login
// required)" without one.
[[nodiscard]] std::expected<nlohmann::ordered_json, AppError> db_get_user(std::string_view id,
                                                                          TenantContextHolder const& tenant_holder);

// {"schema_version", "latest_schema_version", "ok"} for the session's pool. The account
// layer supplies the pool (auth_state_session_pool), answering its own error without a
// session.
[[nodiscard]] std::expected<nlohmann::ordered_json, AppError> db_health_check(db::PoolHandle const& session_pool);

// The commands: arguments and states read in the command task, the database work handed
// to the blocking pool as one job.
Reply cmd_db_get_user(CommandContext& ctx, Args const& args);
Reply cmd_db_health_check(CommandContext& ctx, Args const& args);

// The UUID forms accepted from callers, or the description of the first problem found.
[[nodiscard]] std::expected<Uuid, std::string> parse_uuid_text(std::string_view text);

} // namespace varelix
