// The calling convention of a module command, written once: the session's tenant context
// is taken before any work leaves the command's task (no session: SessionRequired), and the
// blocking job takes one tenant-scoped connection before anything else (an exhausted pool:
// DatabaseError, even for an argument the operation would refuse).
#pragma once

#include "core/app_error.h"
#include "db/tenant_context_holder.h"
#include "ipc/command.h"

#include <expected>
#include <utility>

namespace varelix::scriva {

// The current tenant context, or the reply that ends the call: the shell's text when the
// holder is not managed, the module error otherwise.
[[nodiscard]] inline std::expected<TenantContext, Reply> command_tenant_context(CommandContext& ctx) {
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return std::unexpected(error_reply(holder.error()));
    auto context = (*holder)->tenant_context_current();
    if (!context)
        return std::unexpected(error_reply(to_command_error(context.error())));
    return std::move(*context);
}

// The blocking job of a module command: `work(TenantScopedConn&)` answers the Reply.
template <typename Work>
[[nodiscard]] Reply on_tenant_conn(TenantContext context, Work work) {
    return blocking_job([context = std::move(context), work = std::move(work)]() mutable -> Reply {
        auto conn = db::tenant_scoped_conn(context);
        if (!conn)
            return error_reply(to_command_error(conn.error()));
        return work(*conn);
    });
}

} // namespace varelix::scriva
