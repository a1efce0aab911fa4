// The optional project fields of an action (owner, project dates, archiving time): at most
// one row per action, stored and answered as sent, never interpreted. Both operations go
// through the action guard, which settles tenant and liveness.
#pragma once

#include "db/tenant.h"
#include "plan_action/plan_action_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::plan_action {

struct ProjectMetadata {
    std::string action_id;
    std::optional<std::string> owner_user_id;
    std::optional<int64_t> project_start_date;
    std::optional<int64_t> project_end_date;
    std::optional<int64_t> archived_at;
    bool operator==(ProjectMetadata const&) const = default;
};

// The row, or nothing when the action has none; NotFound "action … (cross-tenant or
// absent)"; DatabaseError when the row cannot be read.
[[nodiscard]] std::expected<std::optional<ProjectMetadata>, PlanActionError>
read_project_metadata(db::TenantScopedConn& conn, std::string_view action_id);

// Writes the record whole (an absent field clears the stored value).
[[nodiscard]] std::expected<void, PlanActionError> upsert_project_metadata(db::TenantScopedConn& conn,
                                                                           ProjectMetadata const& metadata);

} // namespace varelix::plan_action
