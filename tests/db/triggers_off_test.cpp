// Triggers switched off for one write: the rows written meanwhile fire none, the statements
// prepared meanwhile fire them again once the switch is gone, and other connections keep
// theirs throughout.
#include "db_test_util.h"

#include "db/connection.h"
#include "db/pool.h"
#include "db/triggers_off.h"

#include <gtest/gtest.h>

#include <string>

using namespace varelix;
using namespace varelix::testing;

namespace {

constexpr std::string_view INSERT_ROW = "INSERT INTO t (n) VALUES (:n)";

int64_t count_of(db::Connection& connection, std::string const& sql) {
    auto row = connection.query_one(sql);
    EXPECT_TRUE(row) << row.error().message;
    return row ? *row->get<int64_t>(0) : -1;
}

TEST(TriggersOff, OnlyTheWritesOfItsLifetimeOnItsConnectionSkipTheTriggers) {
    TempDir dir;
    auto built = db::ConnectionPool::build(dir / "live.db", db::OpenMode::CreateIfMissing, test_key(), small_pool());
    ASSERT_TRUE(built) << built.error().message;
    auto pool = std::move(*built);
    auto first = pool->get();
    auto second = pool->get();
    ASSERT_TRUE(first && second);
    db::Connection& writer = **first;
    db::Connection& other = **second;
    ASSERT_TRUE(writer.execute_batch("CREATE TABLE t (n INTEGER); CREATE TABLE fired (n INTEGER);"
                                     "CREATE TRIGGER t_fires AFTER INSERT ON t BEGIN "
                                     "INSERT INTO fired (n) VALUES (new.n); END;"));

    ASSERT_TRUE(writer.execute(INSERT_ROW, {{":n", 1}}));
    {
        db::TriggersOff off(writer);
        ASSERT_TRUE(writer.execute(INSERT_ROW, {{":n", 2}})); // the cached statement, prepared again
        ASSERT_TRUE(writer.execute("INSERT INTO t (n) VALUES (3)")); // prepared with the triggers off
        ASSERT_TRUE(other.execute(INSERT_ROW, {{":n", 4}}));
    }
    ASSERT_TRUE(writer.execute(INSERT_ROW, {{":n", 5}}));
    ASSERT_TRUE(writer.execute("INSERT INTO t (n) VALUES (3)")); // the same text, now firing

    EXPECT_EQ(count_of(writer, "SELECT count(*) FROM t"), 6);
    EXPECT_EQ(count_of(writer, "SELECT group_concat(n, ',') = '1,4,5,3' FROM (SELECT n FROM fired ORDER BY rowid)"),
              1);
}

} // namespace
