// Rows bound from memory and read by SQL as a table: each storage class comes through as
// it is, in the rows' order, and a statement given no rows, or values that make no whole
// rows, is refused rather than reading past them.
#include "db_test_util.h"

#include "db/bound_rows.h"
#include "db/connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace varelix;
using namespace varelix::testing;

namespace {

std::unique_ptr<db::Connection> scratch_connection(TempDir const& dir) {
    auto connection = db::Connection::open(dir / "rows.db", db::OpenMode::CreateIfMissing);
    EXPECT_TRUE(connection) << connection.error().message;
    return connection ? std::move(*connection) : nullptr;
}

TEST(BoundRows, EveryStorageClassIsReadInTheRowsOrderAndWritten) {
    TempDir dir;
    auto connection = scratch_connection(dir);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute_batch("CREATE TABLE t (id BLOB, name TEXT, size INTEGER, note TEXT)"));
    Uuid const first{1, 2, 3};
    Uuid const second{4, 5, 6};
    std::string const name = "été.pdf";
    std::vector<db::ValueInPlace> values{first, name, int64_t{42}, std::nullopt,
                                         second, std::string_view("b"), int64_t{-1}, std::string_view("x")};
    db::BoundRows const rows{values, 4};

    auto insert = connection->prepare("INSERT INTO t SELECT c0, c1, c2, c3 FROM bound_rows(:rows)");
    ASSERT_TRUE(insert) << insert.error().message;
    ASSERT_TRUE(insert->bind(db::RowsInPlace{":rows", rows}));
    auto written = insert->execute();
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(*written, 2);

    auto read = connection->query("SELECT hex(id), name, size, typeof(note), note FROM t ORDER BY rowid");
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].get<std::string>(0).value_or(""), "01020300000000000000000000000000");
    EXPECT_EQ((*read)[0].get<std::string>(1).value_or(""), name);
    EXPECT_EQ((*read)[0].get<int64_t>(2).value_or(0), 42);
    EXPECT_EQ((*read)[0].get<std::string>(3).value_or(""), "null");
    EXPECT_EQ((*read)[1].get<std::string>(0).value_or(""), "04050600000000000000000000000000");
    EXPECT_EQ((*read)[1].get<int64_t>(2).value_or(0), -1);
    EXPECT_EQ((*read)[1].get<std::string>(4).value_or(""), "x");

    // A column past the rows' own reads NULL.
    auto past = connection->prepare("SELECT count(*) FROM bound_rows(:rows) WHERE c4 IS NULL AND c7 IS NULL");
    ASSERT_TRUE(past && past->bind(db::RowsInPlace{":rows", rows}));
    auto counted = past->query_all();
    ASSERT_TRUE(counted) << counted.error().message;
    EXPECT_EQ((*counted)[0].get<int64_t>(0).value_or(0), 2);
}

TEST(BoundRows, NoRowsOrBrokenRowsAreRefused) {
    TempDir dir;
    auto connection = scratch_connection(dir);
    ASSERT_TRUE(connection);

    // Not bound, or bound from SQL text: there is nothing to read.
    for (std::string_view sql : {"SELECT * FROM bound_rows(:rows)", "SELECT * FROM bound_rows('0x1234')"}) {
        auto statement = connection->prepare(sql);
        ASSERT_TRUE(statement) << sql;
        auto read = statement->query_all();
        ASSERT_FALSE(read) << sql;
        EXPECT_NE(read.error().message.find("no rows bound"), std::string::npos) << read.error().message;
    }
    // Without its argument the table has no plan.
    EXPECT_FALSE(connection->prepare("SELECT * FROM bound_rows"));

    std::vector<db::ValueInPlace> values{int64_t{1}, int64_t{2}, int64_t{3}};
    for (int columns : {0, 2, 9}) {
        db::BoundRows const rows{values, columns};
        auto statement = connection->prepare("SELECT * FROM bound_rows(:rows)");
        ASSERT_TRUE(statement && statement->bind(db::RowsInPlace{":rows", rows}));
        auto read = statement->query_all();
        ASSERT_FALSE(read) << columns;
        EXPECT_NE(read.error().message.find("whole rows"), std::string::npos) << read.error().message;
    }
}

} // namespace
