// The database file read as one consistent state: what later commits and write-backs leave
// alone, what a reader still holding the log prevents, and what a damaged page or another key
// makes fail.
#include "db_test_util.h"

#include "db/file_snapshot.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace varelix;
using namespace varelix::testing;

namespace {

struct WalDatabase {
    TempDir dir;
    std::filesystem::path path = dir / "live.db";

    explicit WalDatabase(int rows = 200) {
        auto created = db::Connection::open(path, db::OpenMode::CreateIfMissing);
        EXPECT_TRUE(created);
        EXPECT_TRUE(db::apply_cipher_key(**created, test_key()));
        EXPECT_TRUE((*created)->execute_batch("PRAGMA journal_mode = WAL; CREATE TABLE t (n INTEGER, pad BLOB);"));
        add_rows(**created, rows);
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
    auto read = snapshot.read_checked(bytes, test_key());
    EXPECT_TRUE(read) << read.error().message;
    return bytes;
}

void flip_byte(std::filesystem::path const& path, int64_t offset) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(offset);
    char const byte = static_cast<char>(file.get());
    file.seekp(offset);
    file.put(static_cast<char>(byte ^ 0x5a));
}

// The engine's own check of every page's code: its first complaint, or "" when none.
std::string engine_check(db::Connection& connection) {
    auto rows = connection.query("PRAGMA cipher_integrity_check");
    EXPECT_TRUE(rows);
    return rows && !rows->empty() ? *rows->front().get<std::string>(0) : "";
}

} // namespace

TEST(FileSnapshot, KeepsTheStateItBeganOnThroughLaterCommitsAndWriteBacks) {
    // Large enough to be read by several threads.
    WalDatabase base(4000);
    auto reader = base.connect();
    auto folder = base.connect();
    auto writer = base.connect();
    {
        auto snapshot = db::FileSnapshot::take(*reader, *folder);
        ASSERT_TRUE(snapshot) << snapshot.error().message;
        ASSERT_TRUE(*snapshot);
        WalDatabase::add_rows(*writer, 300);
        EXPECT_TRUE(folder->execute_batch("PRAGMA wal_checkpoint(PASSIVE)"));
        EXPECT_EQ(base.rows_in(read_whole(**snapshot)), 4000);
    }
    EXPECT_FALSE(reader->in_transaction());
    // Once it is gone, the write-back goes through and the next snapshot has every row.
    auto next = db::FileSnapshot::take(*reader, *folder);
    ASSERT_TRUE(next && *next);
    EXPECT_EQ(base.rows_in(read_whole(**next)), 4300);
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

TEST(FileSnapshot, ADamagedPageFailsTheReadWhereverTheByteIs) {
    constexpr int64_t page = 4096;
    struct Case {
        char const* what;
        int rows;
        std::vector<int64_t> offsets; // from the end of the file when negative
    };
    Case const cases[] = {
        {"page 1, past the salt", 200, {100}},
        {"ciphertext", 200, {5 * page + 700}},
        {"IV", 200, {6 * page - 80 + 3}},
        {"code", 200, {6 * page - 1}},
        {"last page", 200, {-2000}},
        // Read by several threads: the damage furthest in is found first, the earliest named.
        {"two chunks apart", 4000, {-page, 3 * page + 9}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        WalDatabase base(c.rows);
        // Opened before the damage: page 1 stays in their caches, so they still open the base.
        auto reader = base.connect();
        auto folder = base.connect();
        auto const size = static_cast<int64_t>(std::filesystem::file_size(base.path));
        int64_t earliest = size;
        for (int64_t offset : c.offsets) {
            offset = offset < 0 ? size + offset : offset;
            earliest = std::min(earliest, offset);
            flip_byte(base.path, offset);
        }
        auto const page_named = fmt::format("page {}", earliest / page + 1);

        auto snapshot = db::FileSnapshot::take(*reader, *folder);
        ASSERT_TRUE(snapshot && *snapshot);
        std::string bytes((*snapshot)->size(), '\0');
        auto read = (*snapshot)->read_checked(bytes, test_key());
        ASSERT_FALSE(read);
        EXPECT_TRUE(read.error().message.ends_with(page_named)) << read.error().message;
        EXPECT_TRUE(engine_check(*reader).ends_with(page_named)) << engine_check(*reader);
    }
}

TEST(FileSnapshot, AnotherKeyFailsTheRead) {
    WalDatabase base;
    auto reader = base.connect();
    auto folder = base.connect();
    auto snapshot = db::FileSnapshot::take(*reader, *folder);
    ASSERT_TRUE(snapshot && *snapshot);
    std::string bytes((*snapshot)->size(), '\0');
    EXPECT_FALSE((*snapshot)->read_checked(bytes, test_key(8)));
    EXPECT_EQ(engine_check(*reader), "");
}
