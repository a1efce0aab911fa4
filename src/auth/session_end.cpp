// end_session: logout's fixed order, with nothing skipped on a failure.
#include "auth/session_end.h"

#include "auth/create_user_memo.h"
#include "db/tenant_context_holder.h"
#include "idempotence/memo.h"
#include "logfile/log.h"
#include "mcp/mcp_state.h"

namespace varelix {

std::expected<void, AuthError> end_session(AuthState const& state, TenantContextHolder& holder, McpState* mcp) {
    // The assistant's local endpoint stops before the session is cleared, so no outside
    // client can reach a document after logout; a failure never stops the logout.
    if (mcp) {
        auto stopped = stop_mcp_server(*mcp);
        if (!stopped)
            log::warn("varelix_desktop_lib::auth::commands", "arrêt du serveur MCP à la déconnexion : {}",
                      stopped.error().display());
    }

    auto cleared = auth_state_clear_session(state);
    idempotence::idempotence_forget_all();
    create_user_memo().forget_all();
    holder.clear();
    return cleared;
}

} // namespace varelix
