// A long text inserted as a placeholder of its length and written in place: it reads back as
// the text written, of its storage class in a strict table, and a write past its end is
// refused rather than growing or cutting it. The writer is closed before the commit, which
// it would otherwise hold off.
#include "db_test_util.h"

#include "db/connection.h"
#include "db/text_in_place.h"

#include <gtest/gtest.h>

#include <string>

using namespace varelix;
using namespace varelix::testing;

TEST(TextInPlace, APlaceholderFilledInPiecesReadsBackAsTheText) {
    TempDir dir;
    auto opened = db::Connection::open(dir / "text.db", db::OpenMode::CreateIfMissing);
    ASSERT_TRUE(opened) << opened.error().message;
    auto& connection = **opened;
    ASSERT_TRUE(connection.execute_batch("CREATE TABLE t (id INTEGER PRIMARY KEY, body TEXT NOT NULL) STRICT"));
    std::string const text = std::string(3 << 20, 'x') + "é fin";
    auto begun = connection.begin(db::TransactionKind::Immediate);
    ASSERT_TRUE(begun);
    {
        auto placeholder = db::ZeroText::make(text.size());
        ASSERT_TRUE(placeholder);
        EXPECT_EQ(placeholder->text().size(), text.size());
        auto statement = connection.prepare("INSERT INTO t (body) VALUES (:body)");
        ASSERT_TRUE(statement);
        ASSERT_TRUE(statement->bind(db::TextInPlace{":body", placeholder->text()}));
        ASSERT_TRUE(statement->execute());
    }
    {
        auto writer = db::TextWriter::open(connection, "t", "body", connection.last_insert_rowid());
        ASSERT_TRUE(writer) << writer.error().message;
        for (size_t at = 0; at < text.size(); at += 1'000'003)
            ASSERT_TRUE(writer->write(std::string_view(text).substr(at, 1'000'003)));
        EXPECT_EQ(writer->written(), static_cast<int64_t>(text.size()));
        EXPECT_FALSE(writer->write("!"));
    }
    ASSERT_TRUE(begun->commit());

    auto row = connection.query_one("SELECT body, typeof(body), length(CAST(body AS BLOB)) FROM t");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->get<std::string>(0).value(), text);
    EXPECT_EQ(row->get<std::string>(1).value(), "text");
    EXPECT_EQ(row->get<int64_t>(2).value(), static_cast<int64_t>(text.size()));
}
