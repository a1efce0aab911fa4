// Free-text labels on actions. A removed tag stays as a tombstone and comes back when the
// same label is added to the same action again. Tags carry no tenant: the per-action
// operations go through the action guard, the whole-tenant list joins the live actions.
#pragma once

#include "db/tenant.h"
#include "plan_action/plan_action_error.h"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::plan_action {

// Live labels of the action in byte order; NotFound "action … (cross-tenant or absent)".
[[nodiscard]] std::expected<std::vector<std::string>, PlanActionError>
list_tags_for_action(db::TenantScopedConn& conn, std::string_view action_id);

// The tag is trimmed and checked before the guard runs. Adding a live tag changes nothing;
// adding a removed one revives its row. The action's own row is never touched.
[[nodiscard]] std::expected<void, PlanActionError> add_tag(db::TenantScopedConn& conn, std::string_view action_id,
                                                           std::string_view tag);

// The label exactly as sent (not trimmed); NotFound "tag … on action …" when it is not live.
[[nodiscard]] std::expected<void, PlanActionError> remove_tag(db::TenantScopedConn& conn, std::string_view action_id,
                                                              std::string_view tag);

// Distinct live labels on the tenant's live actions, in byte order.
[[nodiscard]] std::expected<std::vector<std::string>, PlanActionError> list_all_tags(db::TenantScopedConn& conn);

} // namespace varelix::plan_action
