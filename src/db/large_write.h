// One large write on a connection (thousands of rows in one transaction) and the writing
// back of the log into the database file around it. By default the connection writes the
// log back after any commit that leaves 1000 pages or more in it: two syncs and a copy of
// every page, inside the commit that a user waits on, and over a run of such writes the
// same pages copied again and again. While a LargeWrite lives, its connection writes
// nothing back; finish(), after the commit, writes the log back only once it has grown
// past the given number of pages. The database's content and atomicity are the same
// either way: a committed transaction is in the log, and readers take pages from there.
#pragma once

#include "core/app_error.h"
#include "db/connection.h"

#include <expected>

namespace varelix::db {

class LargeWrite {
public:
    // Takes over the connection's log hook until destruction.
    LargeWrite(Connection& connection, int write_back_from_pages);
    ~LargeWrite();
    LargeWrite(LargeWrite const&) = delete;
    LargeWrite& operator=(LargeWrite const&) = delete;

    // After the commit: a passive write-back (it waits for no reader or writer) when the
    // log holds at least the threshold. A write-back that another connection holds off
    // is left to a later one; any other failure is Db.
    [[nodiscard]] std::expected<void, AppError> finish();

    // Pages in the log after the latest commit on this connection (0 before any).
    [[nodiscard]] int log_pages() const { return m_log_pages; }

private:
    static int on_commit(void* self, sqlite3* db, char const* name, int pages);

    Connection& m_connection;
    int m_threshold;
    int m_restore; // the connection's own automatic write-back size
    int m_log_pages = 0;
};

} // namespace varelix::db
