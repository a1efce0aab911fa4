// LargeWrite (see large_write.h).
#include "db/large_write.h"

#include "logfile/log.h"

#include <sqlite3.h>

namespace varelix::db {

namespace {

// SQLite's own default, used when the connection's setting can't be read back.
constexpr int DEFAULT_AUTOCHECKPOINT = 1000;
// How far past its threshold the log may grow while the pool's thread writes it back.
constexpr int WRITE_BACK_HERE_FROM_THRESHOLDS = 4;

int autocheckpoint_of(Connection& connection) {
    auto row = connection.query_one("PRAGMA wal_autocheckpoint");
    if (!row)
        return DEFAULT_AUTOCHECKPOINT;
    auto pages = row->get<int64_t>(0);
    return pages ? static_cast<int>(*pages) : DEFAULT_AUTOCHECKPOINT;
}

} // namespace

LargeWrite::LargeWrite(Connection& connection, ConnectionPool& pool, int write_back_from_pages)
    : m_connection(connection), m_pool(pool), m_threshold(write_back_from_pages),
      m_restore(autocheckpoint_of(connection)) {
    // The hook replaces the automatic write-back, which is itself a hook.
    sqlite3_wal_hook(m_connection.handle(), &LargeWrite::on_commit, this);
}

LargeWrite::~LargeWrite() {
    // The connection goes back to its pool as it came out: automatic write-back on.
    sqlite3_wal_hook(m_connection.handle(), nullptr, nullptr);
    sqlite3_wal_autocheckpoint(m_connection.handle(), m_restore);
}

int LargeWrite::on_commit(void* self, sqlite3* /*db*/, char const* /*name*/, int pages) {
    static_cast<LargeWrite*>(self)->m_log_pages = pages;
    return SQLITE_OK;
}

std::expected<void, AppError> LargeWrite::finish() {
    if (m_log_pages < m_threshold)
        return {};
    if (m_log_pages < m_threshold * WRITE_BACK_HERE_FROM_THRESHOLDS) {
        m_pool.write_back_log();
        return {};
    }
    int code = sqlite3_wal_checkpoint_v2(m_connection.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return {};
    if (code != SQLITE_OK)
        return std::unexpected(db_err(m_connection.handle(), code, "wal_checkpoint"));
    log::debug(db_target, "log written back after a large write ({} pages)", m_log_pages);
    m_log_pages = 0;
    return {};
}

} // namespace varelix::db
