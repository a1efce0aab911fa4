// The calling convention of a command that works on the session's tenant, written once:
// the tenant context is taken before any work leaves the command's task, and the blocking
// job takes one tenant-scoped connection before anything else (an exhausted pool fails
// even an argument the operation would refuse). `wire` turns the AppError of a closed
// session or a failed connection into the error the module answers with.
#pragma once

#include "core/app_error.h"
#include "db/tenant_context_holder.h"
#include "ipc/command.h"

#include <expected>
#include <utility>

namespace varelix {

// The current tenant context, or the reply that ends the call: the shell's text when the
// holder is not managed, `wire(error)` otherwise.
template <typename Wire>
[[nodiscard]] std::expected<TenantContext, Reply> tenant_context_or_reply(CommandContext& ctx, Wire wire) {
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return std::unexpected(error_reply(holder.error()));
    auto context = (*holder)->tenant_context_current();
    if (!context)
        return std::unexpected(error_reply(wire(context.error())));
    return std::move(*context);
}

// The blocking job: `work(TenantScopedConn&)` answers the Reply; a connection that cannot
// be had answers `wire(error)`.
template <typename Work, typename Wire>
[[nodiscard]] Reply job_on_tenant_conn(TenantContext context, Work work, Wire wire, JoinFailure failure) {
    return blocking_job(
        [context = std::move(context), work = std::move(work), wire]() mutable -> Reply {
            auto conn = db::tenant_scoped_conn(context);
            if (!conn)
                return error_reply(wire(conn.error()));
            return work(*conn);
        },
        failure);
}

} // namespace varelix
