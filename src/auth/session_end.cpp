// end_session: logout's fixed order, with nothing skipped on a failure.
#include "auth/session_end.h"

#include "auth/create_user_memo.h"
#include "db/tenant_context_holder.h"
#include "idempotence/memo.h"
#include "mcp/mcp_state.h"

namespace varelix {

std::expected<void, AuthError> end_session(AuthState const& state, TenantContextHolder& holder, McpState* mcp) {
    // FIXME: the assistant's local MCP endpoint stops here, before the session is cleared,
    // once McpState holds a server: call stop_mcp_server(*mcp) and log a failure at warn
    // (target varelix_desktop_lib::auth::commands) as "arrêt du serveur MCP à la
    // déconnexion : {}" without stopping the logout.
    (void)mcp;

    auto cleared = auth_state_clear_session(state);
    idempotence::idempotence_forget_all();
    create_user_memo().forget_all();
    holder.clear();
    return cleared;
}

} // namespace varelix
