// One anchor of an action to an artefact of another module, and its row form. The source
// type is free text: a module can bring a new one without a schema change.
#pragma once

#include "core/app_error.h"
#include "db/row.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace varelix::plan_action {

struct ActionSource {
    std::string action_id;
    std::string source_type;
    std::string source_id;
    std::string source_label;
    std::string source_deep_link;
    std::optional<int64_t> source_removed_at;
    bool is_primary = true;
    int64_t created_at = 0;
    bool operator==(ActionSource const&) const = default;
};

// The eight record columns of `action_sources` aliased `s`, in record order.
inline constexpr char s_source_columns[] =
    "s.action_id, s.source_type, s.source_id, s.source_label, s.source_deep_link, s.source_removed_at, "
    "s.is_primary, s.created_at";

[[nodiscard]] std::expected<ActionSource, AppError> map_source_row(db::Row const& row);

} // namespace varelix::plan_action
