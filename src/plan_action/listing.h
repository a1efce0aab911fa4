// The filtered, keyset-paged listing of the tenant's live actions. One of four fixed
// statements runs per page whatever the filter: each condition is switched by a 0/1
// parameter and each list reaches SQL as one JSON array. Pages continue strictly after
// the (sort value, id) pair of the cursor; ties on the sort value go by id ascending.
#pragma once

#include "core/change.h"
#include "db/tenant.h"
#include "plan_action/action.h"
#include "plan_action/plan_action_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace varelix::plan_action {

enum class ListActionsSort { PriorityDesc, DueDateAsc, CreatedAtDesc, UpdatedAtDesc };
inline constexpr std::array<std::string_view, 4> sort_names{"priority_desc", "due_date_asc", "created_at_desc",
                                                            "updated_at_desc"};
[[nodiscard]] std::string_view sort_name(ListActionsSort sort);
[[nodiscard]] std::optional<ListActionsSort> sort_from_name(std::string_view name);

struct ListActionsFilter {
    std::vector<ActionStatus> status; // empty: no condition
    std::vector<ActionPriority> priority;
    std::optional<int64_t> due_date_before;
    std::optional<int64_t> due_date_after;
    Change<std::string> parent_id; // Leave: any parent; Clear: roots; Set: children of
    std::vector<std::string> tags; // any of them, exact bytes
    std::optional<std::string> source_type;
    std::optional<std::string> source_id;
    bool orphan_only = false;
};

struct ListActionsRequest {
    ListActionsFilter filter;
    std::optional<std::string> after;
    std::optional<uint32_t> limit;
    std::optional<ListActionsSort> sort;
};

struct ActionPage {
    std::vector<Action> actions;
    std::optional<std::string> next_cursor;
    bool has_more = false;
};

inline constexpr uint32_t default_page_size = 50;
inline constexpr uint32_t max_page_size = 200;

// InvalidCursor for an `after` that cannot be read or was made under another sort;
// DatabaseError for a failing statement. Reads only.
[[nodiscard]] std::expected<ActionPage, PlanActionError> list_actions(db::TenantScopedConn& conn,
                                                                      ListActionsRequest const& request);

} // namespace varelix::plan_action
