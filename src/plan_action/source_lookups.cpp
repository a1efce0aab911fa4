// Source lookups across actions.
#include "plan_action/source_lookups.h"

#include "db/sql_text.h"
#include "plan_action/rows.h"

#include <nlohmann/json.hpp>

#include <unordered_map>

namespace varelix::plan_action {

namespace {

// Answers lookups over the anchors of many actions, with at most one statement per call. The list
// lookups have keyed lay out one slot per distinct request, filled with a default, and then write
// the returned rows into the slots found through its index map; a request without rows keeps its
// default. Both counts share counted for this, while list_sources_for_actions collects its lists
// itself. list_actions_by_source asks about one artefact and returns the rows in SQL order. No
// function here passes :thex or :tenant, so those are left to the tenant-scoped connection.
constexpr auto sources_for_actions_sql = db::sql_concat(
    "SELECT ", s_source_columns,
    " FROM action_sources s JOIN actions a ON a.id = s.action_id\n"
    " WHERE a.tenant_id = :thex AND a.deleted_at IS NULL AND s.deleted_at IS NULL\n"
    "   AND s.action_id IN (SELECT value FROM json_each(:aids_json))\n"
    " ORDER BY s.action_id, s.created_at ASC");

// What both path counts ask of an anchor, its action and the indexed row m.
constexpr char count_by_path_conditions[] =
    "a.tenant_id = :thex AND a.deleted_at IS NULL AND s.deleted_at IS NULL\n"
    "   AND lower(hex(m.tenant_id)) = :thex AND s.source_type = :stype\n"
    "   AND m.canonical_path IN (SELECT value FROM json_each(:paths_json))\n"
    " GROUP BY m.canonical_path";

// File rows have no index on the path alone: they are reached through their unique key
// (tenant_id, disk_id, canonical_path), once per disk of the tenant. CROSS JOIN keeps the
// listed paths as the outer loop; left to itself the planner walks every file anchor of
// every tenant and probes the files once per anchor, disk and path.
constexpr auto count_by_file_paths_sql = db::sql_concat(
    "SELECT m.canonical_path, COUNT(*) AS cnt\n"
    "  FROM foldane_files m CROSS JOIN action_sources s ON lower(hex(m.id)) = s.source_id\n"
    "  CROSS JOIN actions a ON a.id = s.action_id\n"
    " WHERE m.tenant_id = :tenant AND m.disk_id IN (SELECT d.id FROM foldane_disks d WHERE d.tenant_id = :tenant)\n"
    "   AND m.state = 'active' AND ",
    count_by_path_conditions);
// Index ids are turned into lowercase hex text to meet source_id: the bytes 0A FF match "0aff".
// Rows are grouped by path, not by folder, so if two folders share a path and have 2 and 1 live
// anchors, that path counts 3. Unlike the file statement, this one has no state condition.
constexpr auto count_by_folder_paths_sql = db::sql_concat(
    "SELECT m.canonical_path, COUNT(*) AS cnt\n"
    "  FROM action_sources s JOIN actions a ON a.id = s.action_id\n"
    "  JOIN foldane_folders m ON lower(hex(m.id)) = s.source_id\n"
    " WHERE ",
    count_by_path_conditions);

// The conflict clause in sources.cpp rests on (action_id, source_type, source_id) being unique.
// With type and id fixed, each action therefore adds at most one row, and COUNT(*) is a number of
// actions. An id without live anchors gets no group at all; its 0 comes from keyed.
constexpr std::string_view count_by_sources_sql =
    "SELECT s.source_id, COUNT(*) AS cnt\n"
    "  FROM action_sources s JOIN actions a ON a.id = s.action_id\n"
    " WHERE a.tenant_id = :thex AND a.deleted_at IS NULL AND s.deleted_at IS NULL\n"
    "   AND s.source_type = :stype AND s.source_id IN (SELECT value FROM json_each(:sids_json))\n"
    " GROUP BY s.source_id";

// The unique anchor key lets an action match at most once, so no DISTINCT is needed. Ordering by
// id last keeps the result stable when several actions share an updated_at.
constexpr auto actions_by_source_sql = db::sql_concat(
    "SELECT ", a_action_columns,
    " FROM actions a JOIN action_sources s ON s.action_id = a.id\n"
    " WHERE a.tenant_id = :thex AND a.deleted_at IS NULL AND s.deleted_at IS NULL\n"
    "   AND s.source_type = :st AND s.source_id = :sid\n"
    " ORDER BY a.updated_at DESC, a.id ASC");

// The strings came out of parsed JSON, so they are valid UTF-8 and the dump cannot throw.
std::string json_array_text(std::vector<std::string> const& texts) {
    // Writes compact JSON with non-ASCII text left as it is. Quotes and backslashes are escaped by
    // the library, so json_each gives back the same strings and no list element becomes part of
    // the SQL text.
    return nlohmann::json(texts).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The distinct strings, each with `empty`, and where each one sits.
template <typename T>
std::pair<KeyedAnswer<T>, std::unordered_map<std::string, size_t>> keyed(std::vector<std::string> const& keys,
                                                                         T const& empty) {
    KeyedAnswer<T> answer;
    std::unordered_map<std::string, size_t> at;
    answer.reserve(keys.size());
    at.reserve(keys.size());
    // emplace succeeds only for a key not seen before, and answer.size() is read before the entry
    // is appended, so it is that entry's index. For "b", "a", "b" the answer holds b and a, with b
    // at 0 and a at 1; the second b adds nothing.
    for (auto const& key : keys)
        if (at.emplace(key, answer.size()).second)
            answer.emplace_back(key, empty);
    return {std::move(answer), std::move(at)};
}

// Runs a "key, count" statement and fills the counts of the keys it returns.
std::expected<KeyedAnswer<uint32_t>, PlanActionError> counted(db::TenantScopedConn& conn, std::string_view sql,
                                                              db::Params const& params,
                                                              std::vector<std::string> const& keys) {
    auto [answer, at] = keyed<uint32_t>(keys, 0);
    auto rows = conn.query(sql, params);
    if (!rows)
        return std::unexpected(rows.error());
    for (auto const& row : *rows) {
        // Statements passed in must select the key as column 0 and the count as column 1.
        auto key = row.get<std::string>(0);
        auto count = row.get<int64_t>(1);
        // At least one read failed; error() may only be asked of a failed one, so the count's
        // error is taken only when the key is good.
        if (!key || !count)
            return std::unexpected(key ? count.error() : key.error());
        // A returned key that was not requested is skipped, so the answer never grows beyond the
        // slots laid out by keyed.
        if (auto found = at.find(*key); found != at.end())
            answer[found->second].second = static_cast<uint32_t>(*count);
    }
    // A structured binding is not moved implicitly on return; without std::move the whole answer
    // would be copied.
    return std::move(answer);
}

} // namespace

std::expected<KeyedAnswer<std::vector<ActionSource>>, PlanActionError>
list_sources_for_actions(db::TenantScopedConn& conn, std::vector<std::string> const& action_ids) {
    // Nothing requested means nothing to ask: the empty answer is returned without a query.
    if (action_ids.empty())
        return KeyedAnswer<std::vector<ActionSource>>{};
    auto [answer, at] = keyed<std::vector<ActionSource>>(action_ids, {});
    auto rows = conn.query(sources_for_actions_sql, {{":aids_json", json_array_text(action_ids)}});
    if (!rows)
        return std::unexpected(rows.error());
    auto sources = map_rows(*rows, map_source_row);
    if (!sources)
        return std::unexpected(sources.error());
    // Rows are appended in SQL order, so each list stays sorted by created_at. The order of the
    // actions themselves comes from the request, not from the statement's sort on action_id.
    for (auto& source : *sources)
        if (auto found = at.find(source.action_id); found != at.end())
            answer[found->second].second.push_back(std::move(source));
    return std::move(answer);
}

std::expected<KeyedAnswer<uint32_t>, PlanActionError> count_by_source_paths(db::TenantScopedConn& conn,
                                                                            std::string_view source_type,
                                                                            std::vector<std::string> const& paths) {
    // The order of these two checks matters: an empty list succeeds even with an empty type, and
    // only a non-empty list makes the empty type an error.
    if (paths.empty())
        return KeyedAnswer<uint32_t>{};
    if (source_type.empty())
        return std::unexpected(plan_action_error(Fault::EmptySourceType));
    std::string_view sql;
    // The type picks which index table the paths are resolved in. Any other type has no such table
    // here, so its paths get their zeros straight from keyed, without a query.
    if (source_type == "foldane_file")
        sql = count_by_file_paths_sql;
    else if (source_type == "foldane_folder")
        sql = count_by_folder_paths_sql;
    else
        return keyed<uint32_t>(paths, 0).first;
    return counted(conn, sql, {{":stype", source_type}, {":paths_json", json_array_text(paths)}}, paths);
}

std::expected<KeyedAnswer<uint32_t>, PlanActionError> count_by_sources(db::TenantScopedConn& conn,
                                                                       std::string_view source_type,
                                                                       std::vector<std::string> const& source_ids) {
    // As with the paths, an empty list is answered before the type is checked.
    if (source_ids.empty())
        return KeyedAnswer<uint32_t>{};
    if (source_type.empty())
        return std::unexpected(plan_action_error(Fault::EmptySourceType));
    return counted(conn, count_by_sources_sql, {{":stype", source_type}, {":sids_json", json_array_text(source_ids)}},
                   source_ids);
}

std::expected<std::vector<Action>, PlanActionError> list_actions_by_source(db::TenantScopedConn& conn,
                                                                          std::string_view source_type,
                                                                          std::string_view source_id) {
    // There is no list here that could be empty, so a missing type or id is an error at once.
    if (source_type.empty() || source_id.empty())
        return std::unexpected(plan_action_error(Fault::EmptySourceKey));
    auto rows = conn.query(actions_by_source_sql, {{":st", source_type}, {":sid", source_id}});
    if (!rows)
        return std::unexpected(rows.error());
    auto actions = map_rows(*rows, map_action_row);
    if (!actions)
        return std::unexpected(actions.error());
    return std::move(*actions);
}

} // namespace varelix::plan_action
