// The tenant calling convention (ipc/tenant_command.h) as the notes commands answer it: no
// session is SessionRequired and an exhausted pool DatabaseError, both CommandError, and a
// job that fails to answer is "task join: …".
#pragma once

#include "core/app_error.h"
#include "ipc/tenant_command.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <utility>
#include <vector>

namespace varelix::notella {

// Reads the tenant context, then runs `work(TenantScopedConn&)` on the blocking pool; the
// Reply of a closed session or a missing holder ends the call first.
template <typename Work>
[[nodiscard]] Reply on_session(CommandContext& ctx, Work work) {
    auto tenant = tenant_context_or_reply(ctx, to_command_error);
    if (!tenant)
        return std::move(tenant.error());
    return job_on_tenant_conn(std::move(*tenant), std::move(work), to_command_error, JOIN_FAILURE);
}

// A result written with `write`, or its error.
template <typename T, typename Write>
[[nodiscard]] Reply reply_with(std::expected<T, CommandError> const& result, Write write) {
    return result ? ok_reply(write(*result)) : error_reply(result.error());
}

// A list written item by item with `write`, or its error.
template <typename T, typename Write>
[[nodiscard]] Reply list_reply(std::expected<std::vector<T>, CommandError> const& result, Write write) {
    if (!result)
        return error_reply(result.error());
    auto out = nlohmann::ordered_json::array();
    for (auto const& item : *result)
        out.push_back(write(item));
    return ok_reply(std::move(out));
}

} // namespace varelix::notella
