// Rows held in memory, read by SQL as a table: `SELECT c0, c1 FROM bound_rows(?1)`, the
// rows bound as a pointer (Statement::bind of RowsInPlace). A statement that writes a thousand rows is
// then one short text, prepared in microseconds, where a VALUES list of a hundred rows cost
// a millisecond to prepare each time the connection's statements were prepared again.
#pragma once

#include "db/value.h"

#include <span>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace varelix::db {

// The table has this many value columns, c0 to c7; a column past the rows' own reads NULL.
inline constexpr int bound_row_columns = 8;

// `columns` values per row, row after row. What the values point at must stay alive, and
// the rows unchanged, until the statement that reads them has run.
struct BoundRows {
    std::span<ValueInPlace const> values;
    int columns = 0;
};

// Rows for the statement's `bound_rows(<name>)`, like TextInPlace for a text. The library is
// given the address of `rows` itself, so that BoundRows must outlive the statement's run.
struct RowsInPlace {
    std::string_view name;
    BoundRows const& rows;
};

// Makes `bound_rows` known to one connection; false when the library refused it.
[[nodiscard]] bool register_bound_rows(sqlite3* db);

// Binds the rows to the statement's parameter `index`; answers the library's code.
[[nodiscard]] int bind_bound_rows(sqlite3_stmt* stmt, int index, BoundRows const& rows);

} // namespace varelix::db
