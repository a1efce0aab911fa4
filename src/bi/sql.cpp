// Checks of a dashboard query's text and the blocking body of the query command.
#include "bi/sql.h"

#include "core/unicode_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <limits>
#include <set>

namespace varelix::bi {

namespace {

// Vets the SQL text byte by byte before DuckDB sees it, then carries out the whole request.
// validate_query_text steps over comments and quoted runs, so a semicolon inside them does not end
// the statement; check_read_only then judges the text it returns, so it has to come second.
// run_bi_query calls both, checks the source list, opens a session, loads the sources, locks the
// session and runs the statement. The text checks keep no state, and the database and its watchdog
// live for one call.
bool is_identifier_byte(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }
bool is_space_byte(unsigned char c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// Past a "--" or nested "/* */" comment starting at `at`, or `at` itself when none starts
// there.
std::size_t skip_comment(std::string_view text, std::size_t at) {
    if (text.substr(at, 2) == "--") {
        // Stops on the newline, not past it; callers skip that as white space.
        auto end = text.find('\n', at);
        return end == std::string_view::npos ? text.size() : end;
    }
    if (text.substr(at, 2) != "/*")
        return at;
    int depth = 0;
    std::size_t i = at;
    while (i < text.size()) {
        if (text.substr(i, 2) == "/*") {
            ++depth;
            i += 2;
        } else if (text.substr(i, 2) == "*/") {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return text.size();
}

// The end (past the closing quote) of a quoted run opened at `at`; npos when not closed.
std::size_t quoted_end(std::string_view text, std::size_t at, char quote, bool backslash_escapes) {
    std::size_t i = at + 1;
    while (i < text.size()) {
        // A backslash takes the next byte with it, so \' does not close the run.
        if (backslash_escapes && text[i] == '\\') {
            i += 2;
            continue;
        }
        if (text[i] == quote) {
            // A doubled quote stands for one quote character: 'it''s' is a single run.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return std::string_view::npos;
}

// Must stay in lower case, because check_read_only searches a lowered copy of the statement.
constexpr std::array<std::string_view, 5> DENIED_FUNCTIONS = {"enable_logging", "disable_logging", "write_log",
                                                              "truncate_duckdb_logs", "duckdb_secrets"};

} // namespace

std::expected<std::string, BiError> validate_query_text(std::string_view text) {
    if (text.size() > MAX_QUERY_BYTES)
        return std::unexpected(BiError::invalid_input(
            fmt::format("requête trop longue ({} octets, maximum {})", text.size(), MAX_QUERY_BYTES)));
    std::size_t first_terminator = std::string_view::npos;
    bool content = false, unclosed = false;
    std::size_t i = 0;
    while (i < text.size() && !unclosed) {
        auto c = static_cast<unsigned char>(text[i]);
        if (is_space_byte(c)) {
            ++i;
            continue;
        }
        // Comments are skipped before content is set, so a text made only of comments counts as
        // empty.
        if (auto past = skip_comment(text, i); past != i) {
            i = past;
            continue;
        }
        if (c == ';') {
            // Only the first terminator is kept as the cut: "SELECT 1;;" is accepted and yields
            // "SELECT 1".
            if (first_terminator == std::string_view::npos)
                first_terminator = i;
            ++i;
            continue;
        }
        // White space, comments and further semicolons were handled above, so whatever arrives
        // here after a terminator begins a second statement.
        if (first_terminator != std::string_view::npos)
            return std::unexpected(BiError::invalid_input("une seule instruction SQL est acceptée par requête"));
        content = true;
        std::size_t end = i + 1;
        if (c == '"') {
            end = quoted_end(text, i, '"', false);
        } else if (c == '\'') {
            // Backslashes escape only in E'...' strings, and the e must stand alone: in "SELECT
            // E'a\'b'" it follows a space and counts, whereas an e that ends a longer word does
            // not.
            bool escape = i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E') &&
                          (i == 1 || !is_identifier_byte(static_cast<unsigned char>(text[i - 2])));
            end = quoted_end(text, i, '\'', escape);
        } else if (c == '$' && (i == 0 || !is_identifier_byte(static_cast<unsigned char>(text[i - 1])))) {
            std::size_t k = i + 1;
            while (k < text.size() && is_identifier_byte(static_cast<unsigned char>(text[k])))
                ++k;
            // A dollar quote opens with $$ or $tag$. A digit after the first dollar marks a
            // parameter such as $1, which is passed over as ordinary text.
            bool opens = k < text.size() && text[k] == '$' &&
                         !(i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])));
            if (opens) {
                auto tag = text.substr(i, k + 1 - i);
                // The same tag closes the run. For $t$a;b$t$ at 0, k is 2, the search starts at 3
                // and finds 6, and end becomes 9, so the semicolon inside is never seen as a
                // terminator.
                auto close = text.find(tag, k + 1);
                end = close == std::string_view::npos ? close : close + tag.size();
            }
        }
        if (end == std::string_view::npos)
            unclosed = true;
        else
            i = end;
    }
    // An unclosed quote leaves the end of the statement unknown, so the whole text is passed on
    // for DuckDB's parser to judge. No terminator can precede it, since content after one was
    // already refused.
    if (unclosed)
        return trim_white_space(text);
    if (!content)
        return std::unexpected(BiError::invalid_input("la requête SQL est vide"));
    // Without a terminator the position is npos and substr keeps the whole text. Comments after a
    // terminator are dropped.
    return trim_white_space(text.substr(0, first_terminator));
}

std::expected<void, BiError> check_read_only(std::string_view statement) {
    // Skips leading white space and comments, so the word judged is the first one of the statement
    // itself. A statement opening with a parenthesis gives an empty word and is refused.
    std::size_t i = 0;
    while (i < statement.size()) {
        if (is_space_byte(static_cast<unsigned char>(statement[i]))) {
            ++i;
            continue;
        }
        auto past = skip_comment(statement, i);
        if (past == i)
            break;
        i = past;
    }
    std::size_t end = i;
    while (end < statement.size() && std::isalpha(static_cast<unsigned char>(statement[end])))
        ++end;
    std::string word;
    for (auto c : statement.substr(i, end - i))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The word must end where the letters end: "SELECT1" and "WITH_x" are refused although their
    // letters match.
    bool cut_clean = end == statement.size() || !is_identifier_byte(static_cast<unsigned char>(statement[end]));
    if (!cut_clean || (word != "SELECT" && word != "WITH"))
        return std::unexpected(BiError::invalid_input("seules les requêtes de lecture (SELECT ou WITH) sont acceptées"));

    std::string lower(statement);
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A plain substring search, because a SELECT can name these functions too. It also covers
    // quoted names, literals and comments, so a literal that contains one of the names is refused
    // as well.
    for (auto denied : DENIED_FUNCTIONS)
        if (lower.find(denied) != std::string::npos)
            return std::unexpected(BiError::invalid_input(
                fmt::format("la fonction « {} » n'est pas autorisée dans une requête d'analyse", denied)));
    return {};
}

std::size_t row_cap_of(std::optional<uint32_t> max_rows) {
    if (!max_rows)
        return DEFAULT_ROW_CAP;
    // Out-of-range requests are adjusted, not refused: 0 becomes 1 and 60000 becomes 50000.
    return std::clamp<std::size_t>(*max_rows, 1, MAX_ROW_CAP);
}

std::expected<void, BiError> validate_source_list(std::vector<BiSource> const& sources) {
    if (sources.size() > MAX_SOURCES)
        return std::unexpected(
            BiError::invalid_input(fmt::format("trop de sources ({}, maximum {})", sources.size(), MAX_SOURCES)));
    std::set<std::string> seen;
    for (auto const& source : sources) {
        auto const& name = source_name(source);
        if (auto valid = validate_source_name(name); !valid)
            return valid;
        std::string lower(name);
        for (auto& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // insert reports false when the lowered name is already there. DuckDB table names ignore
        // case, so "Ventes" and "ventes" would collide when the second table is created.
        if (!seen.insert(lower).second)
            return std::unexpected(BiError::invalid_input(fmt::format("nom de source en double : « {} »", name)));
    }
    return {};
}

std::expected<BiQueryResult, BiError> run_bi_query(BiQueryInput const& input, SourceAccessPolicy const& policy) {
    auto settings = bi_engine_settings_default();
    auto statement = validate_query_text(input.sql);
    if (!statement)
        return std::unexpected(statement.error());
    if (auto read_only = check_read_only(*statement); !read_only)
        return std::unexpected(read_only.error());
    // The reported duration starts here, after the text checks, and so includes opening the
    // session and loading the sources.
    auto started = std::chrono::steady_clock::now();
    if (auto sources = validate_source_list(input.sources); !sources)
        return std::unexpected(sources.error());
    auto row_cap = row_cap_of(input.max_rows);

    auto database = open_bi_session(settings);
    if (!database)
        return std::unexpected(database.error());
    auto connection = (*database)->connection();
    // Declared after the database, so it is destroyed, and its thread stopped, before the
    // connection closes on any return.
    auto watchdog = BiWatchdog::spawn((*database)->interrupt_point(), settings.time_limit);
    if (!watchdog)
        return std::unexpected(watchdog.error());
    // The steps that DuckDB may have to interrupt are gathered in one lambda, so success and
    // failure alike pass through the single stop() after it.
    auto run = [&]() -> std::expected<QueryRows, BiError> {
        for (auto const& source : input.sources)
            if (auto loaded = load_source(connection, **watchdog, source, policy); !loaded)
                return std::unexpected(loaded.error());
        // Comes after the loads, because file sources need the file access that it takes away, and
        // before the request's own SQL runs.
        if (auto locked = lock_down_session(connection, **watchdog); !locked)
            return std::unexpected(locked.error());
        return run_probed_query(connection, **watchdog, *statement, row_cap);
    };
    auto rows = run();
    (*watchdog)->stop();
    if (!rows)
        return std::unexpected(rows.error());
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    return BiQueryResult{std::move(*rows), elapsed.count()};
}

} // namespace varelix::bi
