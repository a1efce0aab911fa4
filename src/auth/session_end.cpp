// end_session: logout's fixed order, with nothing skipped on a failure.
#include "auth/session_end.h"

#include "auth/create_user_memo.h"
#include "db/tenant_context_holder.h"
#include "idempotence/memo.h"

namespace varelix {

std::expected<void, AuthError> end_session(AuthState const& state, TenantContextHolder& holder) {
    // Session work stops before the session is cleared (no outside client reaches a
    // document after logout); a failure never stops the logout.
    state.session_hooks().run_logout();

    auto cleared = auth_state_clear_session(state);
    idempotence::idempotence_forget_all();
    create_user_memo().forget_all();
    holder.clear();
    return cleared;
}

} // namespace varelix
