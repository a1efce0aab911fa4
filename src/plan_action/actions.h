// One action: the guard that finds it, creating, reading, changing and trashing it. Every
// operation works on the session's tenant only (the connection binds `:thex`).
#pragma once

#include "db/tenant.h"
#include "plan_action/action.h"
#include "plan_action/plan_action_error.h"

#include <expected>
#include <optional>
#include <string_view>

namespace varelix::plan_action {

// The live action of the tenant with exactly this id (not trimmed), or nothing for an id no
// action has, another tenant's or one in the trash; DatabaseError on a driver failure or an
// unreadable row. Callers word "nothing" as their own NotFound.
[[nodiscard]] std::expected<std::optional<Action>, PlanActionError> get_action(db::TenantScopedConn& conn,
                                                                               std::string_view id);

// The guard as the tag, source and project-metadata operations use it: NotFound
// "action {id} (cross-tenant or absent)" when get_action finds nothing.
[[nodiscard]] std::expected<void, PlanActionError> require_live_action(db::TenantScopedConn& conn,
                                                                       std::string_view id);

// Checks the title, the description, then the parent (NotFound "parent action …",
// MaxDepthExceeded under a grandchild), and inserts. The answer is built in memory.
[[nodiscard]] std::expected<Action, PlanActionError> insert_action(db::TenantScopedConn& conn,
                                                                   ActionInput const& input);

// The live action, or NotFound "action {id}".
[[nodiscard]] std::expected<Action, PlanActionError> read_action(db::TenantScopedConn& conn, std::string_view id);

// Texts are checked before anything is read. A new parent must be a live action of the
// tenant (NotFound "parent action …"), neither the action nor one of its descendants
// (InvalidInput), and deep enough room must remain for the whole moved subtree
// (MaxDepthExceeded); the depths of the moved subtree follow its new place. One
// transaction: a refused or failed update writes nothing. NotFound "action {id}" when the
// action is not live, also when it went to the trash since it was read.
[[nodiscard]] std::expected<Action, PlanActionError> update_action(db::TenantScopedConn& conn, std::string_view id,
                                                                   ActionPatch const& patch);

// Moves the action to the trash and makes its live children roots, their subtrees'
// depths recomputed from 0; NotFound "action {id}" when it is not live. One transaction.
[[nodiscard]] std::expected<void, PlanActionError> delete_action(db::TenantScopedConn& conn, std::string_view id);

} // namespace varelix::plan_action
