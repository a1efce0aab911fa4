// The action record, its two closed vocabularies, the records the front end sends to
// create and change one, and its row form (the JSON forms are in wire.h).
#pragma once

#include "core/app_error.h"
#include "core/change.h"
#include "db/row.h"

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::plan_action {

enum class ActionStatus { Todo, InProgress, Waiting, Done, Cancelled };
enum class ActionPriority { Critical, High, Medium, Low };

inline constexpr std::array<std::string_view, 5> status_names{"todo", "in_progress", "waiting", "done", "cancelled"};
inline constexpr std::array<std::string_view, 4> priority_names{"critical", "high", "medium", "low"};

// The value of a closed vocabulary whose texts are `names`, in declaration order; nothing
// for any other text (exact, case-sensitive).
template <typename E, size_t N>
[[nodiscard]] std::optional<E> from_name(std::array<std::string_view, N> const& names, std::string_view text) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == text)
            return static_cast<E>(i);
    return std::nullopt;
}

[[nodiscard]] std::string_view status_name(ActionStatus status);
[[nodiscard]] std::string_view priority_name(ActionPriority priority);
// Exact, case-sensitive; nothing for any other text.
[[nodiscard]] std::optional<ActionStatus> status_from_name(std::string_view name);
[[nodiscard]] std::optional<ActionPriority> priority_from_name(std::string_view name);

struct Action {
    std::string id;
    std::string tenant_id;
    std::optional<std::string> parent_id;
    std::string title;
    std::optional<std::string> description;
    ActionStatus status = ActionStatus::Todo;
    ActionPriority priority = ActionPriority::Medium;
    std::optional<int64_t> due_date;
    int depth = 0;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    std::optional<int64_t> completed_at;
    bool operator==(Action const&) const = default;
};

struct ActionInput {
    std::string title;
    std::optional<std::string> description;
    std::optional<std::string> parent_id;
    std::optional<ActionStatus> status;
    std::optional<ActionPriority> priority;
    std::optional<int64_t> due_date;
    // `depth` is read and never used: the parent decides it.
};

// Title, status and priority cannot be cleared: null leaves them as they are.
struct ActionPatch {
    std::optional<std::string> title;
    Change<std::string> description;
    std::optional<ActionStatus> status;
    std::optional<ActionPriority> priority;
    Change<int64_t> due_date;
    Change<std::string> parent_id;
    Change<int64_t> completed_at;
};

// The twelve record columns every action SELECT lists, in table order, as map_action_row
// reads them.
inline constexpr char action_columns[] =
    "id, tenant_id, parent_id, title, description, status, priority, due_date, depth, created_at, updated_at, "
    "completed_at";
// The same columns of the table aliased `a`.
inline constexpr char a_action_columns[] =
    "a.id, a.tenant_id, a.parent_id, a.title, a.description, a.status, a.priority, a.due_date, a.depth, "
    "a.created_at, a.updated_at, a.completed_at";

// Db "invalid status value: …" / "invalid priority value: …" for a stored text outside the
// vocabularies (status examined first), the getters' errors for a wrong storage class.
[[nodiscard]] std::expected<Action, AppError> map_action_row(db::Row const& row);

} // namespace varelix::plan_action
