// The two database commands on a real database: reading one user of the session's tenant
// under every accepted id form, the uuid reader's error texts, and the health check.
#include "auth/auth_state.h"
#include "commands/db_commands.h"
#include "ipc/command.h"
#include "db/tenant_context_holder.h"
#include "db_test_util.h"

namespace varelix::testing {
namespace {

// Opens a new database for each test and puts two users in it: m_user under the database's own
// tenant, m_stranger under another. m_holder carries the tenant context that stands for the
// session. A fatal failure in SetUp keeps the test body from running, so the tests use the pool
// and the holder without checking them again.
class DbCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto pool = db::open_database(m_dir / "varelix.db", test_key(), db::OpenMode::CreateIfMissing, small_pool());
        ASSERT_TRUE(pool) << pool.error().message;
        m_pool = *pool;
        // The tenant id is read back from the new database rather than chosen here, and Ada's row
        // must carry it to be found through m_holder.
        auto tenant = db::read_tenant_id(*m_pool);
        ASSERT_TRUE(tenant);
        m_holder.install(db::TenantContext{m_pool, *tenant});
        auto conn = m_holder.tenant_conn();
        ASSERT_TRUE(conn);
        std::string insert = "INSERT INTO wardel_users (id, tenant_id, display_name, email, created_at, updated_at) "
                             "VALUES (:id, :owner, :name, :email, 1, 1)";
        ASSERT_TRUE(conn->connection().execute(
            insert, {{":id", m_user}, {":owner", *tenant}, {":name", "Ada"}, {":email", nullptr}}));
        ASSERT_TRUE(conn->connection().execute(
            insert, {{":id", m_stranger}, {":owner", uuid_v7_at(9)}, {":name", "Autre"}, {":email", "a@b.c"}}));
    }

    // Members are destroyed in reverse order, so the holder and the pool go before the folder that
    // contains their database file.
    TempDir m_dir;
    db::PoolHandle m_pool;
    TenantContextHolder m_holder;
    Uuid m_user = *uuid_from_hex("0190c1e2a3b47c5d8e9f0a1b2c3d4e5f");
    Uuid m_stranger = uuid_v7_at(2);
};

TEST_F(DbCommandsTest, GetUserAcceptsEveryUuidForm) {
    // The reply has the id hyphenated and in lower case whichever form was asked for, and a NULL
    // email stays as a null member.
    std::string expected = R"({"id":"0190c1e2-a3b4-7c5d-8e9f-0a1b2c3d4e5f","display_name":"Ada","email":null})";
    for (char const* form : {"0190c1e2-a3b4-7c5d-8e9f-0a1b2c3d4e5f", "0190c1e2a3b47c5d8e9f0a1b2c3d4e5f",
                             "0190C1E2-A3B4-7C5D-8E9F-0A1B2C3D4E5F", "{0190c1e2-a3b4-7c5d-8e9f-0a1b2c3d4e5f}",
                             "urn:uuid:0190c1e2-a3b4-7c5d-8e9f-0a1b2c3d4e5f"}) {
        auto reply = db_get_user(form, m_holder);
        ASSERT_TRUE(reply) << form << ": " << reply.error().message;
        EXPECT_EQ(reply->dump(), expected) << form;
    }
}

TEST_F(DbCommandsTest, GetUserAnswersNullForAnotherTenantOrNoRow) {
    // This row does exist, so the null comes from the tenant filter. The next id has no row at all
    // and gets the same answer, so a caller cannot tell the two apart.
    EXPECT_EQ(db_get_user(to_hex(m_stranger), m_holder)->dump(), "null");
    EXPECT_EQ(db_get_user(to_hex(uuid_v7_at(3)), m_holder)->dump(), "null");
}

TEST_F(DbCommandsTest, GetUserRefusesTextsThatAreNotUuids) {
    struct Case {
        std::string id;
        std::string message;
    };
    // Groups are counted from 0 but characters from 1, over the text as given: the g is the 36th
    // character, and the 37th once a brace comes first. The é takes two bytes, making 33 in all,
    // yet it is reported as a bad character at 32 and not as a wrong length.
    std::vector<Case> cases{
        {"abc", "invalid uuid: invalid length: expected length 32 for simple format, found 3"},
        {"", "invalid uuid: invalid length: expected length 32 for simple format, found 0"},
        {"0190c1e2-a3b4-7c5d-8e9f", "invalid uuid: invalid group count: expected 5, found 4"},
        {"0190c1e2-a3b4-7c5d-8e9f-0a1b2c3d4e5", "invalid uuid: invalid group length in group 4: expected 12, found 11"},
        {"0190c1e-2a3b4-7c5d-8e9f-0a1b2c3d4e5f", "invalid uuid: invalid group length in group 0: expected 8, found 7"},
        {"0190c1e2-a3b4-7c5d-8e9f-0a1b2c3d4e5g", "invalid uuid: invalid character: found `g` at 36"},
        {"{0190c1e2-a3b4-7c5d-8e9f-0a1b2c3d4e5g}", "invalid uuid: invalid character: found `g` at 37"},
        {"0190c1e2a3b47c5d8e9f0a1b2c3d4e5é", "invalid uuid: invalid character: found `é` at 32"},
    };
    for (auto const& c : cases) {
        auto reply = db_get_user(c.id, m_holder);
        ASSERT_FALSE(reply) << c.id;
        EXPECT_EQ(reply.error(), AppError::invalid_input(c.message)) << c.id;
    }
}

TEST_F(DbCommandsTest, GetUserWithoutSessionIsRefused) {
    // Nothing is installed in this holder. The id is valid and its row exists, so only the lack of
    // a tenant context can cause the refusal.
    TenantContextHolder empty;
    auto reply = db_get_user(to_hex(m_user), empty);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().to_json().dump(),
              R"json({"kind":"PermissionDenied","message":"no active tenant context (login required)"})json");
}

TEST_F(DbCommandsTest, HealthCheckComparesWithTheLatestVersion) {
    auto healthy = db_health_check(m_pool);
    ASSERT_TRUE(healthy);
    EXPECT_EQ(healthy->dump(), R"({"schema_version":48,"latest_schema_version":48,"ok":true})");

    // This connection stays borrowed while the health check works on the same pool, which
    // small_pool() limits to two; with a limit of one the check would have none left to use.
    auto conn = m_pool->get();
    // With no row left the version reads as 0, an ordinary answer with ok false rather than an
    // error.
    ASSERT_TRUE((*conn)->execute("DELETE FROM schema_version"));
    EXPECT_EQ(db_health_check(m_pool)->dump(), R"({"schema_version":0,"latest_schema_version":48,"ok":false})");
    // The only row is now 49, ahead of 48: ok asks for equality, so a database newer than the
    // program fails as an older one does.
    ASSERT_TRUE((*conn)->execute("INSERT INTO schema_version VALUES (49, 'future', 0)"));
    EXPECT_EQ(db_health_check(m_pool)->dump(), R"({"schema_version":49,"latest_schema_version":48,"ok":false})");
}

} // namespace
} // namespace varelix::testing

namespace varelix::testing {
namespace {

// The command functions as the dispatcher calls them: arguments and states read in the
// task, the database work in the job.
nlohmann::ordered_json run_command(Reply (*command)(CommandContext&, Args const&), App& app, std::string_view name,
                                   nlohmann::json const& payload, bool& ok) {
    CommandContext ctx(app, name, "main");
    Args args(name, payload);
    Reply reply = command(ctx, args);
    // A command either answers at once, as it may for a bad argument, or hands back a job. The
    // job's work is run right here on the calling thread, and its own reply must then hold the
    // answer.
    if (reply.is_job()) {
        Reply answered = reply.job().work();
        ok = answered.answer().kind == Answer::Kind::Ok;
        return answered.answer().value;
    }
    ok = reply.answer().kind == Answer::Kind::Ok;
    return reply.answer().value;
}

TEST_F(DbCommandsTest, CommandsReadTheirArgumentsAndStates) {
    App app;
    auto holder = std::make_shared<TenantContextHolder>();
    // The app gets its own holder with the fixture's current context, so the commands find the
    // same tenant through app.states.
    holder->install(*m_holder.tenant_context_current());
    app.states.manage<TenantContextHolder>(holder);
    // No session is installed in this state yet, which the first health check below relies on.
    app.states.emplace<AuthState>(m_dir / "auth", m_dir / "varelix.db");

    bool ok = false;
    auto user = run_command(&cmd_db_get_user, app, "cmd_db_get_user", {{"id", to_hex(m_user)}}, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(user["display_name"], "Ada");

    auto missing = run_command(&cmd_db_get_user, app, "cmd_db_get_user", nlohmann::json::object(), ok);
    EXPECT_FALSE(ok);
    // A missing argument is answered with a plain string, not with the kind and message object of
    // the other errors.
    EXPECT_TRUE(missing.is_string()) << missing.dump();

    // The holder already has a tenant context, which was enough for reading the user, but this
    // command also wants a session in AuthState.
    auto no_session = run_command(&cmd_db_health_check, app, "cmd_db_health_check", nlohmann::json::object(), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(no_session.dump(),
              R"json({"kind":"PermissionDenied","message":"Session requise — utilisateur non authentifié"})json");

    auto& auth = app.states.get<AuthState>();
    // Installs the session in the very state the app holds, so the same call that was just refused
    // now succeeds.
    ASSERT_TRUE(auth_state_install_session(auth, m_user, test_key(), m_pool, uuid_v7_at(1)));
    auto health = run_command(&cmd_db_health_check, app, "cmd_db_health_check", nlohmann::json::object(), ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(health.dump(), R"({"schema_version":48,"latest_schema_version":48,"ok":true})");
}

} // namespace
} // namespace varelix::testing
