// Loading an inline source through DuckDB's appender.
#include "bi/inline_source.h"

#include "core/unicode_text.h"

#include <fmt/format.h>

#include <limits>
#include <set>

namespace varelix::bi {

namespace {

// Copies rows of JSON cells into a new DuckDB table. Column names are made readable and unique,
// then one pass over the cells sets these flags per column, and type_from_flags turns each set
// into one SQL type. The table is created with those names and types, and the appender fills it
// row by row, where append_cell converts each cell to its column's type. Names, types and cells
// are matched by column index throughout. A failure while appending destroys the appender before
// the error is returned.
enum Flag : unsigned { INTEGER = 1, FLOAT = 2, BOOLEAN = 4, DATE = 8, OTHER = 16 };

// One code point of valid UTF-8 at `at`, which moves past it.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    auto lead = static_cast<unsigned char>(text[at++]);
    int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask keeps the value bits of the lead byte: for é (bytes C3 A9) extra is 1, C3 & 1F is
    // 3, and 3 << 6 | 29 gives E9, all in hexadecimal but the shift.
    char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 0; i < extra && at < text.size(); ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    return value;
}

bool separates_words(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || is_white_space(c); }

// Turns each run of control characters and white space into one space and drops it at both ends,
// so a tab and a newline between Net and total give "Net total".
std::string readable_name(std::string_view received) {
    std::string joined, word;
    std::size_t at = 0;
    auto flush = [&] {
        if (word.empty())
            return;
        if (!joined.empty())
            joined += ' ';
        joined += word;
        word.clear();
    };
    while (at < received.size()) {
        auto start = at;
        if (separates_words(next_code_point(received, at)))
            flush();
        else
            word.append(received.substr(start, at - start));
    }
    flush();
    // At most 128 characters, without white space left at the end of the cut.
    std::size_t end = 0, count = 0;
    while (end < joined.size() && count < 128) {
        next_code_point(joined, end);
        ++count;
    }
    if (end < joined.size()) {
        joined.resize(end);
        while (!joined.empty() && joined.back() == ' ')
            joined.pop_back();
    }
    return joined;
}

// An integer above the int64 range does not count: 9223372036854775808 is held as unsigned and
// fails the test, so inline_column_types flags it FLOAT.
bool is_integer_within_int64(nlohmann::json const& cell) {
    if (cell.is_number_unsigned())
        return cell.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max());
    return cell.is_number_integer();
}

// Integers and floats mix to DOUBLE; any other mix gives VARCHAR, and so does a column of nulls,
// which has no flags. For example 1 and 2.5 set INTEGER | FLOAT, which is 3, and give DOUBLE,
// while 1 and true set 5 and give VARCHAR.
std::string type_from_flags(unsigned flags) {
    if (flags & INTEGER) {
        if (flags & (BOOLEAN | DATE | OTHER))
            return "VARCHAR";
        return flags & FLOAT ? "DOUBLE" : "BIGINT";
    }
    if (flags & DATE)
        return flags & (FLOAT | BOOLEAN | OTHER) ? "VARCHAR" : "DATE";
    if (flags & FLOAT)
        return flags & (BOOLEAN | OTHER) ? "VARCHAR" : "DOUBLE";
    if ((flags & BOOLEAN) && !(flags & OTHER))
        return "BOOLEAN";
    return "VARCHAR";
}

// A cell that does not fit its column's type falls through to NULL at the end. inline_column_types
// picks types that fit the cells, and numbers and booleans in a VARCHAR column are written as
// their JSON text, such as true.
duckdb_state append_cell(duckdb_appender appender, std::string const& type, nlohmann::json const* cell) {
    if (!cell || cell->is_null())
        return duckdb_append_null(appender);
    if (type == "BIGINT") {
        if (is_integer_within_int64(*cell))
            return duckdb_append_int64(appender, cell->get<int64_t>());
    } else if (type == "DOUBLE") {
        if (cell->is_number())
            return duckdb_append_double(appender, cell->get<double>());
    } else if (type == "BOOLEAN") {
        if (cell->is_boolean())
            return duckdb_append_bool(appender, cell->get<bool>());
    } else if (type == "DATE") {
        if (cell->is_string())
            if (auto days = parse_iso_date(cell->get_ref<std::string const&>()))
                return duckdb_append_date(appender, duckdb_date{*days});
    } else {
        if (cell->is_string()) {
            auto const& text = cell->get_ref<std::string const&>();
            return duckdb_append_varchar_length(appender, text.data(), text.size());
        }
        if (cell->is_number() || cell->is_boolean()) {
            auto text = cell->dump();
            return duckdb_append_varchar_length(appender, text.data(), text.size());
        }
    }
    return duckdb_append_null(appender);
}

} // namespace

std::vector<std::string> inline_column_names(std::vector<std::string> const& received) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (std::size_t j = 0; j < received.size(); ++j) {
        auto name = readable_name(received[j]);
        if (name.empty())
            name = fmt::format("col_{}", j + 1);
        auto chosen = name;
        // Compared in lower case, since DuckDB identifiers ignore case. Total, total and an empty
        // name give Total, total_2 and col_3; the loop goes on past suffixes already in use.
        for (int suffix = 2; taken.contains(lower_case_full(chosen)); ++suffix)
            chosen = fmt::format("{}_{}", name, suffix);
        taken.insert(lower_case_full(chosen));
        names.push_back(std::move(chosen));
    }
    return names;
}

// Cells beyond the declared columns are ignored, and nulls set no flag.
std::expected<std::vector<std::string>, BiError> inline_column_types(InlineSource const& source) {
    std::vector<unsigned> flags(source.columns.size(), 0);
    for (std::size_t i = 0; i < source.rows.size(); ++i) {
        auto const& row = source.rows[i];
        for (std::size_t j = 0; j < std::min(row.size(), flags.size()); ++j) {
            auto const& cell = row[j];
            if (cell.is_boolean())
                flags[j] |= BOOLEAN;
            else if (cell.is_number())
                flags[j] |= is_integer_within_int64(cell) ? INTEGER : FLOAT;
            else if (cell.is_string()) {
                // Once a column has OTHER it is VARCHAR whatever follows, so later strings need no
                // date parse.
                if (!(flags[j] & OTHER))
                    flags[j] |= parse_iso_date(cell.get_ref<std::string const&>()) ? DATE : OTHER;
            } else if (cell.is_array() || cell.is_object()) {
                return std::unexpected(BiError::invalid_input(
                    fmt::format("valeur non scalaire à la ligne {}, colonne {} : seuls nombre, chaîne, booléen et null "
                                "sont acceptés",
                                i + 1, j + 1)));
            }
        }
    }
    std::vector<std::string> types;
    for (auto flag : flags)
        types.push_back(type_from_flags(flag));
    return types;
}

std::expected<void, BiError> load_inline_source(duckdb_connection connection, BiWatchdog const& watchdog,
                                                InlineSource const& source) {
    auto columns = source.columns.size();
    if (columns == 0)
        return std::unexpected(BiError::invalid_input("une source inline doit avoir au moins une colonne"));
    if (columns > MAX_INLINE_COLUMNS)
        return std::unexpected(
            BiError::invalid_input(fmt::format("trop de colonnes ({}, maximum {})", columns, MAX_INLINE_COLUMNS)));
    // Multiplied in 128 bits so a huge product cannot wrap under the limit; it is then capped at
    // 64 bits for the message.
    unsigned __int128 cells = static_cast<unsigned __int128>(columns) * source.rows.size();
    uint64_t counted = cells > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                                    : static_cast<uint64_t>(cells);
    if (counted > MAX_INLINE_CELLS)
        return std::unexpected(BiError::invalid_input(
            fmt::format("source trop volumineuse ({} cellules, maximum {})", counted, MAX_INLINE_CELLS)));

    auto names = inline_column_names(source.columns);
    // Types come before CREATE TABLE, so a non-scalar cell is refused with no table made.
    auto types = inline_column_types(source);
    if (!types)
        return std::unexpected(types.error());
    std::string definitions;
    for (std::size_t j = 0; j < columns; ++j)
        definitions += fmt::format("{}{} {}", j ? ", " : "", quote_sql_identifier(names[j]), (*types)[j]);
    auto created = run_batch(connection, fmt::format("CREATE TABLE {} ({})", quote_sql_identifier(source.name), definitions),
                             &watchdog);
    if (!created)
        return created;

    duckdb_appender appender = nullptr;
    auto appender_error = [&] {
        // The text belongs to the appender, so the error is built before the appender is
        // destroyed.
        char const* text = duckdb_appender_error(appender);
        auto error = watchdog.error_from_duckdb(text ? text : "appender failed");
        duckdb_appender_destroy(&appender);
        return std::unexpected(error);
    };
    if (duckdb_appender_create(connection, nullptr, source.name.c_str(), &appender) != DuckDBSuccess)
        return appender_error();
    for (std::size_t i = 0; i < source.rows.size(); ++i) {
        // Rows 0, 4096, 8192 and so on check the deadline, which lets a long load stop without a
        // check per row.
        if (i % 4096 == 0) {
            if (auto deadline = watchdog.check_deadline(); !deadline) {
                duckdb_appender_destroy(&appender);
                return deadline;
            }
        }
        auto const& row = source.rows[i];
        // A row shorter than the column list is filled up with NULL.
        for (std::size_t j = 0; j < columns; ++j)
            if (append_cell(appender, (*types)[j], j < row.size() ? &row[j] : nullptr) != DuckDBSuccess)
                return appender_error();
        if (duckdb_appender_end_row(appender) != DuckDBSuccess)
            return appender_error();
    }
    // Appended rows are buffered, so some errors show up only here.
    if (duckdb_appender_flush(appender) != DuckDBSuccess)
        return appender_error();
    duckdb_appender_destroy(&appender);
    return {};
}

} // namespace varelix::bi
