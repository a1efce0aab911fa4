// The migration runner on small hand-made lists: a migration that leaves a broken reference
// or fails half-way is rolled back whole and tried again next time, and foreign keys are
// switched back on whatever happened.
#include "db/migrations.h"
#include "db_test_util.h"

namespace varelix::testing {
namespace {

// The key goes in before the first statement, since SQLCipher needs it before it reads or writes a
// page. The database lives inside `dir`, so the caller's TempDir has to outlive the returned
// connection.
std::unique_ptr<db::Connection> fresh_connection(TempDir const& dir) {
    auto connection = db::Connection::open(dir / "runner.db", db::OpenMode::CreateIfMissing);
    EXPECT_TRUE(connection);
    EXPECT_TRUE(db::apply_cipher_key(**connection, test_key()));
    // SQLite keeps this setting per connection. Starting from 1 gives the later checks meaning:
    // they show that the runner put the setting back after switching it off.
    EXPECT_TRUE((*connection)->execute_batch("PRAGMA foreign_keys = ON"));
    return std::move(*connection);
}

// count(*) yields one row even when nothing matches, so an absent table reads as 0. A failed query
// also answers false.
bool table_exists(db::Connection& connection, std::string const& name) {
    auto row = connection.query_one("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = :name",
                                    {{":name", name}});
    return row && *row->get<int64_t>(0) == 1;
}

int64_t foreign_keys_setting(db::Connection& connection) {
    return *connection.query_one("PRAGMA foreign_keys")->get<int64_t>(0);
}

constexpr db::Migration parent_and_child{
    1, "parent_child",
    "CREATE TABLE parent (id INTEGER PRIMARY KEY);\n"
    "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent (id));"};

// Regression: violations found after a migration used to be reported once and the
// migration kept, so the next open went on from a database with broken references.
TEST(MigrationRunner, ForeignKeyViolationRollsTheMigrationBackEveryTime) {
    TempDir dir;
    auto connection = fresh_connection(dir);
    // With foreign keys off, the inserts of migration 2 succeed, and only the check made after the
    // script finds parents 99 and 98 missing. `marker` shows whether table creation is undone
    // along with the rows, and `later` whether the runner went on past the failure.
    std::vector<db::Migration> list{
        parent_and_child,
        {2, "orphan", "INSERT INTO child (id, parent_id) VALUES (1, 99), (2, 98);\nCREATE TABLE marker (x);"},
        {3, "after", "CREATE TABLE later (x);"},
    };
    // The second pass starts from what the first left behind. Migration 1 must be skipped, as its
    // CREATE TABLE would fail on an existing `parent`, and migration 2 must fail with the same
    // message again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        auto result = db::apply_migrations(*connection, list);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(),
                  AppError::db("FK violations after migration 2 (orphan): "
                               "[(\"child\", 1, \"parent\", 0), (\"child\", 2, \"parent\", 0)]"));
        EXPECT_EQ(*db::current_schema_version(*connection), 1);
        EXPECT_EQ(*connection->query_one("SELECT count(*) FROM child")->get<int64_t>(0), 0);
        EXPECT_FALSE(table_exists(*connection, "marker"));
        EXPECT_FALSE(table_exists(*connection, "later"));
        EXPECT_EQ(foreign_keys_setting(*connection), 1);
        EXPECT_FALSE(connection->in_transaction());
    }
}

TEST(MigrationRunner, FailedScriptLeavesNoTraceAndIsRetried) {
    TempDir dir;
    auto connection = fresh_connection(dir);
    std::vector<db::Migration> broken{
        parent_and_child,
        {2, "broken", "CREATE TABLE half (x);\nINSERT INTO missing_table VALUES (1);"},
    };
    auto result = db::apply_migrations(*connection, broken);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AppError::db("no such table: missing_table"));
    EXPECT_EQ(*db::current_schema_version(*connection), 1);
    EXPECT_FALSE(table_exists(*connection, "half"));
    EXPECT_EQ(foreign_keys_setting(*connection), 1);

    // Version and name stay the same and only the script differs. Had `half` survived the failed
    // run, this CREATE TABLE would fail.
    std::vector<db::Migration> fixed{parent_and_child, {2, "broken", "CREATE TABLE half (x);"}};
    ASSERT_TRUE(db::apply_migrations(*connection, fixed));
    EXPECT_EQ(*db::current_schema_version(*connection), 2);
    EXPECT_TRUE(table_exists(*connection, "half"));
}

// Rebuilding a referenced table must not cascade into its referrers: scripts run with
// foreign keys off.
TEST(MigrationRunner, RebuildingAReferencedTableKeepsReferringRows) {
    TempDir dir;
    auto connection = fresh_connection(dir);
    // With foreign keys on, DROP TABLE first deletes the table's rows, and ON DELETE CASCADE would
    // take child 10 with parent 1. The rebuilt table holds id 1 again, so the reference is whole
    // once the rename is done.
    std::vector<db::Migration> list{
        {1, "init",
         "CREATE TABLE parent (id INTEGER PRIMARY KEY);\n"
         "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent (id) ON DELETE CASCADE);\n"
         "INSERT INTO parent VALUES (1); INSERT INTO child VALUES (10, 1);"},
        {2, "rebuild",
         "CREATE TABLE parent_new (id INTEGER PRIMARY KEY, label TEXT);\n"
         "INSERT INTO parent_new (id) SELECT id FROM parent;\n"
         "DROP TABLE parent; ALTER TABLE parent_new RENAME TO parent;"},
    };
    ASSERT_TRUE(db::apply_migrations(*connection, list));
    EXPECT_EQ(*connection->query_one("SELECT count(*) FROM child")->get<int64_t>(0), 1);
}

TEST(MigrationRunner, EmbeddedListRunsOneToLatestInOrder) {
    auto migrations = db::embedded_migrations();
    ASSERT_EQ(migrations.size(), static_cast<size_t>(db::LATEST_SCHEMA_VERSION));
    for (size_t i = 0; i < migrations.size(); ++i)
        EXPECT_EQ(migrations[i].version, static_cast<int64_t>(i + 1));
    EXPECT_EQ(migrations.front().name, "init");
    // Index 4 is version 5. The upgrade tests rely on this position when they treat versions below
    // 5 as having no tenant column.
    EXPECT_EQ(migrations[4].name, "add_tenant_id");
}

} // namespace
} // namespace varelix::testing
