// The session's tenant context (see tenant_context_holder.h).
#include "db/tenant_context_holder.h"


#include <mutex>

namespace varelix {

std::expected<TenantContext, AppError> TenantContextHolder::tenant_context_current() const {
    std::shared_lock lock(m_mutex);
    if (!m_context)
        return std::unexpected(AppError::permission_denied("no active tenant context (login required)"));
    return *m_context;
}

bool TenantContextHolder::tenant_context_is_active() const {
    std::shared_lock lock(m_mutex);
    return m_context.has_value();
}

std::expected<TenantScopedConn, AppError> TenantContextHolder::tenant_conn() const {
    auto context = tenant_context_current(); // copied out: the lock is released before the pool wait
    if (!context)
        return std::unexpected(context.error());
    return db::tenant_scoped_conn(*context);
}

void TenantContextHolder::install(TenantContext context) {
    std::unique_lock lock(m_mutex);
    m_context = std::move(context);
}

void TenantContextHolder::clear() {
    std::optional<TenantContext> old;
    {
        std::unique_lock lock(m_mutex);
        old.swap(m_context);
    }
    // The pool may close here (last handle): outside the lock, so readers never wait on it.
}

} // namespace varelix
