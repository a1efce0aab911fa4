// The library's large blocks reused from one statement to the next: records of megabytes
// written and read back whole while two connections on two threads share the kept block.
#include "db/record_blocks.h"
#include "db_test_util.h"

#include <thread>

namespace varelix::testing {
namespace {

std::unique_ptr<db::Connection> new_table(std::filesystem::path const& path) {
    auto connection = db::Connection::open(path, db::OpenMode::CreateIfMissing);
    EXPECT_TRUE(connection);
    EXPECT_TRUE(db::apply_cipher_key(**connection, test_key()));
    EXPECT_TRUE(
        (*connection)->execute_batch("CREATE TABLE t (id INTEGER PRIMARY KEY, body TEXT NOT NULL, at INTEGER)"));
    EXPECT_TRUE((*connection)->execute("INSERT INTO t (id, body, at) VALUES (1, '', 0)"));
    return std::move(*connection);
}

// Rewrites row 1 with texts of a few megabytes, each of its own bytes and size, checking
// every one as read back; false at the first that differs.
bool rewrite_and_read_back(db::Connection& connection, char seed) {
    for (int round = 0; round < 12; ++round) {
        std::string body(3'000'000 + round * 70'000, static_cast<char>(seed + round));
        body[round] = '#';
        if (!connection.execute("UPDATE t SET body = :body, at = :at WHERE id = 1", {{":body", body}, {":at", round}}))
            return false;
        auto row = connection.query_one("SELECT body FROM t WHERE id = 1");
        if (!row || row->get<std::string>(0).value_or("") != body)
            return false;
    }
    return true;
}

TEST(RecordBlocks, LargeRecordsStayWholeWhileTwoThreadsReuseTheKeptBlock) {
    TempDir dir;
    auto first = new_table(dir.path() / "a.db");
    auto second = new_table(dir.path() / "b.db");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(db::install_record_block_reuse()) << "the library started before the first connection";

    bool first_ok = false;
    bool second_ok = false;
    std::thread other([&] { second_ok = rewrite_and_read_back(*second, 'a'); });
    first_ok = rewrite_and_read_back(*first, 'A');
    other.join();
    EXPECT_TRUE(first_ok);
    EXPECT_TRUE(second_ok);
    EXPECT_GE(db::kept_record_block_bytes(), db::reused_block_bytes);
}

} // namespace
} // namespace varelix::testing
