// A large write leaves the log alone until it has grown past its threshold, has it written
// back then by a thread of the pool (or itself, once the log is far past it), and hands the
// connection back with its automatic write-back as it was.
#include "db_test_util.h"

#include "db/large_write.h"
#include "db/pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using namespace varelix;
using namespace varelix::testing;

namespace {

constexpr int64_t PAGE_SIZE = 4096;

struct LoggedDatabase {
    TempDir dir;
    db::PoolHandle pool;

    explicit LoggedDatabase(size_t connections = 2) {
        auto options = small_pool();
        options.max_size = connections;
        auto built = db::ConnectionPool::build(path(), db::OpenMode::CreateIfMissing, test_key(), options);
        EXPECT_TRUE(built) << built.error().message;
        pool = std::move(*built);
        EXPECT_TRUE((*pool->get())->execute_batch("CREATE TABLE t (n INTEGER, pad BLOB)"));
    }

    [[nodiscard]] std::filesystem::path path() const { return dir / "live.db"; }

    // About one page per row: 1200 rows are past SQLite's default write-back size.
    static void add_rows(db::Connection& connection, int count) {
        EXPECT_TRUE(connection.execute_batch(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + std::to_string(count) +
            ") INSERT INTO t SELECT x, randomblob(3000) FROM c"));
    }

    // Pages written back into the database file so far; the rest are still in the log.
    [[nodiscard]] int64_t file_pages() const {
        return static_cast<int64_t>(std::filesystem::file_size(path())) / PAGE_SIZE;
    }

    // The write-back runs on another thread: waits up to ten seconds for the file to hold
    // at least `pages` pages (the copy starts by giving the file its final size).
    [[nodiscard]] bool file_reaches(int64_t pages) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (file_pages() < pages && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return file_pages() >= pages;
    }

    // Once the whole log is written back, the next commit starts it over from its beginning.
    // A commit made while the pool's thread copies stays in the log, and the write-back that
    // the next finish() asks for takes it: commits one row at a time, as a run of large
    // writes would, for up to ten seconds, until the log starts over.
    static bool log_starts_over(db::LargeWrite& write, db::Connection& connection) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            add_rows(connection, 1);
            if (write.log_pages() < 100)
                return true;
            EXPECT_TRUE(write.finish());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
};

TEST(LargeWrite, LogGrowsUntilTheThresholdThenThePoolWritesItBack) {
    LoggedDatabase db;
    auto writer = db.pool->get();
    ASSERT_TRUE(writer);
    db::LargeWrite write(**writer, *db.pool, 2000);
    db.add_rows(**writer, 1200);
    int const first = write.log_pages();
    EXPECT_GE(first, 1200);
    ASSERT_TRUE(write.finish());
    EXPECT_EQ(write.log_pages(), first); // below the threshold: nothing asked for

    db.add_rows(**writer, 1200);
    int const second = write.log_pages();
    EXPECT_GE(second, first + 1200); // the default would have restarted the log
    ASSERT_TRUE(write.finish());
    EXPECT_EQ(write.log_pages(), second); // handed over, not written back here

    EXPECT_TRUE(db.log_starts_over(write, **writer));
    EXPECT_GE(db.file_pages(), 2400);
    EXPECT_GT(*(*writer)->query_one("SELECT count(*) FROM t")->get<int64_t>(0), 2400);
}

TEST(LargeWrite, AWriteBackAskedWhileEveryConnectionIsLentRunsOnceOneIsGivenBack) {
    LoggedDatabase db(1);
    {
        auto only = db.pool->get();
        ASSERT_TRUE(only);
        db::LargeWrite write(**only, *db.pool, 1000);
        db.add_rows(**only, 1200);
        ASSERT_TRUE(write.finish());
    }
    EXPECT_TRUE(db.file_reaches(1200));
}

TEST(LargeWrite, ALogFourTimesPastTheThresholdIsWrittenBackBeforeFinishAnswers) {
    LoggedDatabase db;
    auto writer = db.pool->get();
    ASSERT_TRUE(writer);
    db::LargeWrite write(**writer, *db.pool, 300);
    db.add_rows(**writer, 1200);
    ASSERT_TRUE(write.finish());
    EXPECT_EQ(write.log_pages(), 0);
    EXPECT_GE(db.file_pages(), 1200);
}

TEST(LargeWrite, TheConnectionGetsItsOwnWriteBackSizeBack) {
    LoggedDatabase db;
    auto connection = db.pool->get();
    ASSERT_TRUE(connection);
    ASSERT_TRUE((*connection)->execute_batch("PRAGMA wal_autocheckpoint = 300"));
    { db::LargeWrite write(**connection, *db.pool, 1'000'000); }
    EXPECT_EQ(*(*connection)->query_one("PRAGMA wal_autocheckpoint")->get<int64_t>(0), 300);

    // The automatic write-back runs again: after a large commit the log restarts.
    db.add_rows(**connection, 400);
    db::LargeWrite watch(**connection, *db.pool, 1'000'000);
    db.add_rows(**connection, 1);
    EXPECT_LT(watch.log_pages(), 50);
}

} // namespace
