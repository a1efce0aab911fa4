// The action listing: four fixed statements sharing one filter clause, and the page cut.
#include "plan_action/listing.h"

#include "db/sql_text.h"
#include "plan_action/cursor.h"
#include "plan_action/rows.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace varelix::plan_action {

namespace {

// Every condition is "NOT flag OR condition", so the SQL text never depends on the filter.
#define FILTER_SQL                                                                                               \
    "   AND (NOT :has_status OR status IN (SELECT value FROM json_each(:status_json)))\n"                         \
    "   AND (NOT :has_priority OR priority IN (SELECT value FROM json_each(:priority_json)))\n"                   \
    "   AND (NOT :has_due_before OR (due_date IS NOT NULL AND due_date < :due_before))\n"                         \
    "   AND (NOT :has_due_after OR (due_date IS NOT NULL AND due_date > :due_after))\n"                           \
    "   AND (NOT :has_parent_filter OR (:parent_id_null = 1 AND parent_id IS NULL)\n"                             \
    "        OR (:parent_id_null = 0 AND parent_id = :parent_id_value))\n"                                        \
    "   AND (NOT :has_tag_filter OR id IN (SELECT action_id FROM action_tags WHERE deleted_at IS NULL\n"          \
    "        AND tag IN (SELECT value FROM json_each(:tags_json))))\n"                                             \
    "   AND (NOT :has_source_filter OR id IN (SELECT action_id FROM action_sources WHERE deleted_at IS NULL\n"    \
    "        AND source_type = :source_type_val AND source_id = :source_id_val))\n"                               \
    "   AND (NOT :orphan_only OR parent_id IS NULL)\n"

// Strictly after the cursor's (sort value, id) in the order of the sort.
#define AFTER_SQL(column, past)                                                                                  \
    "   AND (NOT :has_cursor OR " column " " past " :cursor_sort_int\n"                                           \
    "        OR (" column " = :cursor_sort_int AND id > :cursor_id_val))\n"

// The CTE names the priority rank so that the cursor condition and the ORDER BY can both use it as
// a column. Critical is 1 and low is 4, so ascending order puts the most urgent first and the next
// page lies at greater ranks. WHERE 1 is there because each shared fragment starts with AND.
constexpr std::string_view priority_desc_sql =
    "WITH actions_with_sort AS (\n"
    "  SELECT id, tenant_id, parent_id, title, description, status, priority, due_date, depth, created_at,\n"
    "         updated_at, completed_at,\n"
    "         CASE priority WHEN 'critical' THEN 1 WHEN 'high' THEN 2 WHEN 'medium' THEN 3 WHEN 'low' THEN 4 END\n"
    "           AS sort_value\n"
    "    FROM actions WHERE tenant_id = :thex AND deleted_at IS NULL)\n"
    "SELECT id, tenant_id, parent_id, title, description, status, priority, due_date, depth, created_at,\n"
    "       updated_at, completed_at\n"
    "  FROM actions_with_sort WHERE 1\n" FILTER_SQL AFTER_SQL("sort_value", ">")
    " ORDER BY sort_value ASC, id ASC LIMIT :limit_plus_one";

// `past` and `order` have to agree: ">" goes with ASC and "<" with DESC, otherwise a cursor would
// lead back into rows already listed. The id is ascending in both cases, to match the id > test in
// AFTER_SQL.
#define PLAIN_SORT_SQL(fixed, column, past, order)                                                               \
    "SELECT id, tenant_id, parent_id, title, description, status, priority, due_date, depth, created_at,\n"      \
    "       updated_at, completed_at\n"                                                                          \
    "  FROM actions WHERE tenant_id = :thex AND deleted_at IS NULL" fixed "\n" FILTER_SQL AFTER_SQL(column, past) \
    " ORDER BY " column " " order ", id ASC LIMIT :limit_plus_one"

// Actions without a due date do not appear under this sort: a NULL due_date could satisfy neither
// comparison with the cursor, so it would have no place in the paging.
constexpr std::string_view due_date_asc_sql = PLAIN_SORT_SQL(" AND due_date IS NOT NULL", "due_date", ">", "ASC");
// Descending order continues at smaller values. After the cursor (500, "b") a row (500, "c") still
// follows through the id test, and then (499, "a") through created_at < 500.
constexpr std::string_view created_at_desc_sql = PLAIN_SORT_SQL("", "created_at", "<", "DESC");
constexpr std::string_view updated_at_desc_sql = PLAIN_SORT_SQL("", "updated_at", "<", "DESC");

#undef PLAIN_SORT_SQL
#undef AFTER_SQL
#undef FILTER_SQL

// A new sort needs a case here and in sort_value_of, and a name at the matching index of
// sort_names. A value outside the enumerators reaches std::unreachable, which is undefined
// behaviour.
std::string_view statement_of(ListActionsSort sort) {
    switch (sort) {
    case ListActionsSort::PriorityDesc: return priority_desc_sql;
    case ListActionsSort::DueDateAsc: return due_date_asc_sql;
    case ListActionsSort::CreatedAtDesc: return created_at_desc_sql;
    case ListActionsSort::UpdatedAtDesc: return updated_at_desc_sql;
    }
    std::unreachable();
}

// The value the cursor keeps for a row under `sort`.
int64_t sort_value_of(Action const& action, ListActionsSort sort) {
    switch (sort) {
    // Has to equal the rank the CASE in priority_desc_sql gives the same priority: enumerator
    // value 0 becomes 1, the rank of 'critical'. Reordering the enumerators without changing the
    // CASE would make the next page start at the wrong place.
    case ListActionsSort::PriorityDesc: return static_cast<int64_t>(action.priority) + 1;
    // The fallback 0 is not used for rows of due_date_asc_sql, which selects only actions that
    // have a due date.
    case ListActionsSort::DueDateAsc: return action.due_date.value_or(0);
    case ListActionsSort::CreatedAtDesc: return action.created_at;
    case ListActionsSort::UpdatedAtDesc: return action.updated_at;
    }
    std::unreachable();
}

// Turns a list of enum values into a JSON array of their names, which json_each unpacks in the IN
// conditions. The names must therefore be spelled exactly as the columns store them.
template <typename T, typename Name>
std::string names_json(std::vector<T> const& values, Name name) {
    // Starting from an explicit array makes an empty list dump as "[]"; a default-constructed
    // value would dump as "null".
    auto out = nlohmann::json::array();
    for (auto value : values)
        out.push_back(std::string(name(value)));
    return out.dump();
}

// No limit gives 50, 0 becomes 1 and 500 becomes 200. The lower bound matters to list_actions,
// which calls back() on a page cut to this size.
uint32_t effective_limit(std::optional<uint32_t> limit) {
    if (!limit)
        return default_page_size;
    return std::clamp<uint32_t>(*limit, 1, max_page_size);
}

// Binds the same set of parameters for all four statements. A condition that is switched off still
// gets a filler value, since its 0 flag makes the "NOT flag" side true whatever the value is. The
// names must match those in FILTER_SQL and AFTER_SQL.
db::Params statement_params(ListActionsFilter const& f, std::optional<Cursor> const& cursor, uint32_t limit) {
    // The source condition needs both halves; with only source_type or only source_id it stays off
    // and the listing is not narrowed by source.
    bool const source_filter = f.source_type && f.source_id;
    return {
        {":has_status", f.status.empty() ? 0 : 1},
        {":status_json", names_json(f.status, status_name)},
        {":has_priority", f.priority.empty() ? 0 : 1},
        {":priority_json", names_json(f.priority, priority_name)},
        {":has_due_before", f.due_date_before ? 1 : 0},
        {":due_before", f.due_date_before.value_or(0)},
        {":has_due_after", f.due_date_after ? 1 : 0},
        {":due_after", f.due_date_after.value_or(0)},
        {":has_parent_filter", f.parent_id.leaves() ? 0 : 1},
        {":parent_id_null", f.parent_id.action == Change<std::string>::Action::Clear ? 1 : 0},
        {":parent_id_value", f.parent_id.sets() ? db::Value(f.parent_id.value) : db::Value(nullptr)},
        {":has_tag_filter", f.tags.empty() ? 0 : 1},
        // Tags came out of parsed JSON: valid UTF-8, so the dump cannot throw.
        {":tags_json", nlohmann::json(f.tags).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)},
        {":has_source_filter", source_filter ? 1 : 0},
        {":source_type_val", source_filter ? *f.source_type : std::string()},
        {":source_id_val", source_filter ? *f.source_id : std::string()},
        {":orphan_only", f.orphan_only ? 1 : 0},
        {":has_cursor", cursor ? 1 : 0},
        {":cursor_sort_int", cursor ? cursor->last_sort_value : 0},
        {":cursor_id_val", cursor ? cursor->last_id : std::string()},
        {":limit_plus_one", static_cast<int64_t>(limit) + 1},
    };
}

} // namespace

// Indexes by enumerator value, so sort_names has to keep the order of ListActionsSort:
// UpdatedAtDesc is 3 and reads the fourth name.
std::string_view sort_name(ListActionsSort sort) { return sort_names[static_cast<size_t>(sort)]; }

std::optional<ListActionsSort> sort_from_name(std::string_view name) {
    return from_name<ListActionsSort>(sort_names, name);
}

// Settles limit and sort, decodes the cursor, and only then runs the statement, so a bad cursor
// costs no query. The statement asks for one row more than the page holds, which tells whether
// another page exists without a separate count.
std::expected<ActionPage, PlanActionError> list_actions(db::TenantScopedConn& conn, ListActionsRequest const& request) {
    uint32_t const limit = effective_limit(request.limit);
    // The default is applied before the cursor is compared, so a cursor made under priority_desc
    // also continues a request that names no sort.
    auto const sort = request.sort.value_or(ListActionsSort::PriorityDesc);
    std::optional<Cursor> cursor;
    if (request.after) {
        auto read = read_cursor(*request.after);
        if (!read)
            return std::unexpected(read.error());
        // The cursor's sort value has meaning only for its own column: a priority rank of 2
        // compared with created_at would select an unrelated stretch of rows.
        if (read->sort != sort)
            return std::unexpected(plan_action_error(Fault::CursorSortMismatch));
        cursor = std::move(*read);
    }

    auto rows = conn.query(statement_of(sort), statement_params(request.filter, cursor, limit));
    if (!rows)
        return std::unexpected(rows.error());
    auto actions = map_rows(*rows, map_action_row);
    if (!actions)
        return std::unexpected(actions.error());
    ActionPage page;
    page.actions = std::move(*actions);
    // With a limit of 50, 51 rows mean that more follow: the last is dropped and a cursor is
    // written. Exactly 50 rows are the final page, with has_more false and no cursor.
    if (page.actions.size() > limit) {
        page.actions.resize(limit);
        page.has_more = true;
        // Taken after the cut, so it is the last row the caller sees. As the next page starts
        // strictly after it, the dropped extra row comes first there; a cursor on the dropped row
        // would skip it.
        auto const& last = page.actions.back();
        page.next_cursor = write_cursor({sort, sort_value_of(last, sort), last.id});
    }
    return page;
}

} // namespace varelix::plan_action
