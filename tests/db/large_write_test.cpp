// A large write leaves the log alone until it has grown past its threshold, writes it back
// then, and hands the connection back with its automatic write-back as it was.
#include "db_test_util.h"

#include "db/large_write.h"

#include <gtest/gtest.h>

#include <string>

using namespace varelix;
using namespace varelix::testing;

namespace {

struct LoggedDatabase {
    TempDir dir;
    std::unique_ptr<db::Connection> connection;

    LoggedDatabase() {
        auto created = db::Connection::open(dir / "live.db", db::OpenMode::CreateIfMissing);
        EXPECT_TRUE(created);
        connection = std::move(*created);
        EXPECT_TRUE(db::apply_cipher_key(*connection, test_key()));
        EXPECT_TRUE(connection->execute_batch("PRAGMA journal_mode = WAL; CREATE TABLE t (n INTEGER, pad BLOB);"));
    }

    // About one page per row: 1200 rows are past SQLite's default write-back size.
    void add_rows(int count) const {
        EXPECT_TRUE(connection->execute_batch(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(count) +
            ") INSERT INTO t SELECT x, randomblob(3000) FROM c"));
    }

    [[nodiscard]] int64_t rows() const { return *connection->query_one("SELECT count(*) FROM t")->get<int64_t>(0); }
};

TEST(LargeWrite, LogGrowsUntilTheThresholdThenIsWrittenBackOnce) {
    LoggedDatabase db;
    db::LargeWrite write(*db.connection, 2000);
    db.add_rows(1200);
    int const first = write.log_pages();
    EXPECT_GE(first, 1200);
    ASSERT_TRUE(write.finish());
    EXPECT_EQ(write.log_pages(), first); // below the threshold: nothing written back

    db.add_rows(1200);
    EXPECT_GE(write.log_pages(), first + 1200); // the default would have restarted the log
    ASSERT_TRUE(write.finish());
    EXPECT_EQ(write.log_pages(), 0);

    // Written back, the log starts over from its beginning at the next commit.
    db.add_rows(10);
    EXPECT_LT(write.log_pages(), 100);
    EXPECT_EQ(db.rows(), 2410);
}

TEST(LargeWrite, TheConnectionGetsItsOwnWriteBackSizeBack) {
    LoggedDatabase db;
    ASSERT_TRUE(db.connection->execute_batch("PRAGMA wal_autocheckpoint = 300"));
    { db::LargeWrite write(*db.connection, 1'000'000); }
    EXPECT_EQ(*db.connection->query_one("PRAGMA wal_autocheckpoint")->get<int64_t>(0), 300);

    // The automatic write-back runs again: after a large commit the log restarts.
    db.add_rows(400);
    db::LargeWrite watch(*db.connection, 1'000'000);
    db.add_rows(1);
    EXPECT_LT(watch.log_pages(), 50);
}

} // namespace
