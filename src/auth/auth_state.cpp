// The session cell: install, clear, copy-out readers, and the hand-over to the tenant holder.
#include "auth/auth_state.h"

#include "auth/log_targets.h"
#include "db/tenant_context_holder.h"
#include "logfile/log.h"

#include <exception>
#include <mutex>

namespace varelix {

namespace {

// Guards the single session cell that copies of AuthState share. Installing and clearing swap the
// session under the write lock and let the old one die after unlocking, while readers copy what
// they need under a shared lock. An exception that leaves a write section poisons the cell:
// installs and reads then fail, but clearing still removes the session.
AuthError poisoned_error() { return AuthError::internal("AuthState lock poisoned"); }

// Write lock whose abnormal exit (an exception in flight that started under it) poisons
// the cell.
class WriteGuard {
public:
    // The count is taken on entry so that a guard created while another exception is already
    // unwinding does not mistake that one for its own.
    explicit WriteGuard(AuthSessionCell& cell) : m_cell(cell), m_lock(cell.mutex), m_exceptions(std::uncaught_exceptions()) {}
    ~WriteGuard() {
        // Entry 0 and exit 1 poison the cell; entry 1 and exit 1 are a normal end. This body runs
        // before the members are destroyed, so the flag is set with the lock still held.
        if (std::uncaught_exceptions() > m_exceptions)
            m_cell.poisoned = true;
    }
    WriteGuard(WriteGuard const&) = delete;
    WriteGuard& operator=(WriteGuard const&) = delete;

private:
    AuthSessionCell& m_cell;
    std::unique_lock<std::shared_mutex> m_lock;
    int m_exceptions;
};

// The result is built while the shared lock is held. `copy` must therefore return a value: a
// reference into the session could dangle once the lock is released.
template <typename Copy>
auto read_session(AuthState const& state, Copy&& copy) -> std::expected<decltype(copy(std::declval<AuthSession const&>())), AuthError> {
    auto& cell = state.cell();
    std::shared_lock lock(cell.mutex);
    // Tested before the session, so a poisoned cell does not pass for a mere absence of login.
    if (cell.poisoned)
        return std::unexpected(poisoned_error());
    if (!cell.session)
        return std::unexpected(AuthError::session_required());
    return copy(*cell.session);
}

} // namespace

AuthState::AuthState(std::filesystem::path auth_dir, std::filesystem::path db_path)
    : m_session(std::make_shared<AuthSessionCell>()),
      m_auth_dir(std::make_shared<std::filesystem::path const>(std::move(auth_dir))),
      m_db_path(std::make_shared<std::filesystem::path const>(std::move(db_path))) {}

std::expected<void, AuthError> auth_state_install_session(AuthState const& state, Uuid const& user_id,
                                                          SecretBytes dek, db::PoolHandle pool, Uuid const& tenant_id) {
    auto& cell = state.cell();
    // Declared outside the locked block, so the old key and pool are released after the lock.
    std::optional<AuthSession> previous;
    {
        WriteGuard guard(cell);
        if (cell.poisoned) {
            dek.wipe();
            pool.reset();
            return std::unexpected(poisoned_error());
        }
        // The initialisers follow AuthSession's member order. Both ids are Uuid, so swapping them
        // would still compile.
        previous = std::exchange(cell.session, AuthSession{std::move(pool), user_id, tenant_id, std::move(dek)});
    }
    return {}; // `previous` ends here: its key wiped, then its pool released
}

std::expected<void, AuthError> auth_state_clear_session(AuthState const& state) {
    auto& cell = state.cell();
    std::optional<AuthSession> ended;
    bool poisoned = false;
    {
        WriteGuard guard(cell);
        // Copied under the lock and acted on only after the session has been removed.
        poisoned = cell.poisoned;
        ended = std::exchange(cell.session, std::nullopt);
    }
    // Ends the session before either answer is returned, outside the lock.
    ended.reset();
    if (poisoned)
        return std::unexpected(poisoned_error());
    return {};
}

std::expected<db::PoolHandle, AuthError> auth_state_session_pool(AuthState const& state) {
    return read_session(state, [](AuthSession const& s) { return s.pool; });
}

std::expected<db::LiveDatabase, AuthError> auth_state_session_database(AuthState const& state) {
    // The clone has its own bytes, so it remains usable after the session's key is wiped.
    return read_session(state, [](AuthSession const& s) { return db::LiveDatabase{s.pool, s.dek.clone()}; });
}

std::expected<db::LiveDatabase, AuthError> take_live_database(AuthState const& state) {
    auto session = auth_state_session_database(state);
    if (session)
        return std::move(*session);
    // Only the absence of a session becomes an empty success; a poisoned lock stays an error, so
    // callers cannot take it for being logged out.
    if (session.error().kind == AuthError::Kind::SessionRequired)
        return db::LiveDatabase{};
    return std::unexpected(session.error());
}

std::expected<Uuid, AuthError> auth_state_session_user_id(AuthState const& state) {
    return read_session(state, [](AuthSession const& s) { return s.user_id; });
}

std::expected<db::TenantContext, AuthError> tenant_context(AuthState const& state) {
    return read_session(state, [](AuthSession const& s) { return db::TenantContext{s.pool, s.tenant_id}; });
}

bool auth_state_has_session(AuthState const& state) {
    auto& cell = state.cell();
    std::shared_lock lock(cell.mutex);
    return !cell.poisoned && cell.session.has_value();
}

void install_tenant_context(AuthState const& state, TenantContextHolder& holder) {
    auto context = tenant_context(state); // the AuthState lock is released before the holder's is taken
    if (!context) {
        log::warn(auth_commands_target, "AuthState.tenant_context() échec post-session : {}",
                  auth_error_display(context.error()));
        // The holder is left untouched, so a context it already has stays in place.
        return;
    }
    holder.install(std::move(*context));
}

} // namespace varelix
