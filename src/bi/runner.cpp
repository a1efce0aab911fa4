// The probed run of one statement and the conversion of its rows to JSON.
#include "bi/runner.h"

#include "bi/values.h"

#include <fmt/format.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

namespace varelix::bi {

namespace {

// The token is `bi_probe_` plus 32 hex digits from 16 random bytes, so the probe's error can be
// recognised by searching for it in the message. Hex digits and underscores need no escaping
// inside the SQL quotes.
std::expected<std::string, BiError> probe_token() {
    std::array<unsigned char, 16> bytes{};
    if (getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        return std::unexpected(BiError::internal(fmt::format("rng: {}", std::strerror(errno))));
    static constexpr char digits[] = "0123456789abcdef";
    std::string token = "bi_probe_";
    for (auto byte : bytes) {
        // High half first: byte 0xa7 appends `a`, then `7`.
        token += digits[byte >> 4];
        token += digits[byte & 0xf];
    }
    return token;
}

// The statement parses: a batch that starts with a failing probe fails on the probe, since
// DuckDB parses the whole batch before it runs anything.
std::expected<void, BiError> prove_single_parse(duckdb_connection connection, BiWatchdog const& watchdog,
                                                std::string const& statement) {
    auto token = probe_token();
    if (!token)
        return std::unexpected(token.error());
    // A message holding the token means the whole text parsed and execution stopped at the probe,
    // before the statement ran. Any other message comes from a parse failure or from a deadline
    // that passed meanwhile.
    auto probe = run_batch(connection, fmt::format("SELECT error('{}');\n{}", *token, statement), &watchdog);
    if (probe)
        return std::unexpected(BiError::internal("la sonde d'analyse syntaxique n'a pas interrompu le lot"));
    if (probe.error().message().find(*token) != std::string::npos)
        return {};
    // Running the statement without the probe gives an error whose text and positions refer to it
    // alone. A success here contradicts the failed batch, so it ends as an internal error.
    auto alone = run_batch(connection, statement, &watchdog);
    if (!alone)
        return std::unexpected(alone.error());
    return std::unexpected(BiError::internal("analyse syntaxique incohérente de la requête"));
}

// Owns one prepared handle and destroys it on every exit, including after a failed prepare, whose
// error text belongs to the handle. A copy would destroy the same handle twice.
struct Prepared {
    duckdb_prepared_statement statement = nullptr;
    ~Prepared() { duckdb_destroy_prepare(&statement); }
};

// DuckDB wants a result destroyed even when execution failed. The error text lives inside it, so
// it must be copied out before this goes away.
struct Result {
    duckdb_result result{};
    ~Result() { duckdb_destroy_result(&result); }
};

struct Chunk {
    duckdb_data_chunk chunk;
    ~Chunk() { duckdb_destroy_data_chunk(&chunk); }
};

// Tells whether rows remain from chunk `from` onwards. Empty chunks are passed over, so they never
// make a complete result look truncated.
bool later_chunks_have_rows(duckdb_result& result, idx_t from) {
    for (idx_t index = from; index < duckdb_result_chunk_count(result); ++index) {
        Chunk chunk{duckdb_result_get_chunk(result, index)};
        if (chunk.chunk && duckdb_data_chunk_get_size(chunk.chunk) > 0)
            return true;
    }
    return false;
}

// Appends rows to `out` until the result ends, `row_cap` is reached or the byte budget is crossed.
// There is one reader per column for the whole result, and each must be attached to the current
// chunk's vector before any read, because the chunk is freed at the end of its iteration.
void collect_rows(duckdb_result& result, std::size_t row_cap, QueryRows& out) {
    auto column_count = duckdb_column_count(&result);
    std::vector<ColumnReader> readers;
    for (idx_t column = 0; column < column_count; ++column)
        readers.push_back(ColumnReader(&result, column));
    std::size_t budget = 0;
    auto chunk_count = duckdb_result_chunk_count(result);
    for (idx_t index = 0; index < chunk_count; ++index) {
        Chunk chunk{duckdb_result_get_chunk(result, index)};
        if (!chunk.chunk)
            break;
        auto size = duckdb_data_chunk_get_size(chunk.chunk);
        if (size == 0)
            continue;
        // Reached when the cap was filled exactly by earlier chunks and this one still has rows.
        // With a cap of 2048 and one chunk of 2048 rows, the loop ends without coming here and
        // `truncated` stays false.
        if (out.rows.size() == row_cap) {
            out.truncated = true;
            return;
        }
        // At least 1, since empty chunks and a full `out` were handled above. With a cap of 3000
        // and two chunks of 2048, the second gives 952 rows and the check after the loop marks
        // truncation.
        auto n = std::min<std::size_t>(size, row_cap - out.rows.size());
        for (idx_t column = 0; column < column_count; ++column)
            readers[column].attach(duckdb_data_chunk_get_vector(chunk.chunk, column));
        for (std::size_t row = 0; row < n; ++row) {
            auto cells = nlohmann::ordered_json::array();
            for (auto& reader : readers) {
                auto cell = reader.read(row);
                if (cell.is_string()) {
                    auto& text = cell.get_ref<std::string&>();
                    if (text.size() > LONGEST_KEPT_STRING)
                        text = cut_long_string(text);
                    // A cut string can be up to 3 bytes over the limit because of its ellipsis;
                    // the charge stays at 65536.
                    budget += std::min(text.size(), LONGEST_KEPT_STRING);
                } else {
                    budget += NON_STRING_COST;
                }
                cells.push_back(std::move(cell));
            }
            out.rows.push_back(std::move(cells));
            // Checked after the row is stored, so even one huge row is returned. With a single
            // column of 65536-byte strings, 512 rows exactly meet the budget and the 513th crosses
            // it.
            if (budget > ROW_BYTE_BUDGET) {
                // The row that crossed the budget is kept; only rows left behind truncate.
                out.truncated = row + 1 < size || later_chunks_have_rows(result, index + 1);
                return;
            }
        }
        if (n < size) {
            out.truncated = true;
            return;
        }
    }
}

} // namespace

// `text[end]` is the first byte to be dropped. While it is a UTF-8 continuation byte, the cut
// would split a character, so `end` moves back to that character's first byte. An `é` on bytes
// 65535 and 65536 is dropped whole: 65535 bytes stay, and the ellipsis brings the result to 65538.
std::string cut_long_string(std::string_view text) {
    if (text.size() <= LONGEST_KEPT_STRING)
        return std::string(text);
    std::size_t end = LONGEST_KEPT_STRING;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "…";
}

std::expected<QueryRows, BiError> run_probed_query(duckdb_connection connection, BiWatchdog const& watchdog,
                                                   std::string const& statement, std::size_t row_cap) {
    if (auto deadline = watchdog.check_deadline(); !deadline)
        return std::unexpected(deadline.error());
    if (auto parsed = prove_single_parse(connection, watchdog, statement); !parsed)
        return std::unexpected(parsed.error());

    // The probe only shows that the text parses; `duckdb_prepare` then refuses a text holding
    // several statements.
    Prepared prepared;
    if (duckdb_prepare(connection, statement.c_str(), &prepared.statement) != DuckDBSuccess) {
        char const* text = duckdb_prepare_error(prepared.statement);
        return std::unexpected(watchdog.error_from_duckdb(text ? text : "prepare failed"));
    }
    // No value is ever bound to the user's statement.
    if (auto params = duckdb_nparams(prepared.statement); params > 0)
        return std::unexpected(BiError::query(
            fmt::format("Invalid Input Error: the statement expects {} parameter(s) and none were given", params)));

    QueryRows out;
    // Names and types come from the original statement, so a column cast to text below is still
    // reported with its own type.
    auto column_count = duckdb_prepared_statement_column_count(prepared.statement);
    std::string projection;
    bool needs_text = false;
    for (idx_t column = 0; column < column_count; ++column) {
        auto type = duckdb_prepared_statement_column_logical_type(prepared.statement, column);
        out.columns.push_back({duckdb_prepared_statement_column_name(prepared.statement, column), duckdb_type_name(type)});
        bool direct = has_direct_json_form(duckdb_get_type_id(type));
        duckdb_destroy_logical_type(&type);
        needs_text = needs_text || !direct;
        // Positions are used instead of names, so duplicate or unnamed columns cause no ambiguity.
        // If the first column is direct and the second is not, the projection is `#1, CAST(#2 AS
        // VARCHAR)`.
        projection += fmt::format("{}{}", column ? ", " : "",
                                  direct ? fmt::format("#{}", column + 1) : fmt::format("CAST(#{} AS VARCHAR)", column + 1));
    }
    // Nested, temporal and binary values reach the page as DuckDB's own text of them.
    Prepared as_text;
    if (needs_text) {
        // The line breaks around the statement matter: without the second one, a trailing `--`
        // comment would swallow the closing parenthesis.
        auto wrapped = fmt::format("SELECT {} FROM (\n{}\n) AS bi_result", projection, statement);
        if (duckdb_prepare(connection, wrapped.c_str(), &as_text.statement) != DuckDBSuccess) {
            char const* text = duckdb_prepare_error(as_text.statement);
            return std::unexpected(watchdog.error_from_duckdb(text ? text : "prepare failed"));
        }
    }

    Result result;
    if (duckdb_execute_prepared(needs_text ? as_text.statement : prepared.statement, &result.result) != DuckDBSuccess) {
        char const* text = duckdb_result_error(&result.result);
        return std::unexpected(watchdog.error_from_duckdb(text ? text : "execution failed"));
    }
    // A cap of 0 is raised to 1.
    collect_rows(result.result, std::max<std::size_t>(row_cap, 1), out);
    return out;
}

} // namespace varelix::bi
