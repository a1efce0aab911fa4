// The summary of the tenant's live actions that the statistics view and the inbox badges
// show: counts by status and priority, open actions overdue or due within a week, roots.
#pragma once

#include "db/tenant.h"
#include "plan_action/action.h"
#include "plan_action/plan_action_error.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <optional>

namespace varelix::plan_action {

// A week of milliseconds: the due-this-week window is [now, now + week_ms], both ends in.
inline constexpr int64_t week_ms = 604'800'000;

struct ActionStats {
    std::array<uint32_t, status_names.size()> by_status{};
    std::array<uint32_t, priority_names.size()> by_priority{};
    uint32_t overdue = 0;       // open, due strictly before now
    uint32_t due_this_week = 0; // open, due within the window
    uint32_t orphan_count = 0;  // no parent
    uint32_t total = 0;
};

// One statement, so every count describes the same state of the table.
[[nodiscard]] std::expected<ActionStats, PlanActionError> get_action_stats(db::TenantScopedConn& conn, int64_t now);

} // namespace varelix::plan_action
