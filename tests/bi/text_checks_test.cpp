// The SQL text checks that run before any engine work.
#include "bi/sql.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelix::testing {
namespace {

// Runs the two text checks in the order a query meets them: validate_query_text isolates a single
// statement, then check_read_only judges how it begins and which functions it names. Both work on
// plain text, so no engine session is opened. The table gives either the exact statement kept or
// the exact refusal, and a last test covers the limit on returned rows.
constexpr char const* SINGLE = "une seule instruction SQL est acceptée par requête";
constexpr char const* EMPTY = "la requête SQL est vide";
constexpr char const* READ_ONLY = "seules les requêtes de lecture (SELECT ou WITH) sont acceptées";

struct TextCase {
    std::string text;
    std::string statement_or_error; // the statement kept, or the refusal's text
    bool accepted;
};

TEST(BiTextChecks, OneReadOnlyStatementIsKept) {
    // Semicolons inside quotes, dollar quotes and comments do not split a statement, and block
    // comments nest. Text after the final semicolon is dropped if it is only blanks, comments or
    // more semicolons, while a comment before it stays. In $1 the dollar sign does not open a
    // quote, so the semicolon after it does split. A blocked function name is refused even inside
    // a string literal, and the message gives it in lower case.
    std::vector<TextCase> cases = {
        {"SELECT 1 ;  -- fin", "SELECT 1", true},
        {"SELECT 1; SELECT 2", SINGLE, false},
        {"SELECT ';' AS a;", "SELECT ';' AS a", true},
        {"SELECT 1 AS \"a;b\";;", "SELECT 1 AS \"a;b\"", true},
        {"SELECT $$a;b$$, $tag$ ; $tag$", "SELECT $$a;b$$, $tag$ ; $tag$", true},
        {"SELECT 1 /* ; */ -- ;\n", "SELECT 1 /* ; */ -- ;", true},
        {"SELECT E'it\\'s;' AS t", "SELECT E'it\\'s;' AS t", true},
        {"SELECT 'it''s;'", "SELECT 'it''s;'", true},
        {"SELECT $1; x", SINGLE, false},
        {"SELECT 'open; string", "SELECT 'open; string", true},
        {"  -- rien\n /* non plus */ ", EMPTY, false},
        {";", EMPTY, false},
        {"/* a /* b */ c */ SELECT 2", "/* a /* b */ c */ SELECT 2", true},
        {"select 1", "select 1", true},
        {"WITH t AS (SELECT 1) SELECT * FROM t", "WITH t AS (SELECT 1) SELECT * FROM t", true},
        {"SELECTX 1", READ_ONLY, false},
        {"SELECT_ALL 1", READ_ONLY, false},
        {"(SELECT 1)", READ_ONLY, false},
        {"VALUES (1)", READ_ONLY, false},
        {"FROM t", READ_ONLY, false},
        {"EXPLAIN SELECT 1", READ_ONLY, false},
        {"SELECT 'write_log'", "la fonction « write_log » n'est pas autorisée dans une requête d'analyse", false},
        {"SELECT * FROM Duckdb_Secrets()", "la fonction « duckdb_secrets » n'est pas autorisée dans une requête d'analyse", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto statement = bi::validate_query_text(c.text);
        // The second check needs the statement kept by the first, so it runs only on success, and
        // the refusal is read from whichever check failed.
        std::expected<void, bi::BiError> read_only;
        if (statement)
            read_only = bi::check_read_only(*statement);
        bool accepted = statement && read_only;
        EXPECT_EQ(accepted, c.accepted);
        if (accepted)
            EXPECT_EQ(*statement, c.statement_or_error);
        else
            EXPECT_EQ(statement ? read_only.error().message() : statement.error().message(), c.statement_or_error);
    }
    // The 7 bytes of the keyword and its space plus 200000 blanks give 200007, so the length is
    // measured before blanks are trimmed.
    auto too_long = bi::validate_query_text("SELECT " + std::string(200000, ' '));
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().message(), "requête trop longue (200007 octets, maximum 200000)");
}

TEST(BiTextChecks, RowCap) {
    // No value means 5000; a given value is held between 1 and 50000, so 0 becomes 1 and 42 passes
    // unchanged.
    EXPECT_EQ(bi::row_cap_of(std::nullopt), 5000u);
    EXPECT_EQ(bi::row_cap_of(0), 1u);
    EXPECT_EQ(bi::row_cap_of(100000), 50000u);
    EXPECT_EQ(bi::row_cap_of(42), 42u);
}

} // namespace
} // namespace varelix::testing
