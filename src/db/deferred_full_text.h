// The full-text rows of a bulk insert, written by one statement after the inserts rather
// than by the insert trigger once per row. A full-text table flushes its pending rows into
// a segment of its own at every savepoint and at the start of every statement that may
// need undoing, so rows added one statement (or one savepoint) at a time each cost a flush,
// and soon a merge. While the marker row exists the insert trigger stands aside; the marker
// lives only inside the caller's write transaction, so no other connection ever sees it and
// every other writer keeps the per-row trigger. Updates and deletions always go through
// their triggers.
//
// SQLite numbers a new row one past the largest rowid while that stays below its maximum,
// so the rows past the largest rowid read before the inserts are exactly the ones added.
// Near the maximum it draws numbers at random instead, and the trigger is left to do the
// work.
#pragma once

#include "core/app_error.h"
#include "db/connection.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>

namespace varelix::db {

// Names of the program's own schema, never outside input: they are written into the SQL.
struct FullTextTables {
    std::string_view content; // the table whose rows are indexed
    std::string_view index;   // its external-content full-text table
    std::string_view marker;  // the table whose one row holds the insert trigger aside
    std::string_view columns; // the indexed columns, comma-separated, in the index's order
};

class DeferredFullText {
public:
    // Inside a write transaction, before `rows` rows are added.
    [[nodiscard]] static std::expected<DeferredFullText, AppError> hold(Connection& connection,
                                                                        FullTextTables const& tables, size_t rows);
    DeferredFullText(DeferredFullText&& other) noexcept;
    DeferredFullText& operator=(DeferredFullText&&) = delete;
    // Without fill(), the trigger is given back its work (the added rows stay unindexed, so
    // the caller's transaction is expected to roll back).
    ~DeferredFullText();

    // The full-text rows of every row added since hold(), then the trigger back at work.
    [[nodiscard]] std::expected<void, AppError> fill();
    // True when fill() writes the added rows' full-text rows; false near the rowid maximum,
    // where the insert trigger must write them, so it must not be switched off.
    [[nodiscard]] bool fills() const { return m_connection != nullptr; }

private:
    DeferredFullText(Connection* connection, FullTextTables const& tables, int64_t after)
        : m_connection(connection), m_tables(tables), m_after(after) {}
    Connection* m_connection; // null once filled, or when the trigger does the work
    FullTextTables m_tables;
    int64_t m_after;
};

} // namespace varelix::db
