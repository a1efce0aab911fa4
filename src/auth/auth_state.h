// Managed state of the account layer: where the key files and the database live, and the
// open session (the unlocked pool, the user, the data key, the tenant). Copies share the
// same session; the lock is held only to store, remove or copy it, never for database,
// file or key-derivation work. The AuthState lock is never held together with the
// TenantContextHolder lock.
#pragma once

#include "app/session_hooks.h"
#include "auth/auth_error.h"
#include "core/ids.h"
#include "core/secret.h"
#include "db/live_database.h"
#include "db/pool.h"
#include "db/tenant.h"

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>

namespace varelix {

class TenantContextHolder;

// An open session. Members are destroyed in reverse order: the data key is wiped before
// the pool handle goes, whichever way the session ends.
struct AuthSession {
    db::PoolHandle pool;
    Uuid user_id{};
    Uuid tenant_id{};
    SecretBytes dek;
};

// The reader-writer lock over the optional session, with its poisoned flag: set when the
// holder of the write lock leaves by an exception, and never cleared.
struct AuthSessionCell {
    std::shared_mutex mutex;
    std::optional<AuthSession> session;
    std::atomic<bool> poisoned{false};
};

class AuthState {
public:
    AuthState(std::filesystem::path auth_dir, std::filesystem::path db_path);

    [[nodiscard]] std::filesystem::path const& auth_dir() const { return *m_auth_dir; }
    [[nodiscard]] std::filesystem::path const& db_path() const { return *m_db_path; }
    [[nodiscard]] AuthSessionCell& cell() const { return *m_session; }
    // What the modules registered at setup to run when the session ends.
    [[nodiscard]] SessionHooks& session_hooks() const { return *m_hooks; }

    // Test hook: behave as after an abnormal end under the write lock.
    void poison_for_tests() const { m_session->poisoned = true; }

private:
    std::shared_ptr<AuthSessionCell> m_session;
    std::shared_ptr<std::filesystem::path const> m_auth_dir;
    std::shared_ptr<std::filesystem::path const> m_db_path;
    std::shared_ptr<SessionHooks> m_hooks = std::make_shared<SessionHooks>();
};

// Replaces (and wipes) any open session. Poisoned: the given key is wiped, the pool
// released, and `Internal` "AuthState lock poisoned" answered.
[[nodiscard]] std::expected<void, AuthError> auth_state_install_session(AuthState const& state, Uuid const& user_id,
                                                                        SecretBytes dek, db::PoolHandle pool,
                                                                        Uuid const& tenant_id);
// Ends the open session if any (key wiped, pool released). Clearing an empty state
// succeeds. On a poisoned lock the session is still ended, so that no key outlives a
// logout, and the poisoned error is answered.
[[nodiscard]] std::expected<void, AuthError> auth_state_clear_session(AuthState const& state);

// Readers: `SessionRequired` with no session, `Internal` on a poisoned lock.
[[nodiscard]] std::expected<db::PoolHandle, AuthError> auth_state_session_pool(AuthState const& state);
[[nodiscard]] std::expected<Uuid, AuthError> auth_state_session_user_id(AuthState const& state);
[[nodiscard]] std::expected<db::TenantContext, AuthError> tenant_context(AuthState const& state);
// The session's pool and a copy of its data key.
[[nodiscard]] std::expected<db::LiveDatabase, AuthError> auth_state_session_database(AuthState const& state);
// The same taken under the account state's read lock, where no session answers an empty
// LiveDatabase. Poisoned lock: Internal "AuthState lock poisoned".
[[nodiscard]] std::expected<db::LiveDatabase, AuthError> take_live_database(AuthState const& state);
// False on a poisoned lock.
[[nodiscard]] bool auth_state_has_session(AuthState const& state);

// Copies the session's tenant context into the holder; failures are only logged.
void install_tenant_context(AuthState const& state, TenantContextHolder& holder);

} // namespace varelix
