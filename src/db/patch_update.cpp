// Building the statement of PatchUpdate.
#include "db/patch_update.h"

#include <utility>

namespace varelix::db {

// Builds the SET list and its bound values side by side: set() extends both, while sql() and
// params() return copies.
PatchUpdate::PatchUpdate(std::string_view table) {
    m_sql = "UPDATE ";
    m_sql += table;
    m_sql += " SET ";
}

void PatchUpdate::set(std::string_view column, Value value) {
    m_sql += column;
    m_sql += " = :";
    m_sql += column;
    // Each assignment ends in a comma, so the tail given to sql() must open with another
    // assignment, not WHERE.
    m_sql += ", ";
    m_params.push_back({":" + std::string(column), std::move(value)});
}

std::string PatchUpdate::sql(std::string_view tail) const { return m_sql + std::string(tail); }

Params PatchUpdate::params(Params extra) const {
    Params all = m_params;
    for (auto& param : extra)
        all.push_back(std::move(param));
    return all;
}

} // namespace varelix::db
