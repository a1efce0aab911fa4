// The database file read as one consistent state: what later commits and write-backs leave
// alone, what a reader still holding the log prevents, and what a damaged page makes fail.
#include "db_test_util.h"

#include "db/file_snapshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace varelix;
using namespace varelix::testing;

namespace {

struct WalDatabase {
    TempDir dir;
    std::filesystem::path path = dir / "live.db";

    WalDatabase() {
        auto created = db::Connection::open(path, db::OpenMode::CreateIfMissing);
        EXPECT_TRUE(created);
        EXPECT_TRUE(db::apply_cipher_key(**created, test_key()));
        EXPECT_TRUE((*created)->execute_batch("PRAGMA journal_mode = WAL; CREATE TABLE t (n INTEGER, pad BLOB);"));
        add_rows(**created, 200);
        EXPECT_TRUE((*created)->execute_batch("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    [[nodiscard]] std::unique_ptr<db::Connection> connect() const {
        auto connection = keyed_connection(path);
        EXPECT_TRUE(connection->execute_batch("PRAGMA journal_mode = WAL"));
        return connection;
    }

    static void add_rows(db::Connection& connection, int count) {
        EXPECT_TRUE(connection.execute_batch("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                                             std::to_string(count) + ") INSERT INTO t SELECT x, randomblob(3000) FROM c"));
    }

    // The rows of a database made of `bytes`, opened with the same key.
    [[nodiscard]] int64_t rows_in(std::string const& bytes) const {
        auto copy = dir / "copy.db";
        std::filesystem::remove(copy);
        std::ofstream(copy, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        auto connection = keyed_connection(copy);
        return *connection->query_one("SELECT count(*) FROM t")->get<int64_t>(0);
    }
};

std::string read_whole(db::FileSnapshot const& snapshot) {
    std::string bytes(snapshot.size(), '\0');
    EXPECT_TRUE(snapshot.read(bytes));
    return bytes;
}

} // namespace

TEST(FileSnapshot, KeepsTheStateItBeganOnThroughLaterCommitsAndWriteBacks) {
    WalDatabase base;
    auto reader = base.connect();
    auto folder = base.connect();
    auto writer = base.connect();
    {
        auto snapshot = db::FileSnapshot::take(*reader, *folder);
        ASSERT_TRUE(snapshot) << snapshot.error().message;
        ASSERT_TRUE(*snapshot);
        WalDatabase::add_rows(*writer, 300);
        EXPECT_TRUE(folder->execute_batch("PRAGMA wal_checkpoint(PASSIVE)"));
        EXPECT_TRUE((*snapshot)->verify_pages());
        EXPECT_EQ(base.rows_in(read_whole(**snapshot)), 200);
    }
    EXPECT_FALSE(reader->in_transaction());
    // Once it is gone, the write-back goes through and the next snapshot has every row.
    auto next = db::FileSnapshot::take(*reader, *folder);
    ASSERT_TRUE(next && *next);
    EXPECT_EQ(base.rows_in(read_whole(**next)), 500);
}

TEST(FileSnapshot, NoneWhileAnotherReaderHoldsFramesTheFileLacks) {
    WalDatabase base;
    auto writer = base.connect();
    auto holder = base.connect();
    WalDatabase::add_rows(*writer, 10);
    ASSERT_TRUE(holder->execute_batch("BEGIN"));
    ASSERT_TRUE(holder->query_one("SELECT count(*) FROM t"));
    WalDatabase::add_rows(*writer, 10);
    auto reader = base.connect();
    auto folder = base.connect();
    auto snapshot = db::FileSnapshot::take(*reader, *folder);
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(*snapshot);
    EXPECT_FALSE(reader->in_transaction());
}

TEST(FileSnapshot, ADamagedPageFailsTheCheck) {
    WalDatabase base;
    {
        std::fstream file(base.path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(5 * 4096 + 700);
        char const byte = static_cast<char>(file.get());
        file.seekp(5 * 4096 + 700);
        file.put(static_cast<char>(byte ^ 0x5a));
    }
    auto reader = base.connect();
    auto folder = base.connect();
    auto snapshot = db::FileSnapshot::take(*reader, *folder);
    ASSERT_TRUE(snapshot && *snapshot);
    auto checked = (*snapshot)->verify_pages();
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().message.find("page 6"), std::string::npos) << checked.error().message;
}
