// Project metadata.
#include "plan_action/project_metadata.h"

#include "db/read_columns.h"
#include "plan_action/actions.h"

namespace varelix::plan_action {

namespace {

// Reads and writes the single project_metadata row of an action. Neither statement carries a
// tenant condition, so both functions call require_live_action first and touch the table only once
// it has passed. Reading keeps three outcomes apart: an error, a success without a row, and a
// success with the record. Writing goes through one upsert, so callers need not know whether a row
// exists.
constexpr std::string_view read_metadata_sql =
    "SELECT action_id, owner_user_id, project_start_date, project_end_date, archived_at\n"
    "  FROM project_metadata WHERE action_id = :action_id";

// Needs a unique key on action_id for the conflict clause. A new column has to be named in the
// column list, in VALUES and in the SET list; left out of SET, it would be stored on the first
// write and ignored on later ones.
constexpr std::string_view upsert_metadata_sql =
    "INSERT INTO project_metadata (action_id, owner_user_id, project_start_date, project_end_date, archived_at)\n"
    "VALUES (:action_id, :owner_user_id, :project_start_date, :project_end_date, :archived_at)\n"
    "ON CONFLICT (action_id) DO UPDATE SET owner_user_id = excluded.owner_user_id,\n"
    "       project_start_date = excluded.project_start_date, project_end_date = excluded.project_end_date,\n"
    "       archived_at = excluded.archived_at";

} // namespace

std::expected<std::optional<ProjectMetadata>, PlanActionError> read_project_metadata(db::TenantScopedConn& conn,
                                                                                     std::string_view action_id) {
    if (auto ok = require_live_action(conn, action_id); !ok)
        return std::unexpected(ok.error());
    auto row = conn.query_optional(read_metadata_sql, {{":action_id", action_id}});
    if (!row)
        return std::unexpected(row.error());
    // The outer test caught a failed query; this inner one means the query ran and found no row,
    // which is a success with an empty optional.
    if (!*row)
        return std::optional<ProjectMetadata>{};
    ProjectMetadata m;
    // Columns are matched by position, so the targets follow the SELECT list. The last three share
    // one type, so the compiler would not notice if two of them were swapped.
    auto read = db::read_columns(**row, m.action_id, m.owner_user_id, m.project_start_date, m.project_end_date,
                                 m.archived_at);
    if (!read)
        return std::unexpected(read.error());
    return std::optional<ProjectMetadata>(std::move(m));
}

std::expected<void, PlanActionError> upsert_project_metadata(db::TenantScopedConn& conn,
                                                             ProjectMetadata const& metadata) {
    if (auto ok = require_live_action(conn, metadata.action_id); !ok)
        return std::unexpected(ok.error());
    auto written = conn.execute(upsert_metadata_sql, {{":action_id", metadata.action_id},
                                                      {":owner_user_id", metadata.owner_user_id},
                                                      {":project_start_date", metadata.project_start_date},
                                                      {":project_end_date", metadata.project_end_date},
                                                      {":archived_at", metadata.archived_at}});
    if (!written)
        return std::unexpected(written.error());
    return {};
}

} // namespace varelix::plan_action
