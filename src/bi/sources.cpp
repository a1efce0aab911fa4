// Source names, the file check and the loading of sources into a session.
#include "bi/sources.h"

#include "bi/inline_source.h"

#include "core/fs_util.h"
#include "core/own_folders.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <system_error>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace varelix::bi {

namespace {

// Checks source names, decides whether a file may be read, and turns each source into a table of
// the request's DuckDB session. load_source looks at the deadline and picks the file or the inline
// route; a file passes authorize_source_file first, and DuckDB is handed the canonical path it
// returns, not the path of the request. Loading does not check names again, so
// validate_source_name has to run before it. No state is kept here between calls, and refusals
// travel back as BiError values.
constexpr std::array<std::string_view, 78> RESERVED_WORDS = {
    "all", "alter", "and", "any", "as", "asc", "attach", "between", "by", "case", "cast", "column", "copy",
    "create", "cross", "default", "delete", "desc", "describe", "detach", "distinct", "drop", "else", "end",
    "except", "exists", "export", "false", "from", "full", "group", "having", "import", "in",
    "information_schema", "inner", "insert", "install", "intersect", "into", "is", "join", "left", "like",
    "limit", "load", "main", "natural", "not", "null", "offset", "on", "or", "order", "outer", "pg_catalog",
    "pivot", "pragma", "qualify", "right", "select", "set", "show", "summarize", "system", "table", "temp",
    "then", "true", "union", "unpivot", "update", "using", "values", "when", "where", "window", "with"};

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which the
    // bytes of accented letters have where char is signed.
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The first `count` characters of a UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t end = 0, seen = 0;
    while (end < text.size() && seen < count) {
        ++end;
        // Continuation bytes (10xxxxxx) are taken along with their lead byte, so the cut never
        // splits a character: for "é1" and a count of 1, end moves to 2, past both bytes of "é".
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        ++seen;
    }
    return std::string(text.substr(0, end));
}

// Resolves links and dot segments through the file system, so the path must exist; a failure
// becomes nullopt instead of an exception.
std::optional<fs::path> canonical_of(fs::path const& path) {
    std::error_code error;
    auto resolved = fs::canonical(path, error);
    if (error)
        return std::nullopt;
    return resolved;
}

// Only direct children count, because the parent of the resolved path must equal a resolved root:
// analyse/a.csv matches, analyse/sub/a.csv does not. A link placed in the folder is judged by
// where it leads. A root that does not exist is skipped.
bool is_sample_file(fs::path const& path, SourceAccessPolicy const& policy) {
    auto resolved = canonical_of(path);
    if (!resolved || !resolved->has_parent_path())
        return false;
    auto parent = resolved->parent_path();
    for (auto const& root : policy.allowed_roots) {
        auto canonical_root = canonical_of(root);
        if (canonical_root && std::ranges::equal(*canonical_root, parent))
            return true;
    }
    return false;
}

// Takes what follows the last dot, lowered: "Ventes.CSV" gives "csv", while "notes" and ".csv"
// give an empty text.
std::string extension_of(fs::path const& path) {
    auto name = path.filename().string();
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {};
    return ascii_lower(name.substr(dot + 1));
}

BiError not_allowed(std::string_view text) { return BiError::path_not_allowed(std::string(text)); }

constexpr std::string_view NOT_GRANTED = "fichier non autorisé : choisissez-le avec le sélecteur de fichiers";
constexpr std::string_view NOT_FOUND = "fichier introuvable ou inaccessible";

std::expected<void, BiError> load_file_source(duckdb_connection connection, BiWatchdog const& watchdog,
                                              FileSource const& source, SourceAccessPolicy const& policy) {
    bool is_parquet = source.kind == FileSource::Kind::Parquet;
    auto path = authorize_source_file(source.path, is_parquet, policy);
    if (!path)
        return std::unexpected(path.error());
    auto text = path->string();
    // A table name cannot be a bound parameter, so it is quoted into the text; the path is bound,
    // so quotes in it cannot alter the statement.
    auto sql = fmt::format("CREATE TABLE {} AS SELECT * FROM {}(?)", quote_sql_identifier(source.name),
                           is_parquet ? "read_parquet" : "read_csv_auto");
    duckdb_prepared_statement statement = nullptr;
    std::expected<void, BiError> outcome;
    if (duckdb_prepare(connection, sql.c_str(), &statement) != DuckDBSuccess) {
        // The message belongs to the statement and has to be read before duckdb_destroy_prepare
        // below. Going through the watchdog turns an interrupted load into a Timeout.
        char const* error = duckdb_prepare_error(statement);
        outcome = std::unexpected(watchdog.error_from_duckdb(error ? error : "prepare failed"));
    } else {
        // Parameter indexes start at 1 in DuckDB.
        duckdb_bind_varchar_length(statement, 1, text.data(), text.size());
        duckdb_result result;
        if (duckdb_execute_prepared(statement, &result) != DuckDBSuccess) {
            char const* error = duckdb_result_error(&result);
            outcome = std::unexpected(watchdog.error_from_duckdb(error ? error : "execution failed"));
        }
        // Needed after a failure too, since the result then holds the error text; that text is
        // read before this call.
        duckdb_destroy_result(&result);
    }
    // Reached on both routes: a statement that failed to prepare must also be destroyed.
    duckdb_destroy_prepare(&statement);
    return outcome;
}

} // namespace

// Works for both alternatives because each has a name member. The reference points into the source
// and is valid only as long as it.
std::string const& source_name(BiSource const& source) {
    return std::visit([](auto const& value) -> std::string const& { return value.name; }, source);
}

fs::path sample_folder(fs::path const& base) { return base / "exemples" / "analyse"; }

std::expected<void, BiError> validate_source_name(std::string_view name) {
    auto is_start = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    auto is_rest = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // The emptiness test comes first because front() and begin() + 1 need at least one character.
    // The c >= 0 test refuses non-ASCII bytes where char is signed, whatever the locale says of
    // them. One start character plus up to 62 others gives the limit of 63.
    bool valid = !name.empty() && name.size() <= 63 && is_start(name.front()) &&
                 std::all_of(name.begin() + 1, name.end(), [&](char c) { return c >= 0 && is_rest(c); });
    if (!valid)
        return std::unexpected(BiError::invalid_input(
            fmt::format("nom de source invalide « {} » : attendu ^[A-Za-z_][A-Za-z0-9_]{{0,62}}$", first_characters(name, 80))));
    // The table is in lower case, so the name is lowered before the search: "Select" is refused
    // like "select".
    if (std::ranges::find(RESERVED_WORDS, ascii_lower(name)) != RESERVED_WORDS.end())
        return std::unexpected(BiError::invalid_input(fmt::format("nom de source réservé par SQL : « {} »", name)));
    return {};
}

// Refuses at the first failed test, and the order matters: the grant is tested before anything
// about the file is reported, and the later tests work on the resolved path.
std::expected<fs::path, BiError> authorize_source_file(std::string const& path, bool is_parquet,
                                                       SourceAccessPolicy const& policy) {
    // all_of is true for an empty range, so this also covers the empty path and makes path.front()
    // below valid.
    auto blank = std::all_of(path.begin(), path.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    if (blank || path.find('\0') != std::string::npos)
        return std::unexpected(BiError::invalid_input("chemin de fichier vide ou invalide"));
    if (path.front() != '/')
        return std::unexpected(not_allowed("le chemin du fichier doit être absolu"));
    bool sample = is_sample_file(path, policy);
    // Tested on the path as given, before a missing file is reported, so an ungranted path gets
    // the same answer whether or not it exists.
    if (!sample && !policy.scope_allows(path))
        return std::unexpected(not_allowed(NOT_GRANTED));
    auto canonical = canonical_of(path);
    if (!canonical)
        return std::unexpected(not_allowed(NOT_FOUND));
    // Tested again on the resolved path: a granted link may lead to a file that was not granted.
    if (!sample && !policy.scope_allows(*canonical))
        return std::unexpected(not_allowed(NOT_GRANTED));
    // Opened without waiting and judged by the descriptor: a pipe or a device would hold
    // the engine's reader.
    if (auto regular = check_regular_file(*canonical); !regular)
        return std::unexpected(not_allowed(regular.error().kind == FileReadFailure::Kind::NotRegular
                                               ? "le chemin ne désigne pas un fichier"
                                               : NOT_FOUND));
    // Read from the resolved path, so a link named data.csv that leads to data.db is refused.
    auto extension = extension_of(*canonical);
    bool expected_extension = is_parquet ? extension == "parquet"
                                         : (extension == "csv" || extension == "tsv" || extension == "txt");
    if (!expected_extension)
        return std::unexpected(not_allowed(
            fmt::format("extension de fichier inattendue (attendu : {})", is_parquet ? "parquet" : "csv, tsv, txt")));
    constexpr std::string_view INTERNAL = "les fichiers internes de l'application ne peuvent pas servir de source";
    // The sample folder lies under the application's folder, which is itself among the denied
    // roots, so sample files take a test of their own instead of the is_own_path one.
    if (sample) {
        // Nobody grants a sample file: one with a second name may be one of ours linked in.
        struct stat file{};
        if (::stat(canonical->c_str(), &file) != 0 || file.st_nlink > 1)
            return std::unexpected(not_allowed(INTERNAL));
    } else {
        // Resolved once more just before the comparison with the denied roots; a path that no
        // longer resolves is refused.
        auto again = canonical_of(*canonical);
        if (!again || is_own_path(*again, policy.denied_roots))
            return std::unexpected(not_allowed(INTERNAL));
    }
    // DuckDB's readers expand glob patterns: a granted file must not pull in its neighbours.
    if (canonical->string().find_first_of("*?[") != std::string::npos)
        return std::unexpected(
            not_allowed("le chemin du fichier contient un caractère de motif (*, ? ou [) et ne peut pas servir de source"));
    return *canonical;
}

std::expected<void, BiError> load_source(duckdb_connection connection, BiWatchdog const& watchdog, BiSource const& source,
                                         SourceAccessPolicy const& policy) {
    // Called once per source, so a deadline that passes between two loads is noticed before the
    // next one starts.
    if (auto deadline = watchdog.check_deadline(); !deadline)
        return deadline;
    if (auto const* file = std::get_if<FileSource>(&source))
        return load_file_source(connection, watchdog, *file, policy);
    return load_inline_source(connection, watchdog, std::get<InlineSource>(source));
}

// Doubles inner quotes, so the text cannot end the identifier early: a"b becomes "a""b".
std::string quote_sql_identifier(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::optional<int32_t> parse_iso_date(std::string_view text) {
    // The length test comes first and makes the fixed indexes below valid.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
    // Relies on the digit check above; it tests nothing itself.
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    std::chrono::year_month_day date{std::chrono::year(number(0, 4)), std::chrono::month(number(5, 2)),
                                     std::chrono::day(number(8, 2))};
    // The digits may still name no real day: 2024-02-30 is refused here.
    if (!date.ok())
        return std::nullopt;
    // Days before the epoch are negative: 1970-01-02 gives 1 and 1969-12-31 gives -1. Four-digit
    // years fit easily in 32 bits.
    return static_cast<int32_t>(std::chrono::sys_days(date).time_since_epoch().count());
}

} // namespace varelix::bi
