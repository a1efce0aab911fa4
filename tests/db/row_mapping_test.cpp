// The column reader and the patch UPDATE builder on a real encrypted database.
#include "db/db_test_util.h"
#include "db/patch_update.h"
#include "db/read_columns.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;

namespace {

// Runs column reads and a generated UPDATE against a throwaway encrypted database that each test
// builds for itself, so no test sees another's rows. A test gets a row from literals or from a
// table, passes it to db::read_columns with one variable per column, and compares the values or
// the error. The UPDATE test reads its table back the same way to see what the builder wrote. The
// constructor applies the key before any statement is run on the connection.
struct Scratch {
    TempDir dir;
    // Declared after dir, so destroyed before it: the database is closed while its directory
    // object still exists.
    std::unique_ptr<db::Connection> conn;

    Scratch() {
        auto opened = db::Connection::open(dir.path() / "scratch.db", db::OpenMode::CreateIfMissing);
        EXPECT_TRUE(opened) << opened.error().message;
        conn = std::move(*opened);
        auto keyed = db::apply_cipher_key(*conn, test_key());
        EXPECT_TRUE(keyed) << keyed.error().message;
    }

    db::Row row(std::string_view sql) {
        auto found = conn->query_one(sql);
        EXPECT_TRUE(found) << found.error().message;
        return std::move(*found);
    }
};

} // namespace

TEST(ReadColumns, ReadsEachColumnInOrderAndNullAsNothing) {
    Scratch s;
    std::string id;
    std::optional<std::string> note;
    int64_t at = 0;
    // Starts at 3, so the nullopt expected below proves that a NULL column overwrites the variable
    // instead of leaving it alone.
    std::optional<int64_t> colour = 3;
    auto read = db::read_columns(s.row("SELECT 'doc', 'é', 42, NULL"), id, note, at, colour);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(id, "doc");
    EXPECT_EQ(note, "é");
    EXPECT_EQ(at, 42);
    EXPECT_EQ(colour, std::nullopt);
}

TEST(ReadColumns, RefusesStoredTextThatIsNotUtf8AndReportsAWrongTypeFirst) {
    Scratch s;
    std::string id;
    std::optional<std::string> note;
    int64_t at = 0;
    // The third case has bad text in column 0 and a wrong type in column 2, and the type is what
    // gets reported.
    struct Case {
        char const* sql;
        char const* message;
    } const cases[] = {
        {"SELECT CAST(x'ff' AS TEXT) AS id, NULL AS note, 1 AS at", "Invalid UTF-8 text at index: 0, name: id"},
        {"SELECT 'a' AS id, CAST(x'c3' AS TEXT) AS note, 1 AS at", "Invalid UTF-8 text at index: 1, name: note"},
        {"SELECT CAST(x'ff' AS TEXT) AS id, NULL AS note, 'x' AS at", "Invalid column type Text at index: 2, name: at"},
    };
    for (auto const& c : cases) {
        auto read = db::read_columns(s.row(c.sql), id, note, at);
        ASSERT_FALSE(read) << c.sql;
        EXPECT_EQ(read.error(), AppError::db(c.message)) << c.sql;
    }
}

TEST(PatchUpdate, WritesOnlyWhatTheEditSetsOrClears) {
    Scratch s;
    ASSERT_TRUE(
        s.conn->execute_batch("CREATE TABLE notes (id TEXT, title TEXT, body TEXT, colour INTEGER, stamp INTEGER);"
                              "INSERT INTO notes VALUES ('n1', 'old', 'kept', 4, 0);"
                              "INSERT INTO notes VALUES ('n2', 'other', 'other', 5, 0);"));
    db::PatchUpdate update("notes");
    update.set_if("title", std::optional<std::string>("new"));
    // An empty optional, like the default Change below, leaves body out of the UPDATE, so it stays
    // 'kept'. Only clear() writes NULL.
    update.set_if("body", std::optional<std::string>());
    update.change("colour", Change<int64_t>::clear());
    update.change("body", Change<std::string>{});
    auto changed =
        s.conn->execute(update.sql("stamp = :stamp WHERE id = :id"), update.params({{":stamp", 9}, {":id", "n1"}}));
    ASSERT_TRUE(changed) << changed.error().message;
    EXPECT_EQ(*changed, 1);
    auto rows = s.conn->query("SELECT id, title, body, colour, stamp FROM notes ORDER BY id");
    ASSERT_TRUE(rows);
    std::vector<std::string> seen;
    for (auto const& row : *rows) {
        std::string id, title, body;
        std::optional<int64_t> colour;
        int64_t stamp = 0;
        ASSERT_TRUE(db::read_columns(row, id, title, body, colour, stamp));
        seen.push_back(
            fmt::format("{} {} {} {} {}", id, title, body, colour ? std::to_string(*colour) : "null", stamp));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"n1 new kept null 9", "n2 other other 5 0"}));
}
