// DeferredFullText (see deferred_full_text.h).
#include "db/deferred_full_text.h"

#include <limits>
#include <utility>

namespace varelix::db {

std::expected<DeferredFullText, AppError> DeferredFullText::hold(Connection& connection, FullTextTables const& tables,
                                                                 size_t rows) {
    auto last = connection.query_one(tables.last_rowid);
    if (!last)
        return std::unexpected(last.error());
    auto last_rowid = last->get<int64_t>(0);
    if (!last_rowid)
        return std::unexpected(last_rowid.error());
    if (rows == 0 || *last_rowid > std::numeric_limits<int64_t>::max() - static_cast<int64_t>(rows))
        return DeferredFullText(nullptr, tables, 0);
    if (auto held = connection.execute(tables.hold); !held)
        return std::unexpected(held.error());
    return DeferredFullText(&connection, tables, *last_rowid);
}

DeferredFullText::DeferredFullText(DeferredFullText&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr)), m_tables(other.m_tables), m_after(other.m_after) {}

DeferredFullText::~DeferredFullText() {
    if (m_connection)
        (void)m_connection->execute(m_tables.release);
}

std::expected<void, AppError> DeferredFullText::fill() {
    if (!m_connection)
        return {};
    if (auto filled = m_connection->execute(m_tables.fill, {{":after", m_after}}); !filled)
        return std::unexpected(filled.error());
    auto released = m_connection->execute(m_tables.release);
    if (!released)
        return std::unexpected(released.error());
    m_connection = nullptr;
    return {};
}

} // namespace varelix::db
