// The pure checks of action, tag and source texts. Each limit counts bytes of UTF-8 and is
// a named constant used by the rule and quoted in its message.
#pragma once

#include "plan_action/plan_action_error.h"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace varelix::plan_action {

inline constexpr size_t max_title_bytes = 500;
inline constexpr size_t max_description_bytes = 50000;
inline constexpr size_t max_tag_bytes = 100;
inline constexpr size_t max_source_label_bytes = 500;
inline constexpr size_t max_source_deep_link_bytes = 2000;
// Depths run 0 (root) to max_depth (grandchild).
inline constexpr int max_depth = 2;

// The title trimmed of White_Space at both ends; EmptyTitle when nothing is left,
// TitleTooLong past max_title_bytes once trimmed.
[[nodiscard]] std::expected<std::string, PlanActionError> checked_title(std::string_view title);
// DescriptionTooLong past max_description_bytes; the text itself is kept as sent.
[[nodiscard]] std::expected<void, PlanActionError> check_description(std::string_view description);
// The tag trimmed; EmptyTag or TagTooLong (measured after trimming).
[[nodiscard]] std::expected<std::string, PlanActionError> checked_tag(std::string_view tag);

} // namespace varelix::plan_action
