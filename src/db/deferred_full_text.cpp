// DeferredFullText (see deferred_full_text.h).
#include "db/deferred_full_text.h"

#include <fmt/format.h>

#include <limits>
#include <utility>

namespace varelix::db {

namespace {

// Indexes a bulk insert in one pass: hold() notes the largest rowid and sets the marker, the
// caller inserts, then fill() indexes what lies past that rowid and deletes the marker. A non-null
// m_connection means this object still owes that deletion.
std::string release_sql(FullTextTables const& tables) { return fmt::format("DELETE FROM {}", tables.marker); }

} // namespace

std::expected<DeferredFullText, AppError> DeferredFullText::hold(Connection& connection, FullTextTables const& tables,
                                                                 size_t rows) {
    // An empty table has a NULL max; 0 then lets fill() take every positive rowid.
    auto last = connection.query_one(fmt::format("SELECT coalesce(max(rowid), 0) FROM {}", tables.content));
    if (!last)
        return std::unexpected(last.error());
    auto last_rowid = last->get<int64_t>(0);
    if (!last_rowid)
        return std::unexpected(last_rowid.error());
    // Subtracting from the maximum avoids overflowing the sum. With 10 rows, a last rowid of max -
    // 10 still fits; max - 9 leaves the work to the trigger.
    if (rows == 0 || *last_rowid > std::numeric_limits<int64_t>::max() - static_cast<int64_t>(rows))
        return DeferredFullText(nullptr, tables, 0);
    if (auto held = connection.execute(fmt::format("INSERT OR REPLACE INTO {} (marker) VALUES (1)", tables.marker));
        !held)
        return std::unexpected(held.error());
    return DeferredFullText(&connection, tables, *last_rowid);
}

DeferredFullText::DeferredFullText(DeferredFullText&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr)), m_tables(other.m_tables), m_after(other.m_after) {}

DeferredFullText::~DeferredFullText() {
    if (m_connection)
        (void)m_connection->execute(release_sql(m_tables));
}

std::expected<void, AppError> DeferredFullText::fill() {
    if (!m_connection)
        return {};
    auto fill = fmt::format("INSERT INTO {0} (rowid, {2}) SELECT rowid, {2} FROM {1} WHERE rowid > :after",
                            m_tables.index, m_tables.content, m_tables.columns);
    if (auto filled = m_connection->execute(fill, {{":after", m_after}}); !filled)
        return std::unexpected(filled.error());
    auto released = m_connection->execute(release_sql(m_tables));
    if (!released)
        return std::unexpected(released.error());
    // Cleared only after both statements succeed; on an earlier return the destructor still tries
    // to delete the marker.
    m_connection = nullptr;
    return {};
}

} // namespace varelix::db
