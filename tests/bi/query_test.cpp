// The query command end to end: results equal DuckDB's own over CSV and Parquet files, the
// text checks, the conversion of values, and the row cap and byte budget.
#include "bi/sql.h"
#include "bi/bi_factory.h"

#include <duckdb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varelix::testing {
namespace {

// Rows of a query run directly through DuckDB's C API, every cell as DuckDB's text (null
// stays null).
std::vector<std::vector<std::optional<std::string>>> direct_rows(std::string const& setup, std::string const& sql) {
    // A null path opens an in-memory database, new for each call. The setup statement must
    // therefore create whatever the second query reads, unless it writes to a file.
    duckdb_database database;
    duckdb_connection connection;
    EXPECT_EQ(duckdb_open(nullptr, &database), DuckDBSuccess);
    EXPECT_EQ(duckdb_connect(database, &connection), DuckDBSuccess);
    duckdb_result result;
    EXPECT_EQ(duckdb_query(connection, setup.c_str(), &result), DuckDBSuccess) << duckdb_result_error(&result);
    // The result must be released even after a failed query, and before the same variable is
    // filled again.
    duckdb_destroy_result(&result);
    EXPECT_EQ(duckdb_query(connection, sql.c_str(), &result), DuckDBSuccess) << duckdb_result_error(&result);
    std::vector<std::vector<std::optional<std::string>>> rows;
    for (idx_t row = 0; row < duckdb_row_count(&result); ++row) {
        auto& cells = rows.emplace_back();
        for (idx_t column = 0; column < duckdb_column_count(&result); ++column) {
            // Null is tested first because a std::string cannot be built from a null pointer; an
            // empty optional stands for it.
            if (duckdb_value_is_null(&result, column, row)) {
                cells.emplace_back();
                continue;
            }
            // DuckDB allocates this text and the caller owns it. It is copied into the cell, then
            // given back through duckdb_free.
            char* text = duckdb_value_varchar(&result, column, row);
            cells.emplace_back(text);
            duckdb_free(text);
        }
    }
    // Released in reverse order of creation: result, connection, database.
    duckdb_destroy_result(&result);
    duckdb_disconnect(&connection);
    duckdb_close(&database);
    return rows;
}

// Compares by position, so both sides must return their rows in the same order. The size
// assertions end the function early, which keeps the indexing below within bounds.
void expect_same_rows(nlohmann::ordered_json const& ours, std::vector<std::vector<std::optional<std::string>>> const& direct) {
    ASSERT_EQ(ours.size(), direct.size());
    for (std::size_t row = 0; row < direct.size(); ++row) {
        ASSERT_EQ(ours[row].size(), direct[row].size());
        for (std::size_t column = 0; column < direct[row].size(); ++column) {
            auto const& cell = ours[row][column];
            auto const& expected = direct[row][column];
            SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
            // The JSON type of our cell picks the comparison. Numbers are compared as doubles
            // because the texts may differ for one value, such as 10.5 and 10.50; booleans are
            // turned into DuckDB's words; dates and strings must match exactly. A null of ours
            // where DuckDB has a value reaches the last branch, where get throws and fails the
            // test.
            if (!expected)
                EXPECT_TRUE(cell.is_null());
            else if (cell.is_number())
                EXPECT_DOUBLE_EQ(cell.get<double>(), std::stod(*expected));
            else if (cell.is_boolean())
                EXPECT_EQ(cell.get<bool>() ? "true" : "false", *expected);
            else
                EXPECT_EQ(cell.get<std::string>(), *expected);
        }
    }
}

TEST(BiQuery, ResultsEqualDuckDbRunDirectlyOverCsvAndParquet) {
    BiSession session;
    // The M03 line has an empty quantity, which is read as NULL. The grouped query then gives
    // 37.25 for M01 (2 × 10.5 + 5 × 3.25), 76.75 for M02, and for M03 a null sum with a count of
    // 1.
    auto csv = session.granted_file("ventes.csv", "jour,magasin,produit,quantite,prix\n"
                                                  "2025-01-03,M01,P1,2,10.5\n2025-01-03,M02,P2,1,3.25\n"
                                                  "2025-02-11,M01,P2,5,3.25\n2025-02-12,M03,P3,,99.99\n"
                                                  "2025-03-01,M02,P1,7,10.5\n");
    auto parquet = (session.user_dir() / "produits.parquet").string();
    // DuckDB itself writes the Parquet file, as the setup statement. The "SELECT 1" only fills the
    // second query that direct_rows runs, which is why exactly one row is expected.
    auto made = direct_rows("COPY (SELECT * FROM (VALUES ('P1', 'Lampe', true), ('P2', 'Vase', false), "
                            "('P3', 'Plaid', NULL)) t(sku, nom, actif)) TO '" + parquet + "' (FORMAT PARQUET)",
                            "SELECT 1");
    ASSERT_EQ(made.size(), 1u);
    // The file was not made by granted_file, so it needs its own grant before the command may read
    // it.
    session.grant(parquet);

    // The tables carry the same names as the sources given to the command, so one SQL text runs
    // unchanged on both sides.
    auto setup = "CREATE TABLE ventes AS SELECT * FROM read_csv_auto('" + csv + "');"
                 "CREATE TABLE produits AS SELECT * FROM read_parquet('" + parquet + "');";
    // The first query has no ORDER BY and relies on rows coming back in file order; the others
    // that can return several rows sort them. Together they cover a join, grouping, a date
    // function, a null boolean and a null number.
    std::vector<std::string> queries = {
        "SELECT * FROM ventes",
        "SELECT * FROM produits ORDER BY sku",
        "SELECT magasin, sum(quantite * prix) AS ca, count(*) AS n FROM ventes GROUP BY magasin ORDER BY magasin",
        "SELECT v.jour, p.nom, p.actif, v.quantite FROM ventes v JOIN produits p ON p.sku = v.produit ORDER BY v.jour, p.nom",
        "WITH m AS (SELECT date_trunc('month', jour) AS mois, avg(prix) AS moyen FROM ventes GROUP BY 1) "
        "SELECT strftime(mois, '%Y-%m') AS mois, round(moyen, 3) FROM m ORDER BY 1",
        "SELECT produit, quantite IS NULL AS manque FROM ventes ORDER BY produit, jour",
    };
    for (auto const& sql : queries) {
        SCOPED_TRACE(sql);
        auto ours = session.ok("cmd_bi_query",
                               BiSession::query(sql, {BiSession::csv("ventes", csv), BiSession::parquet("produits", parquet)}));
        expect_same_rows(ours["rows"], direct_rows(setup, sql));
        EXPECT_EQ(ours["row_count"], ours["rows"].size());
        EXPECT_FALSE(ours["truncated"]);
    }
}

TEST(BiQuery, AnswerShapeAndColumnTypes) {
    BiSession session;
    auto answer = session.ok("cmd_bi_query", BiSession::query("select 1"));
    // As an ordered list, the keys check the order of the answer's fields as well as their names.
    std::vector<std::string> keys;
    for (auto const& [key, value] : answer.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"columns", "rows", "row_count", "truncated", "duration_ms"}));
    EXPECT_EQ(answer["columns"].dump(), R"([{"name":"1","data_type":"INTEGER"}])");
    EXPECT_EQ(answer["rows"].dump(), "[[1]]");

    // One column for each conversion rule. Integers stay numbers up to 9007199254740991, the last
    // below 2^53, and become text from the next one on, as does a decimal too long for a double.
    // Infinities and NaN have no JSON number, so they are text. A timestamp shows no fraction when
    // it is zero, six digits for .5 and nine for the nanosecond type; the zoned one ends in Z.
    auto typed = session.ok("cmd_bi_query", BiSession::query(
        "SELECT 9007199254740991::BIGINT AS a, 9007199254740992::BIGINT AS b, 9007199254740992::HUGEINT AS c, "
        "12.30::DECIMAL(18,2) AS d, 123456789012345678901234.56::DECIMAL(38,2) AS e, 'inf'::DOUBLE AS f, "
        "'-inf'::DOUBLE AS g, 'nan'::DOUBLE AS h, TIMESTAMP '2025-03-04 00:00:00' AS i, "
        "TIMESTAMP '2025-03-04 10:11:12.5' AS j, '2025-03-04 10:11:12.000000001'::TIMESTAMP_NS AS k, "
        "TIMESTAMPTZ '2025-03-04 10:11:12+00' AS l, DATE '2024-02-29' AS m, NULL AS n, 0.1::FLOAT AS o, "
        "[1, 2] AS p, -0.05::DECIMAL(4,2) AS q"));
    EXPECT_EQ(typed["rows"][0].dump(),
              R"([9007199254740991,"9007199254740992","9007199254740992",12.3,"123456789012345678901234.56","inf",)"
              R"("-inf","NaN","2025-03-04T00:00:00","2025-03-04T10:11:12.500000","2025-03-04T10:11:12.000000001",)"
              R"("2025-03-04T10:11:12Z","2024-02-29",null,0.1,"[1, 2]",-0.05])");
    // Type names keep a decimal's width and scale, but a list is just LIST, without its element
    // type.
    std::vector<std::string> types;
    for (auto const& column : typed["columns"])
        types.push_back(column["data_type"]);
    EXPECT_EQ(types, (std::vector<std::string>{"BIGINT", "BIGINT", "HUGEINT", "DECIMAL(18,2)", "DECIMAL(38,2)", "DOUBLE",
                                               "DOUBLE", "DOUBLE", "TIMESTAMP", "TIMESTAMP", "TIMESTAMP_NS",
                                               "TIMESTAMP WITH TIME ZONE", "DATE", "INTEGER" /* DuckDB's type of a bare NULL */, "FLOAT", "LIST",
                                               "DECIMAL(4,2)"}));
}

TEST(BiQuery, SyntaxErrorsAndParametersAreRefusedByTheEngine) {
    BiSession session;
    auto syntax = session.error("cmd_bi_query", BiSession::query("SELECT FROM WHERE 1"));
    EXPECT_EQ(syntax["kind"], "Query");
    auto message = syntax["message"].get<std::string>();
    EXPECT_NE(message.find("syntax error"), std::string::npos) << message;
    // This prefix must not show in a message given to the user.
    EXPECT_EQ(message.find("bi_probe_"), std::string::npos) << message;

    // Both placeholder forms, $1 and ?, are refused with the same kind as a syntax error, as no
    // values are supplied for them.
    auto parameter = session.error("cmd_bi_query", BiSession::query("SELECT $1 AS x"));
    EXPECT_EQ(parameter["kind"], "Query");
    EXPECT_EQ(session.error("cmd_bi_query", BiSession::query("SELECT ?"))["kind"], "Query");
    // A trailing comment does not swallow what the runner adds around the statement.
    EXPECT_EQ(session.ok("cmd_bi_query", BiSession::query("SELECT [1] AS l -- fin"))["rows"].dump(), R"([["[1]"]])");
}

TEST(BiQuery, RowCapAndByteBudgetTruncateOnlyWhenRowsAreLeftOut) {
    BiSession session;
    // The cap goes inside "input", next to the SQL. A null cap stands for the default, which the
    // first two cases show to be 5,000.
    auto run = [&](std::string sql, nlohmann::json max_rows) {
        auto args = BiSession::query(std::move(sql));
        args["input"]["max_rows"] = std::move(max_rows);
        return session.ok("cmd_bi_query", args);
    };
    struct Case {
        std::string sql;
        nlohmann::json max_rows;
        std::size_t rows;
        bool truncated;
    };
    // A cap of 0 is raised to 1 and one of 100,000 lowered to 50,000. Reaching a limit is not
    // enough to report truncation: 5,000 rows under a cap of 5,000 are complete. Likewise the last
    // case crosses the byte budget on its 513th row, but no row remains after it, so truncated is
    // false.
    std::vector<Case> cases = {
        {"SELECT * FROM range(5001)", nullptr, 5000, true},
        {"SELECT * FROM range(5000)", nullptr, 5000, false},
        {"SELECT * FROM range(3)", 0, 1, true},
        {"SELECT * FROM range(60000)", 100000, 50000, true},
        {"SELECT * FROM range(3000) UNION ALL SELECT * FROM range(3000)", 6000, 6000, false},
        // 512 strings of 64 KiB fill the budget exactly; the 513th crosses it and is kept.
        {"SELECT repeat('x', 65536) FROM range(600)", nullptr, 513, true},
        {"SELECT repeat('x', 65536) FROM range(513)", nullptr, 513, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.sql);
        auto answer = run(c.sql, c.max_rows);
        EXPECT_EQ(answer["rows"].size(), c.rows);
        EXPECT_EQ(answer["truncated"], c.truncated);
    }
    // 75,000 bytes of a three-byte character: cut to whole characters within 65,536 bytes.
    auto cut = run("SELECT repeat('€', 25000) AS s", nullptr)["rows"][0][0].get<std::string>();
    // 21,845 characters of three bytes make 65,535 bytes. The one byte left cannot hold another,
    // and the ellipsis is added on top of the limit.
    std::string expected;
    for (int i = 0; i < 21845; ++i)
        expected += "€";
    EXPECT_EQ(cut, expected + "…");
}

} // namespace
} // namespace varelix::testing
