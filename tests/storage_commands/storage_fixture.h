// An installation for storage-command tests: a base folder (also the default data folder),
// optionally a custom data folder named by storage.json, the managed states the setup step
// registers for these commands, and calls by name through the real dispatcher. An account
// can be created for real (encrypted database and key files); reopen() stands for the next
// start, reading the pointer the way setup does.
#pragma once

#include "app/app.h"
#include "auth/argon2_params.h"
#include "auth/auth_state.h"
#include "context/storage_state.h"
#include "db/tenant_context_holder.h"
#include "ipc/dispatcher.h"
#include "mcp/mcp_state.h"
#include "storage/storage_pointer.h"
#include "support/command_caller.h"
#include "support/headless_shell.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace varelix::testing {

class StorageFixture : public CommandCaller {
public:
    // `data_dir` empty: the default folder is in use.
    explicit StorageFixture(std::filesystem::path data_dir = {}, bool is_custom = false) {
        start(data_dir.empty() ? base() : data_dir, is_custom);
    }

    void start(std::filesystem::path data_dir, bool is_custom) {
        m_app = std::make_unique<App>();
        m_shell = std::make_unique<HeadlessShell>(base());
        m_app->shell = m_shell.get();
        m_app->states.emplace<AuthState>(AuthState{data_dir / "auth", data_dir / "varelix.db"});
        m_app->states.emplace<TenantContextHolder>();
        m_app->states.emplace<McpState>();
        m_app->states.emplace<StorageState>(StorageState{base(), data_dir, base(), is_custom});
    }
    // The next start: the data folder as the pointer names it.
    void reopen() {
        auto resolved = resolve_data_dir(base());
        start(resolved.data_dir, resolved.is_custom);
    }

    [[nodiscard]] std::filesystem::path base() const { return m_base.path(); }
    [[nodiscard]] StorageState const& storage() const { return m_app->states.get<StorageState>(); }
    [[nodiscard]] std::filesystem::path data_dir() const { return storage().data_dir; }
    [[nodiscard]] App& app() { return *m_app; }
    [[nodiscard]] AuthState& auth() { return m_app->states.get<AuthState>(); }
    [[nodiscard]] TenantContextHolder& holder() { return m_app->states.get<TenantContextHolder>(); }
    [[nodiscard]] std::optional<int> exit_code() const { return m_shell->exit_code(); }

    // A real account in the data folder in use, and the session open.
    nlohmann::ordered_json create_account(std::string const& password = "pw") {
        return ok("cmd_auth_create_user",
                  {{"email", "alice@example.com"}, {"displayName", "Alice"}, {"password", password}});
    }
    nlohmann::ordered_json login(std::string const& password = "pw") {
        return ok("cmd_auth_login", {{"email", "alice@example.com"}, {"password", password}});
    }

protected:
    [[nodiscard]] App& caller_app() override { return *m_app; }

private:
    ScopedArgon2ParamsForTests m_cheap{Argon2Params{1, "Argon2id", 19, 8192, 1, 1, 32}};
    TempDir m_base;
    std::unique_ptr<HeadlessShell> m_shell;
    std::unique_ptr<App> m_app;
};

// Every file and folder under `root` (links not followed) with its bytes ("<dir>" for a
// folder, "-> target" for a link): equal snapshots mean the tree was left untouched.
inline std::map<std::string, std::string> snapshot(std::filesystem::path const& root) {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(root, ec)))
        return tree;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        auto relative = std::filesystem::relative(it->path(), root).string();
        if (it->is_symlink())
            tree[relative] = "-> " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_directory())
            tree[relative] = "<dir>";
        else
            tree[relative] = read_all(it->path());
    }
    return tree;
}

} // namespace varelix::testing
