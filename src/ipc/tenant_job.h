// The calling convention of a command that works on the session's tenant, written once:
// the tenant context is taken before any work leaves the command's task, and the blocking
// job takes one tenant-scoped connection before anything else (an exhausted pool fails
// even an argument the operation would refuse).
//
//     return tenant_job(ctx, [id = std::move(*id)](TenantScopedConn& conn) {
//         return reply_of(load_event(conn, id), event_json);
//     });
#pragma once

#include "core/app_error.h"
#include "db/tenant_context_holder.h"
#include "ipc/command.h"
#include "ipc/memoised_reply.h"

#include <optional>
#include <string>
#include <utility>

namespace varelix {

// How a family of commands answers a closed session, a connection that cannot be had and
// a job that fails to answer. Module commands answer CommandError (no session is
// SessionRequired) and "task join: …"; the shell-level commands answer the AppError
// itself (PermissionDenied) and "task join error: …".
template <typename E>
struct TenantWire;
template <>
struct TenantWire<CommandError> {
    static constexpr JoinFailure join_failure = JOIN_FAILURE;
};
template <>
struct TenantWire<AppError> {
    static constexpr JoinFailure join_failure = APP_JOIN_FAILURE;
};

// Runs `work(TenantScopedConn&)`, which answers the Reply, on the blocking pool, once
// `check()`, a check of the arguments that comes after the session and before any work is
// handed over, gives no failure E. Without a managed holder the answer is the shell's
// text; without a session, or without a connection, it is the error E made from the
// AppError.
template <typename E = CommandError, typename Check, typename Work>
[[nodiscard]] Reply checked_tenant_job(CommandContext& ctx, Check check, Work work) {
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    auto context = (*holder)->tenant_context_current();
    if (!context)
        return error_reply(E(context.error()));
    if (std::optional<E> refused = check())
        return error_reply(std::move(*refused));
    return blocking_job(
        [context = std::move(*context), work = std::move(work)]() mutable -> Reply {
            auto conn = db::tenant_scoped_conn(context);
            if (!conn)
                return error_reply(E(conn.error()));
            return work(*conn);
        },
        TenantWire<E>::join_failure);
}

// checked_tenant_job with nothing to check.
template <typename E = CommandError, typename Work>
[[nodiscard]] Reply tenant_job(CommandContext& ctx, Work work) {
    return checked_tenant_job<E>(ctx, [] { return std::optional<E>(); }, std::move(work));
}

// tenant_job for a create command that takes a `requestId`: its successful reply is
// remembered under the command's name and the request id (memoised_reply), so a call sent
// again answers the first object instead of creating a second.
template <typename Work>
[[nodiscard]] Reply memoised_tenant_job(CommandContext& ctx, std::optional<std::string> request_id, Work work) {
    return tenant_job(ctx, [command = std::string(ctx.command()), request_id = std::move(request_id),
                            work = std::move(work)](TenantScopedConn& conn) mutable {
        return memoised_reply(command, request_id, [&] { return work(conn); });
    });
}

} // namespace varelix
