// The tenant calling convention (ipc/tenant_command.h) as the module commands answer it:
// no session is SessionRequired and an exhausted pool DatabaseError, both CommandError, and
// a job that fails to answer is the module's "task join: …".
#pragma once

#include "core/app_error.h"
#include "ipc/tenant_command.h"

#include <expected>
#include <utility>

namespace varelix::scriva {

// The current tenant context, or the reply that ends the call: the shell's text when the
// holder is not managed, the module error otherwise.
[[nodiscard]] inline std::expected<TenantContext, Reply> command_tenant_context(CommandContext& ctx) {
    return tenant_context_or_reply(ctx, to_command_error);
}

// The blocking job of a module command: `work(TenantScopedConn&)` answers the Reply.
template <typename Work>
[[nodiscard]] Reply on_tenant_conn(TenantContext context, Work work) {
    return job_on_tenant_conn(std::move(context), std::move(work), to_command_error, JOIN_FAILURE);
}

} // namespace varelix::scriva
