// Action vocabularies and the row mapping.
#include "plan_action/action.h"

#include "db/read_columns.h"


namespace varelix::plan_action {

// The enumerator's value is the index, so the names must stay in declaration order: InProgress is
// 1 and gives "in_progress".
std::string_view status_name(ActionStatus status) { return status_names[static_cast<size_t>(status)]; }
std::string_view priority_name(ActionPriority priority) { return priority_names[static_cast<size_t>(priority)]; }

std::optional<ActionStatus> status_from_name(std::string_view name) {
    return from_name<ActionStatus>(status_names, name);
}

std::optional<ActionPriority> priority_from_name(std::string_view name) {
    return from_name<ActionPriority>(priority_names, name);
}

// Columns are addressed by position, counted from 0 in the order of action_columns: status is 5
// and priority 6. Changing that list means changing these numbers and the read_columns call too.
std::expected<Action, AppError> map_action_row(db::Row const& row) {
    auto status_text = row.get<std::string>(5);
    if (!status_text)
        return std::unexpected(status_text.error());
    auto priority_text = row.get<std::string>(6);
    if (!priority_text)
        return std::unexpected(priority_text.error());
    Action a;
    // Both texts are turned into enumerators before the other columns are read, so an unknown word
    // is reported ahead of a bad title or date.
    auto status = status_from_name(*status_text);
    if (!status)
        return std::unexpected(AppError::db("invalid status value: " + *status_text));
    auto priority = priority_from_name(*priority_text);
    if (!priority)
        return std::unexpected(AppError::db("invalid priority value: " + *priority_text));
    a.status = *status;
    a.priority = *priority;
    // The targets stand for consecutive columns. The two texts, already read, are passed again to
    // hold places 5 and 6; without them due_date would receive the status.
    auto read = db::read_columns(row, a.id, a.tenant_id, a.parent_id, a.title, a.description, *status_text,
                                 *priority_text, a.due_date, a.depth, a.created_at, a.updated_at, a.completed_at);
    if (!read)
        return std::unexpected(read.error());
    return a;
}

} // namespace varelix::plan_action
