// TriggersOff (see triggers_off.h).
#include "db/triggers_off.h"

#include <sqlite3.h>

namespace varelix::db {

// The option only sets or clears a flag of the connection: it cannot fail on an open one.
TriggersOff::TriggersOff(Connection& connection) : m_connection(connection) {
    sqlite3_db_config(m_connection.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
}

TriggersOff::~TriggersOff() { sqlite3_db_config(m_connection.handle(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr); }

} // namespace varelix::db
