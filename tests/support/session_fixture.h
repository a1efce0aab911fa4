// A logged-in session for command-level tests: a real encrypted database created and
// migrated in a temporary data folder with a fresh data key, its tenant placed in the
// TenantContextHolder of an App, and commands called by name with JSON through the real
// dispatcher, waiting for their one answer.
#pragma once

#include "app/app.h"
#include "core/ids.h"
#include "db/pool.h"
#include "db/tenant.h"
#include "db/tenant_context_holder.h"
#include "ipc/dispatcher.h"
#include "support/command_caller.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace varelix::testing {

class SessionFixture : public CommandCaller {
public:
    // Opens (creating and migrating) <temp>/varelix.db and logs the seeded tenant in.
    SessionFixture();
    ~SessionFixture();
    SessionFixture(SessionFixture const&) = delete;
    SessionFixture& operator=(SessionFixture const&) = delete;

    [[nodiscard]] App& app() { return *m_app; }
    [[nodiscard]] std::filesystem::path const& data_dir() const { return m_dir.path(); }
    [[nodiscard]] std::filesystem::path db_path() const { return m_dir.path() / "varelix.db"; }
    [[nodiscard]] Uuid const& tenant_id() const { return m_tenant_id; }
    [[nodiscard]] db::PoolHandle const& pool() const { return m_pool; }

    // A connection bound to the current tenant, for checks the commands cannot show.
    [[nodiscard]] db::TenantScopedConn conn();

    // logout empties the holder and forgets the idempotence memo, as a real logout does;
    // login_as puts a tenant in the holder: another id than the seeded one acts as a second
    // tenant of the same database.
    void logout();
    void login_as(Uuid const& tenant_id);

protected:
    [[nodiscard]] App& caller_app() override { return *m_app; }

private:
    TempDir m_dir;
    std::unique_ptr<App> m_app;
    std::shared_ptr<TenantContextHolder> m_holder;
    db::PoolHandle m_pool;
    Uuid m_tenant_id{};
};

} // namespace varelix::testing
