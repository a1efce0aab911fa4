// The one routine through which a session ends (logout, and any other caller that must
// close the session, such as a data-folder relocation). Whatever fails on the way, the
// account state, the create memos and the tenant holder all end up empty, so no module
// command keeps working once the front end has been told the session is over.
#pragma once

#include "auth/auth_error.h"
#include "auth/auth_state.h"

#include <expected>

namespace varelix {

class TenantContextHolder;

// In order: run the session hooks (SessionHooks::run_logout, failures logged), clear the session,
// forget every remembered creation (the idempotence memo and the account-creation memo),
// empty the tenant holder. Answers the session clear's error (a poisoned lock) after all
// the steps have run.
[[nodiscard]] std::expected<void, AuthError> end_session(AuthState const& state, TenantContextHolder& holder);

} // namespace varelix
