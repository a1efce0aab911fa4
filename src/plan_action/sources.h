// The sources of one action: adding, removing (a tombstone revived by the next addition),
// flagging the artefact as vanished, listing. Sources carry no tenant: every operation goes
// through the action guard first. Writing a source never touches the action's own row.
#pragma once

#include "db/tenant.h"
#include "plan_action/plan_action_error.h"
#include "plan_action/source.h"

#include <expected>
#include <string_view>
#include <vector>

namespace varelix::plan_action {

// The artefact an operation names on an action, each text exactly as sent.
struct SourceKey {
    std::string_view action_id;
    std::string_view source_type;
    std::string_view source_id;
};

// Label, deep link and key are checked before the guard. A removed source comes back with
// the new label, deep link and flags (its created_at kept); a live one is left exactly as it
// is and the call succeeds; otherwise a row is inserted, created_at now when the record says 0.
[[nodiscard]] std::expected<void, PlanActionError> add_source(db::TenantScopedConn& conn, ActionSource const& source);

// Tombstones the live source; NotFound "source (type,id) on action …" when none is live.
[[nodiscard]] std::expected<void, PlanActionError> remove_source(db::TenantScopedConn& conn, SourceKey const& key);

// Sets source_removed_at to `at` on the live source (again replaces the time); the same
// NotFound as removing.
[[nodiscard]] std::expected<void, PlanActionError> flag_source_removed(db::TenantScopedConn& conn,
                                                                       SourceKey const& key, int64_t at);

// Live sources, flagged ones included, oldest first.
[[nodiscard]] std::expected<std::vector<ActionSource>, PlanActionError>
list_sources_for_action(db::TenantScopedConn& conn, std::string_view action_id);

} // namespace varelix::plan_action
