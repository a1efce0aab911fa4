// One large write on a connection (thousands of rows in one transaction) and the writing
// back of the log into the database file around it. By default the connection writes the
// log back after any commit that leaves 1000 pages or more in it: two syncs and a copy of
// every page, inside the commit that a user waits on, and over a run of such writes the
// same pages copied again and again. While a LargeWrite lives, its connection writes
// nothing back; finish(), after the commit, has the log written back once it has grown
// past the given number of pages, on a thread of the pool rather than in the commit. The
// database's content and atomicity are the same either way: a committed transaction is in
// the log, and readers take pages from there.
#pragma once

#include "core/app_error.h"
#include "db/connection.h"
#include "db/pool.h"

#include <expected>

namespace varelix::db {

class LargeWrite {
public:
    // Takes over the log hook of the connection, lent by `pool`, until destruction.
    LargeWrite(Connection& connection, ConnectionPool& pool, int write_back_from_pages);
    ~LargeWrite();
    LargeWrite(LargeWrite const&) = delete;
    LargeWrite& operator=(LargeWrite const&) = delete;

    // After the commit: once the log holds the threshold, its write-back is handed to the
    // pool (ConnectionPool::write_back_log) and the caller goes on at once. Should the log
    // still reach four times the threshold, writes outpacing the pool's thread, this
    // connection writes it back itself before answering, so the log stays bounded; a
    // write-back that another connection holds off is then left to a later one, and any
    // other failure is Db.
    [[nodiscard]] std::expected<void, AppError> finish();

    // Pages in the log after the latest commit on this connection (0 before any).
    [[nodiscard]] int log_pages() const { return m_log_pages; }

private:
    static int on_commit(void* self, sqlite3* db, char const* name, int pages);

    Connection& m_connection;
    ConnectionPool& m_pool;
    int m_threshold;
    int m_restore; // the connection's own automatic write-back size
    int m_log_pages = 0;
};

} // namespace varelix::db
