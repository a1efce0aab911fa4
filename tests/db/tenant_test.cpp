// The tenant layer: the session's tenant bound by the connection (never by the caller),
// the installation id and its stored forms, the tenant id, tenant_id_hex, and the holder.
#include "db/installation.h"
#include "db/tenant.h"
#include "db/tenant_context_holder.h"
#include "db_test_util.h"

namespace varelix::testing {
namespace {

// Runs the tenant layer on a fresh keyed database: SetUp opens a pool, reads the stored tenant id
// through it, and joins the two in a TenantContext. Connections lent from that context supply
// :tenant as a Uuid and :thex as its hexadecimal text, whatever the caller passes. The tests write
// through them and read the rows back, or compare the exact error. Those on stored ids first
// overwrite app_settings, then ask through a connection or the pool how the value is read, refused
// or cached.
class TenantTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use m_context
    // without checking it.
    void SetUp() override {
        auto pool = db::open_database(m_dir / "varelix.db", test_key(), db::OpenMode::CreateIfMissing, small_pool());
        ASSERT_TRUE(pool) << pool.error().message;
        auto tenant = db::read_tenant_id(**pool);
        ASSERT_TRUE(tenant) << tenant.error().message;
        m_context = db::TenantContext{*pool, *tenant};
        auto conn = db::tenant_scoped_conn(m_context);
        ASSERT_TRUE(conn);
        // One table per form of the tenant id. t_text is STRICT, so a blob bound to its tenant_id
        // would be refused; t_blob isn't, so it stores a value of another type as bound, which the
        // in-place test uses to put the integer 7 there.
        ASSERT_TRUE(conn->connection().execute_batch(
            "CREATE TABLE t_blob (tenant_id BLOB NOT NULL, v TEXT, extra TEXT);\n"
            "CREATE TABLE t_text (tenant_id TEXT NOT NULL, v TEXT) STRICT;"));
    }

    db::TenantScopedConn conn() {
        auto conn = db::tenant_scoped_conn(m_context);
        EXPECT_TRUE(conn);
        return std::move(*conn);
    }

    // Takes JSON text, not a plain value: a string comes with its own quotes, while a bare 42 is
    // stored as a number. A row already under the key is replaced.
    void set_setting(std::string const& key, std::string const& value_json) {
        auto c = conn();
        ASSERT_TRUE(c.connection().execute(
            "INSERT OR REPLACE INTO app_settings (key, value_json, updated_at) VALUES (:key, :value, 0)",
            {{":key", key}, {":value", value_json}}));
    }

    // Declared before m_context, so the context and its hold on the pool are destroyed first.
    TempDir m_dir;
    db::TenantContext m_context;
};

TEST_F(TenantTest, SessionTenantIsBoundLastAndWinsOverTheCaller) {
    auto c = conn();
    Uuid other = uuid_v7_at(5);
    // Passing another tenant's id under the reserved name raises no error; the session's value
    // simply takes its place.
    ASSERT_EQ(*c.execute("INSERT INTO t_blob (tenant_id, v) VALUES (:tenant, :v)", {{":v", "a"}, {":tenant", other}}),
              1);
    ASSERT_EQ(*c.execute("INSERT INTO t_text (tenant_id, v) VALUES (:thex, :v)",
                         {{":thex", to_hex(other)}, {":v", "b"}}),
              1);
    auto blob = c.query_one("SELECT tenant_id FROM t_blob");
    EXPECT_EQ(*blob->get<Uuid>("tenant_id"), m_context.tenant_id);
    auto text = c.query_one("SELECT tenant_id FROM t_text");
    EXPECT_EQ(*text->get<std::string>(0), c.tenant_hex());
    EXPECT_EQ(c.tenant_hex(), to_hex(m_context.tenant_id));

    // Reads see only the session's rows.
    auto rows = c.query("SELECT v FROM t_text WHERE tenant_id = :thex");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 1u);
}

TEST_F(TenantTest, ParameterErrorsFailBeforeAnythingRuns) {
    auto c = conn();
    // :nope is not in the statement. The refusal comes before the insert runs, as the count of 0
    // below shows.
    auto unknown = c.execute("INSERT INTO t_blob (tenant_id, v) VALUES (:tenant, :v)", {{":v", "x"}, {":nope", 1}});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), AppError::db("Invalid parameter name: :nope"));
    EXPECT_EQ(*c.query_one("SELECT count(*) FROM t_blob")->get<int64_t>(0), 0);

    // Declared but not given: NULL.
    ASSERT_TRUE(c.execute("INSERT INTO t_blob (tenant_id, v, extra) VALUES (:tenant, :v, :extra)", {{":v", "y"}}));
    auto row = c.query_one("SELECT extra FROM t_blob WHERE tenant_id = :tenant");
    EXPECT_EQ(*row->get<std::optional<std::string>>("extra"), std::nullopt);
    EXPECT_FALSE(row->get<std::string>("extra")); // NULL is not a text

    // The row inserted above matches, so this statement would return one; execute takes only
    // statements that yield none.
    auto yields = c.execute("SELECT v FROM t_blob WHERE tenant_id = :tenant");
    ASSERT_FALSE(yields);
    EXPECT_EQ(yields.error().kind, AppError::Kind::Db);

    // For query_one an empty result is an error, not an empty row.
    auto none = c.query_one("SELECT v FROM t_blob WHERE v = 'absent'");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), AppError::db("Query returned no rows"));
}

TEST_F(TenantTest, PositionalExecuteNeedsExactlyTheDeclaredValues) {
    auto c = conn();
    // execute_positional is called on the underlying connection, which binds no tenant of its own,
    // so the values must include tenant_hex themselves.
    std::string const insert = "INSERT INTO t_text (tenant_id, v) VALUES (?1, ?2)";
    struct Case {
        std::vector<db::Value> values;
        char const* message;
    };
    std::vector<Case> const cases{
        {{"a"}, "Wrong number of parameters passed to query. Got 1, needed 2"},
        {{"a", "b", "c"}, "Wrong number of parameters passed to query. Got 3, needed 2"},
    };
    for (auto const& bad : cases) {
        auto result = c.connection().execute_positional(insert, bad.values);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), AppError::db(bad.message));
    }
    // One value for one placeholder: the count is right, so the refusal can only come from the row
    // that SELECT returns.
    std::vector<db::Value> query_values{c.tenant_hex()};
    auto yields = c.connection().execute_positional("SELECT ?1", query_values);
    ASSERT_FALSE(yields);
    EXPECT_EQ(yields.error().kind, AppError::Kind::Db);
    // The table is still empty: neither one value too few nor one too many let the insert run.
    EXPECT_EQ(*c.query_one("SELECT count(*) FROM t_text")->get<int64_t>(0), 0);

    std::vector<db::Value> exact{c.tenant_hex(), "b"};
    EXPECT_EQ(*c.connection().execute_positional(insert, exact), 1);
}

TEST_F(TenantTest, InPlaceValuesAreStoredAsBoundAndCountedLikeCopies) {
    auto c = conn();
    auto insert = c.connection().prepare("INSERT INTO t_blob (tenant_id, v, extra) VALUES (?1, ?2, ?3)");
    ASSERT_TRUE(insert);
    Uuid id = uuid_v7_at(9);
    std::string text = "école";
    std::optional<std::string> none;
    std::optional<std::string> empty = "";
    // The views point into variables of this function, which outlive each execute. The two rows
    // set an empty optional against an optional holding an empty text: the first must be stored as
    // NULL, the second as ''.
    std::vector<std::vector<db::ValueInPlace>> const rows{{id, std::string_view(text), none},
                                                          {int64_t{7}, std::string_view(""), empty}};
    // The same prepared statement serves both rows; each bind replaces the values of the one
    // before.
    for (auto const& row : rows) {
        ASSERT_TRUE(insert->bind_positional_in_place(row));
        ASSERT_EQ(*insert->execute(), 1);
    }
    // Two values for three placeholders. The statement has already run with full rows, so this
    // also shows that a short bind is refused rather than keeping the previous third value.
    std::vector<db::ValueInPlace> const short_row{int64_t{7}, none};
    auto refused = insert->bind_positional_in_place(short_row);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), AppError::db("Wrong number of parameters passed to query. Got 2, needed 3"));

    // quote() tells NULL from an empty text, which it renders as two quote marks, and typeof shows
    // that the Uuid went in as a blob. Ordering by rowid gives the rows in the order they were
    // inserted.
    auto stored = c.connection().query("SELECT typeof(tenant_id), tenant_id, v, quote(extra) FROM t_blob ORDER BY rowid");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ(*(*stored)[0].get<std::string>(0), "blob");
    EXPECT_EQ(*(*stored)[0].get<Uuid>(1), id);
    EXPECT_EQ(*(*stored)[0].get<std::string>(2), "école");
    EXPECT_EQ(*(*stored)[0].get<std::string>(3), "NULL");
    EXPECT_EQ(*(*stored)[1].get<int64_t>(1), 7);
    EXPECT_EQ(*(*stored)[1].get<std::string>(2), "");
    EXPECT_EQ(*(*stored)[1].get<std::string>(3), "''");
}

TEST_F(TenantTest, TransactionRollsBackUnlessCommitted) {
    auto c = conn();
    {
        // Leaves its block without a commit, so the insert is undone there. It must also have
        // ended by then, since SQLite refuses to begin a transaction inside another.
        auto transaction = c.transaction();
        ASSERT_TRUE(transaction);
        ASSERT_TRUE(c.execute("INSERT INTO t_text (tenant_id, v) VALUES (:thex, 'dropped')"));
    }
    {
        auto transaction = c.transaction(db::TransactionKind::Immediate);
        ASSERT_TRUE(transaction);
        ASSERT_TRUE(c.execute("INSERT INTO t_text (tenant_id, v) VALUES (:thex, 'kept')"));
        ASSERT_TRUE(transaction->commit());
    }
    auto rows = c.query("SELECT v FROM t_text WHERE tenant_id = :thex");
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(*(*rows)[0].get<std::string>("v"), "kept");
}

TEST_F(TenantTest, DeviceIdIsReadOncePerConnectionAndAnsweredInLowerCase) {
    auto first = conn();
    auto id = first.device_id();
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 32u);

    std::string upper = "0123456789ABCDEF0123456789ABCDEF";
    // Changes the stored id behind the first connection, in upper case so that the second one's
    // answer also shows the lowering.
    set_setting("installation_id", "\"" + upper + "\"");
    EXPECT_EQ(*first.device_id(), *id); // cached on this connection
    // Taken while first is still held, so it is a different connection and reads the new value.
    auto second = conn();
    EXPECT_EQ(*second.device_id(), "0123456789abcdef0123456789abcdef");
}

TEST_F(TenantTest, UnreadableInstallationIdIsRefusedAndLeftAsItIs) {
    struct Case {
        std::string stored;
        std::string message;
    };
    // The third value has the right length, 1 + 31 = 32, so it gets as far as the digits and fails
    // on 'g' at position 0. Its message quotes the stored JSON with its quotes; the two about
    // length do not.
    std::vector<Case> cases{
        {"\"" + std::string(31, 'a') + "\"", "app_settings.installation_id : hex de taille 31 (attendu 32 chars)"},
        {"\"" + std::string(33, 'a') + "\"", "app_settings.installation_id : hex de taille 33 (attendu 32 chars)"},
        {"\"g" + std::string(31, 'a') + "\"",
         "app_settings.installation_id : hex invalide (Invalid character 'g' at position 0) — valeur reçue : \"g" +
             std::string(31, 'a') + "\""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.stored);
        set_setting("installation_id", c.stored);
        auto fresh = conn();
        auto id = fresh.device_id();
        ASSERT_FALSE(id);
        EXPECT_EQ(id.error(), AppError::db(c.message));
        // The refused value must still be there: no new id may be written over one that can't be
        // read.
        auto stored = fresh.connection().query_one("SELECT value_json FROM app_settings WHERE key = 'installation_id'");
        EXPECT_EQ(*stored->get<std::string>(0), c.stored);
    }
    // Valid JSON, but a number where a string is needed. Just the two ends of the message are
    // compared, since its middle carries the parser's own words.
    set_setting("installation_id", "42");
    auto number = conn().device_id();
    ASSERT_FALSE(number);
    EXPECT_TRUE(number.error().message.starts_with("app_settings.installation_id : JSON invalide ("));
    EXPECT_TRUE(number.error().message.ends_with(" — valeur reçue : \"42\""));
}

TEST_F(TenantTest, TenantIdReadsUpperCaseAndNamesAMissingRow) {
    std::string upper = "00112233445566778899AABBCCDDEEFF";
    set_setting("tenant_id", "\"" + upper + "\"");
    // Reads through the pool, not a tenant's connection: SetUp needs this id before it can make
    // one.
    auto tenant = db::read_tenant_id(*m_context.pool);
    ASSERT_TRUE(tenant);
    EXPECT_EQ(to_hex(*tenant), "00112233445566778899aabbccddeeff");

    ASSERT_TRUE(conn().connection().execute("DELETE FROM app_settings WHERE key = 'tenant_id'"));
    auto missing = db::read_tenant_id(*m_context.pool);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), AppError::db("app_settings.tenant_id absent (DB non migrée à v5 ou seed corrompu)"));
}

TEST_F(TenantTest, TenantIdHexFunction) {
    auto c = conn();
    // The function groups the digits 8-4-4-4-12 with dashes, unlike to_hex, and answers NULL for
    // NULL.
    auto good = c.query_one("SELECT tenant_id_hex(x'00112233445566778899aabbccddeeff'), tenant_id_hex(NULL)");
    ASSERT_TRUE(good);
    EXPECT_EQ(*good->get<std::string>(0), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_TRUE(good->values()[1].is_null());

    struct Case {
        char const* sql;
        char const* message;
    };
    // An empty blob is refused for its size, not taken for NULL, and 32 digits given as text are
    // refused for their type, even though they spell a valid id.
    for (auto const& bad : {
             Case{"SELECT tenant_id_hex(x'00112233445566778899aabbccddee')",
                  "tenant_id_hex attend un BLOB de 16 bytes, reçu 15 bytes"},
             Case{"SELECT tenant_id_hex(x'')", "tenant_id_hex attend un BLOB de 16 bytes, reçu 0 bytes"},
             Case{"SELECT tenant_id_hex('00112233445566778899aabbccddeeff')", "tenant_id_hex attend un argument BLOB"},
             Case{"SELECT tenant_id_hex(7)", "tenant_id_hex attend un argument BLOB"},
         }) {
        auto failed = c.query_one(bad.sql);
        ASSERT_FALSE(failed) << bad.sql;
        EXPECT_EQ(failed.error(), AppError::db(bad.message));
    }
}

TEST_F(TenantTest, HolderLendsConnectionsOnlyWhileASessionIsOpen) {
    TenantContextHolder holder;
    // The same error is expected before the first install and after clear().
    auto refused = AppError::permission_denied("no active tenant context (login required)");
    EXPECT_FALSE(holder.tenant_context_is_active());
    EXPECT_EQ(holder.tenant_conn().error(), refused);

    holder.install(m_context);
    EXPECT_TRUE(holder.tenant_context_is_active());
    auto lent = holder.tenant_conn();
    ASSERT_TRUE(lent);
    EXPECT_EQ(lent->tenant_id(), m_context.tenant_id);

    holder.clear();
    EXPECT_EQ(holder.tenant_context_current().error(), refused);
    // A connection taken before the logout keeps working on its copy.
    EXPECT_TRUE(lent->query_one("SELECT count(*) FROM t_blob WHERE tenant_id = :tenant"));
}

} // namespace
} // namespace varelix::testing
