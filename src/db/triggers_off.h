// A connection's triggers switched off for one bulk write whose trigger work the writer
// does itself. A table with a trigger makes every insert fire a trigger program per row and
// first copy its rows aside, even when the trigger's WHEN clause turns it away: for a folder
// of new files that was a third of the work of writing the rows.
#pragma once

#include "db/connection.h"

namespace varelix::db {

// While it lives, no statement run on the connection fires a trigger of the database's
// schema (temporary triggers, which the program never makes, still would), and the
// statements prepared then hold no trigger program; foreign keys are checked as ever.
// SQLite prepares every statement of the connection again on its next use after each
// switch, so a statement never runs under another setting than the one it was prepared
// under, and each switch costs those preparations. The switch is the connection's own:
// other connections keep their triggers. Its end switches them back on, so the connection
// goes back to its pool as it came.
class TriggersOff {
public:
    explicit TriggersOff(Connection& connection);
    ~TriggersOff();
    TriggersOff(TriggersOff const&) = delete;
    TriggersOff& operator=(TriggersOff const&) = delete;

private:
    Connection& m_connection;
};

} // namespace varelix::db
