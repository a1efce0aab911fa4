// Managed state holding the tenant context of the open session (empty until a login). The
// lock is held only to copy the context in or out, never while a command waits for the
// pool or runs SQL; a command that copied the context before a logout finishes on its copy.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <expected>
#include <optional>
#include <shared_mutex>

namespace varelix {

using db::TenantContext;
using db::TenantScopedConn;

class TenantContextHolder {
public:
    // PermissionDenied "no active tenant context (login required)" while no session is open.
    [[nodiscard]] std::expected<TenantContext, AppError> tenant_context_current() const;
    [[nodiscard]] bool tenant_context_is_active() const;
    // The current context, then a connection of its pool bound to its tenant.
    [[nodiscard]] std::expected<TenantScopedConn, AppError> tenant_conn() const;

    void install(TenantContext context);
    void clear();

private:
    mutable std::shared_mutex m_mutex;
    std::optional<TenantContext> m_context;
};

} // namespace varelix
