// Action statistics.
#include "plan_action/stats.h"

namespace varelix::plan_action {

namespace {

// Summarises the tenant's live actions in one pass over the table. Each comparison yields 1 or 0
// per row, so its sum is a count. get_action_stats reads the columns by position: 0 is the total,
// 1 to 5 the statuses, 6 to 9 the priorities, then overdue, due this week and no parent. A column
// added or moved here must be followed there.
constexpr std::string_view stats_sql =
    "SELECT count(*) AS total,\n"
    "       sum(status = 'todo') AS s_todo, sum(status = 'in_progress') AS s_in_progress,\n"
    "       sum(status = 'waiting') AS s_waiting, sum(status = 'done') AS s_done,\n"
    "       sum(status = 'cancelled') AS s_cancelled,\n"
    "       sum(priority = 'critical') AS p_critical, sum(priority = 'high') AS p_high,\n"
    "       sum(priority = 'medium') AS p_medium, sum(priority = 'low') AS p_low,\n"
    "       sum(due_date IS NOT NULL AND due_date < :now AND status NOT IN ('done', 'cancelled')) AS overdue,\n"
    "       sum(due_date IS NOT NULL AND due_date >= :now AND due_date <= :week_end\n"
    "           AND status NOT IN ('done', 'cancelled')) AS due_week,\n"
    "       sum(parent_id IS NULL) AS orphan\n"
    "  FROM actions WHERE tenant_id = :thex AND deleted_at IS NULL";

} // namespace

std::expected<ActionStats, PlanActionError> get_action_stats(db::TenantScopedConn& conn, int64_t now) {
    // With now = 1,000 the window ends at 604,801,000: an open action due at 999 is overdue, one
    // due at 1,000 is due this week, and none is both.
    auto row = conn.query_one(stats_sql, {{":now", now}, {":week_end", now + week_ms}});
    if (!row)
        return std::unexpected(row.error());
    // Over no rows a sum is NULL: it counts 0.
    std::array<uint32_t, 13> counts{};
    for (size_t i = 0; i < counts.size(); ++i) {
        auto value = row->get<std::optional<int64_t>>(i);
        if (!value)
            return std::unexpected(value.error());
        counts[i] = static_cast<uint32_t>(value->value_or(0));
    }
    ActionStats stats;
    stats.total = counts[0];
    // Copies positions 1 to 5, then 6 to 9, so both arrays take the order in which the statement
    // lists its names.
    std::copy_n(counts.begin() + 1, 5, stats.by_status.begin());
    std::copy_n(counts.begin() + 6, 4, stats.by_priority.begin());
    stats.overdue = counts[10];
    stats.due_this_week = counts[11];
    stats.orphan_count = counts[12];
    return stats;
}

} // namespace varelix::plan_action
