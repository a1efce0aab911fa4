// Creating, reading, changing and trashing one action. The tree invariant kept here: a
// live action's depth is its parent's plus one (0 for a root), never above max_depth, and
// following parents from a live action never comes back to it. Creation derives the depth
// from the parent; a move checks the new parent and rewrites the depths of the moved
// subtree; a deletion makes the live children roots and rewrites their subtrees' depths.
#include "plan_action/actions.h"

#include "core/ids.h"
#include "core/time.h"
#include "db/sql_text.h"
#include "plan_action/action_rules.h"

#include <string>

namespace varelix::plan_action {

namespace {

// Lists action_columns because the row goes straight to map_action_row. The tenant and deleted_at
// conditions make another tenant's action or a trashed one look absent to each caller of
// get_action.
constexpr auto get_action_sql = db::sql_concat("SELECT ", action_columns,
                                               " FROM actions WHERE tenant_id = :thex AND id = :id "
                                               "AND deleted_at IS NULL");

// Both timestamps take :now, so a new row has created_at equal to updated_at. completed_at starts
// as NULL even when the action is created with the status "done".
constexpr std::string_view insert_action_sql =
    "INSERT INTO actions (id, tenant_id, parent_id, title, description, status, priority, due_date, depth,\n"
    "                     created_at, updated_at, completed_at, deleted_at, device_id)\n"
    "VALUES (:id, :thex, :parent_id, :title, :description, :status, :priority, :due_date, :depth,\n"
    "        :now, :now, NULL, NULL, :dev)";

// Writes each field a patch can change, but not depth: after a move, redepth_moved_sql rewrites it
// for the whole subtree. The deleted_at condition makes the changed-row count 0 for an action that
// is not live.
constexpr std::string_view update_action_sql =
    "UPDATE actions SET title = :title, description = :description, status = :status, priority = :priority,\n"
    "       due_date = :due_date, parent_id = :parent_id, completed_at = :completed_at, updated_at = :now,\n"
    "       device_id = :dev\n"
    " WHERE tenant_id = :thex AND id = :id AND deleted_at IS NULL";

// Marks the row and keeps its content. An action already in the trash does not match, so its first
// deletion time stays.
constexpr std::string_view trash_action_sql =
    "UPDATE actions SET deleted_at = :now, updated_at = :now, device_id = :dev\n"
    " WHERE tenant_id = :thex AND id = :id AND deleted_at IS NULL";

// Direct children only; grandchildren keep their parent. Children already in the trash are not
// matched and keep their parent_id.
constexpr std::string_view detach_children_sql =
    "UPDATE actions SET parent_id = NULL, updated_at = :now, device_id = :dev\n"
    " WHERE tenant_id = :thex AND parent_id = :id AND deleted_at IS NULL";

// The live subtree under :id (the action itself at hops 0). The hop bound only stops a
// walk through a cycle that older data may hold.
#define LIVE_SUBTREE_CTE                                                                                      \
    "WITH RECURSIVE subtree(id, hops) AS (\n"                                                                 \
    "  SELECT id, 0 FROM actions WHERE tenant_id = :thex AND id = :id AND deleted_at IS NULL\n"              \
    "  UNION ALL\n"                                                                                           \
    "  SELECT c.id, s.hops + 1 FROM actions c JOIN subtree s ON c.parent_id = s.id\n"                         \
    "   WHERE c.tenant_id = :thex AND c.deleted_at IS NULL AND s.hops < 64)\n"

// Whether :parent_id lies in the subtree, and how many levels the subtree spans below its top.
constexpr std::string_view subtree_shape_sql =
    LIVE_SUBTREE_CTE "SELECT EXISTS (SELECT 1 FROM subtree WHERE id = :parent_id), max(hops) FROM subtree";

// Depths of the live subtrees rooted at the rows :top selects, the top at :base. Rows whose
// depth changes are stamped like any other change.
#define REDEPTH_SQL(top)                                                                                      \
    "WITH RECURSIVE moved(id, depth, hops) AS (\n"                                                            \
    "  SELECT id, :base, 0 FROM actions WHERE tenant_id = :thex AND deleted_at IS NULL AND " top "\n"        \
    "  UNION ALL\n"                                                                                           \
    "  SELECT c.id, m.depth + 1, m.hops + 1 FROM actions c JOIN moved m ON c.parent_id = m.id\n"              \
    "   WHERE c.tenant_id = :thex AND c.deleted_at IS NULL AND m.hops < 64)\n"                                \
    "UPDATE actions SET depth = (SELECT depth FROM moved WHERE moved.id = actions.id),\n"                     \
    "       updated_at = :now, device_id = :dev\n"                                                            \
    " WHERE tenant_id = :thex AND id IN (SELECT id FROM moved)\n"                                             \
    "   AND depth <> (SELECT depth FROM moved WHERE moved.id = actions.id)"

// After a move the walk starts at the action itself, placed at :base. A root with one child moved
// under another root gets :base 1, so its child goes from 1 to 2.
constexpr std::string_view redepth_moved_sql = REDEPTH_SQL("id = :id");
// After a deletion the walk starts at the children, each placed at :base, and does not visit the
// deleted action.
constexpr std::string_view redepth_detached_sql = REDEPTH_SQL("parent_id = :id");

#undef REDEPTH_SQL
#undef LIVE_SUBTREE_CTE

// A Change has three states: left alone keeps `current`, set gives the new value, and cleared
// gives nothing, which is stored as NULL.
std::optional<std::string> to_optional(Change<std::string> const& change, std::optional<std::string> current) {
    if (change.leaves())
        return current;
    return change.sets() ? std::optional<std::string>(change.value) : std::nullopt;
}

// The same three states for the integer columns, due_date and completed_at.
std::optional<int64_t> to_optional(Change<int64_t> const& change, std::optional<int64_t> current) {
    if (change.leaves())
        return current;
    return change.sets() ? std::optional<int64_t>(change.value) : std::nullopt;
}

// The depth a child of `parent_id` gets: NotFound or MaxDepthExceeded when it cannot have one.
std::expected<int, PlanActionError> child_depth(db::TenantScopedConn& conn, std::string const& parent_id) {
    // Going through get_action means a trashed parent or one of another tenant is reported as not
    // found, just like an unknown id.
    auto parent = get_action(conn, parent_id);
    if (!parent)
        return std::unexpected(parent.error());
    if (!*parent)
        return std::unexpected(plan_action_error(Fault::ParentNotFound, parent_id));
    // Tests the parent's depth, not the child's: with max_depth 2, a parent at 1 gives a child at
    // 2, and a parent at 2 is refused.
    if ((*parent)->depth >= max_depth)
        return std::unexpected(plan_action_error(Fault::MaxDepthExceeded));
    return (*parent)->depth + 1;
}

// The depth the action `id` takes under its new parent, after checking that the move keeps
// the tree a tree within max_depth levels.
std::expected<int, PlanActionError> moved_depth(db::TenantScopedConn& conn, std::string_view id,
                                                std::optional<std::string> const& new_parent) {
    // One query answers both questions about the moved subtree. When the action becomes a root,
    // the bound parent text does not matter, because the first column is then never consulted.
    auto shape = conn.query_one(subtree_shape_sql, {{":id", id}, {":parent_id", new_parent.value_or("")}});
    if (!shape)
        return std::unexpected(shape.error());
    auto holds_parent = shape->get<int64_t>(0);
    // max(hops) is NULL when the subtree has no rows, hence the optional; it then counts as height
    // 0. An action without live children also has height 0.
    auto height = shape->get<std::optional<int64_t>>(1);
    if (!holds_parent || !height)
        return std::unexpected(holds_parent ? height.error() : holds_parent.error());
    int depth = 0;
    if (new_parent) {
        // The subtree includes the action itself at hops 0, so choosing the action as its own
        // parent is refused here too. child_depth cannot detect either case: it would find a live
        // parent and accept it, closing a loop.
        if (*holds_parent != 0)
            return std::unexpected(plan_action_error(Fault::ParentIsDescendant, *new_parent));
        auto under = child_depth(conn, *new_parent);
        if (!under)
            return std::unexpected(under.error());
        depth = *under;
    }
    // The deepest descendant must fit, not just the action. With one level of children, moving
    // under a parent at depth 1 gives 2 + 1 = 3 and is refused; under a root it gives 1 + 1 = 2
    // and passes. Becoming a root starts from 0.
    if (depth + height->value_or(0) > max_depth)
        return std::unexpected(plan_action_error(Fault::MaxDepthExceeded));
    return depth;
}

} // namespace

// Two layers of result: the outer error means the database or the row failed, while an empty inner
// optional means no live action has this id. Callers must test both before using the action.
std::expected<std::optional<Action>, PlanActionError> get_action(db::TenantScopedConn& conn, std::string_view id) {
    auto row = conn.query_optional(get_action_sql, {{":id", id}});
    if (!row)
        return std::unexpected(row.error());
    if (!*row)
        return std::optional<Action>{};
    auto action = map_action_row(**row);
    if (!action)
        return std::unexpected(action.error());
    return std::optional<Action>(std::move(*action));
}

// Reads the whole action just to learn that it is live, so an unreadable row fails here too. It
// differs from read_action in the fault it reports and in handing nothing back.
std::expected<void, PlanActionError> require_live_action(db::TenantScopedConn& conn, std::string_view id) {
    auto action = get_action(conn, id);
    if (!action)
        return std::unexpected(action.error());
    if (!*action)
        return std::unexpected(plan_action_error(Fault::GuardedActionNotFound, id));
    return {};
}

std::expected<Action, PlanActionError> insert_action(db::TenantScopedConn& conn, ActionInput const& input) {
    // The trimmed copy is what gets stored; input.title is not used after this.
    auto title = checked_title(input.title);
    if (!title)
        return std::unexpected(title.error());
    if (input.description)
        if (auto ok = check_description(*input.description); !ok)
            return std::unexpected(ok.error());
    // The depth comes from the stored parent alone, and an action without a parent is a root at 0.
    int depth = 0;
    if (input.parent_id) {
        auto under = child_depth(conn, *input.parent_id);
        if (!under)
            return std::unexpected(under.error());
        depth = *under;
    }

    Action action;
    action.id = new_id();
    // A single clock reading fills both fields, and :now is bound from it below, so the returned
    // action carries the times the row holds.
    action.created_at = action.updated_at = now_ms();
    action.tenant_id = conn.tenant_hex();
    action.parent_id = input.parent_id;
    action.title = std::move(*title);
    action.description = input.description;
    // Missing choices get their defaults here, before binding, so the returned action shows them
    // as well.
    action.status = input.status.value_or(ActionStatus::Todo);
    action.priority = input.priority.value_or(ActionPriority::Medium);
    action.due_date = input.due_date;
    action.depth = depth;
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    auto inserted = conn.execute(insert_action_sql, {{":id", action.id},
                                                     {":parent_id", action.parent_id},
                                                     {":title", action.title},
                                                     {":description", action.description},
                                                     {":status", status_name(action.status)},
                                                     {":priority", priority_name(action.priority)},
                                                     {":due_date", action.due_date},
                                                     {":depth", action.depth},
                                                     {":now", action.created_at},
                                                     {":dev", *device}});
    if (!inserted)
        return std::unexpected(inserted.error());
    // Returned without reading the row back, so a column added to insert_action_sql must also be
    // set on `action`.
    return action;
}

std::expected<Action, PlanActionError> read_action(db::TenantScopedConn& conn, std::string_view id) {
    auto action = get_action(conn, id);
    if (!action)
        return std::unexpected(action.error());
    // Turns the empty result of get_action into the fault for an action named directly by the
    // caller, as opposed to a missing parent.
    if (!*action)
        return std::unexpected(plan_action_error(Fault::ActionNotFound, id));
    return std::move(**action);
}

std::expected<Action, PlanActionError> update_action(db::TenantScopedConn& conn, std::string_view id,
                                                     ActionPatch const& patch) {
    // Stays empty when the patch has no title, which later keeps the stored one. Checking before
    // the transaction opens means a bad text is refused without taking the write lock.
    std::optional<std::string> title;
    if (patch.title) {
        auto checked = checked_title(*patch.title);
        if (!checked)
            return std::unexpected(checked.error());
        title = std::move(*checked);
    }
    // Clearing a description or leaving it alone carries no text to measure.
    if (patch.description.sets())
        if (auto ok = check_description(patch.description.value); !ok)
            return std::unexpected(ok.error());

    // Immediate takes the write lock before the first read. Another writer therefore cannot change
    // the row or the tree between the checks and the updates that rely on them.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(transaction.error());
    auto stored = get_action(conn, id);
    if (!stored)
        return std::unexpected(stored.error());
    if (!*stored)
        return std::unexpected(plan_action_error(Fault::ActionNotFound, id));

    // The patch is laid over the stored action, and the complete result is written back. Fields
    // the patch leaves alone are rewritten with the values read inside this transaction.
    Action action = std::move(**stored);
    if (title)
        action.title = std::move(*title);
    action.description = to_optional(patch.description, action.description);
    action.status = patch.status.value_or(action.status);
    action.priority = patch.priority.value_or(action.priority);
    action.due_date = to_optional(patch.due_date, action.due_date);
    // Status and completion time are patched separately: setting the status to done does not touch
    // completed_at unless the patch carries it.
    action.completed_at = to_optional(patch.completed_at, action.completed_at);
    // Clearing the parent is a move as well, to the root level. Naming the present parent again
    // also counts, and then goes through the same checks.
    bool const moves = !patch.parent_id.leaves();
    if (moves) {
        action.parent_id = to_optional(patch.parent_id, action.parent_id);
        // Must run before the update: the subtree and the new parent are examined as stored, while
        // the tree is still unchanged.
        auto depth = moved_depth(conn, id, action.parent_id);
        if (!depth)
            return std::unexpected(depth.error());
        // Set for the returned action and as :base of the depth rewrite; update_action_sql does
        // not store it.
        action.depth = *depth;
    }
    // The same time stamps the action and any descendant whose depth changes.
    action.updated_at = now_ms();
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());

    auto changed = conn.execute(update_action_sql, {{":title", action.title},
                                                    {":description", action.description},
                                                    {":status", status_name(action.status)},
                                                    {":priority", priority_name(action.priority)},
                                                    {":due_date", action.due_date},
                                                    {":parent_id", action.parent_id},
                                                    {":completed_at", action.completed_at},
                                                    {":now", action.updated_at},
                                                    {":dev", *device},
                                                    {":id", id}});
    if (!changed)
        return std::unexpected(changed.error());
    if (*changed == 0)
        return std::unexpected(plan_action_error(Fault::ActionNotFound, id));
    if (moves) {
        // Walks down from the action, so moving it does not alter which rows are reached. Rows
        // already at the right depth are skipped and keep their updated_at: a move between two
        // roots changes no depth at all.
        auto redepth = conn.execute(redepth_moved_sql,
                                    {{":id", id}, {":base", action.depth}, {":now", action.updated_at}, {":dev", *device}});
        if (!redepth)
            return std::unexpected(redepth.error());
    }
    // The returns above leave without reaching this commit, so neither the new parent nor a
    // partial set of depths is kept.
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    return action;
}

std::expected<void, PlanActionError> delete_action(db::TenantScopedConn& conn, std::string_view id) {
    // One clock reading and one device stamp the trashed action, its detached children and the
    // rows whose depth changes.
    auto now = now_ms();
    auto device = conn.device_id();
    if (!device)
        return std::unexpected(device.error());
    // Shared by the trash and detach statements, which use the same three names; the depth rewrite
    // also needs :base and binds its own list.
    db::Params const params{{":id", id}, {":now", now}, {":dev", *device}};
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(transaction.error());
    // Runs first because its row count tells whether the action was live, before a child is
    // touched. Trashing does not hide the children from the next walk, which selects them by their
    // own parent_id.
    auto trashed = conn.execute(trash_action_sql, params);
    if (!trashed)
        return std::unexpected(trashed.error());
    if (*trashed == 0)
        return std::unexpected(plan_action_error(Fault::ActionNotFound, id));
    // Depths first: the walk follows the children's parent_id, which the detaching clears.
    auto redepth = conn.execute(redepth_detached_sql, {{":id", id}, {":base", 0}, {":now", now}, {":dev", *device}});
    if (!redepth)
        return std::unexpected(redepth.error());
    // For a root with a child and a grandchild, the depths are already 0 and 1 when this clears
    // the child's parent. The grandchild stays attached to the child.
    auto detached = conn.execute(detach_children_sql, params);
    if (!detached)
        return std::unexpected(detached.error());
    // Trashing, depths and detaching become visible together; stopping earlier would leave live
    // children naming a trashed parent.
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    return {};
}

} // namespace varelix::plan_action
