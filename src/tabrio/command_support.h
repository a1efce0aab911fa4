// The calling convention of the store's commands: the session is checked before any work
// leaves the command's task, the blocking job takes one tenant-scoped connection first
// (an exhausted pool is DatabaseError even for an invalid call), and every failure is a
// CommandError ("task join: …" for a job that ends without an answer).
#pragma once

#include "core/app_error.h"
#include "ipc/tenant_command.h"

#include <expected>
#include <utility>

namespace varelix::tabrio {

// `work(TenantScopedConn&)` answers the Reply on the blocking pool.
template <typename Work>
[[nodiscard]] Reply tenant_job(CommandContext& ctx, Work work) {
    auto tenant = tenant_context_or_reply(ctx, to_command_error);
    if (!tenant)
        return std::move(tenant.error());
    return job_on_tenant_conn(std::move(*tenant), std::move(work), to_command_error, JOIN_FAILURE);
}

// The operation's value through its JSON writer, or its error.
template <typename T, typename Write>
[[nodiscard]] Reply reply_with(std::expected<T, CommandError> const& result, Write write) {
    if (!result)
        return error_reply(result.error());
    return ok_reply(write(*result));
}

// A value that may be absent answers JSON null when it is.
template <typename T, typename Write>
[[nodiscard]] Reply reply_with(std::expected<std::optional<T>, CommandError> const& result, Write write) {
    if (!result)
        return error_reply(result.error());
    return *result ? ok_reply(write(**result)) : ok_reply();
}

} // namespace varelix::tabrio
