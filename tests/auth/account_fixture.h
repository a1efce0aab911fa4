// An installation for account-command tests: a temporary data folder, an App registering
// the account states as the setup step does, and calls by name through the real
// dispatcher. restart() stands for a new run of the program on the same data folder.
#pragma once

#include "app/app.h"
#include "auth/argon2_params.h"
#include "auth/auth_state.h"
#include "db/tenant_context_holder.h"
#include "ipc/dispatcher.h"
#include "mcp/mcp_state.h"
#include "support/command_caller.h"
#include "support/headless_shell.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

namespace varelix::testing {

// Cheap costs inside the reader's bounds; one test keeps the real defaults.
inline Argon2Params cheap_argon2_params() { return Argon2Params{1, "Argon2id", 19, 8192, 1, 1, 32}; }

class AccountFixture : public CommandCaller {
public:
    explicit AccountFixture(bool real_costs = false) {
        if (!real_costs)
            m_cheap.emplace(cheap_argon2_params());
        restart();
    }

    void restart() {
        m_app = std::make_unique<App>();
        m_shell = std::make_unique<HeadlessShell>(m_dir.path());
        m_app->shell = m_shell.get();
        m_app->states.emplace<AuthState>(AuthState{auth_dir(), db_path()});
        m_app->states.emplace<TenantContextHolder>();
        m_app->states.emplace<McpState>();
    }

    [[nodiscard]] std::filesystem::path data_dir() const { return m_dir.path(); }
    [[nodiscard]] std::filesystem::path auth_dir() const { return m_dir.path() / "auth"; }
    [[nodiscard]] std::filesystem::path db_path() const { return m_dir.path() / "varelix.db"; }
    [[nodiscard]] std::filesystem::path envelopes_path() const { return auth_dir() / "key_envelopes.json"; }
    [[nodiscard]] std::filesystem::path params_path() const { return auth_dir() / "argon2_params.json"; }
    [[nodiscard]] App& app() { return *m_app; }
    [[nodiscard]] AuthState& auth() { return m_app->states.get<AuthState>(); }
    [[nodiscard]] TenantContextHolder& holder() { return m_app->states.get<TenantContextHolder>(); }

    nlohmann::ordered_json create(std::string email = "alice@example.com", std::string name = "Alice",
                                  std::string password = "pw") {
        return ok("cmd_auth_create_user", {{"email", email}, {"displayName", name}, {"password", password}});
    }

protected:
    [[nodiscard]] App& caller_app() override { return *m_app; }

private:
    std::optional<ScopedArgon2ParamsForTests> m_cheap;
    TempDir m_dir;
    std::unique_ptr<HeadlessShell> m_shell;
    std::unique_ptr<App> m_app;
};

} // namespace varelix::testing
