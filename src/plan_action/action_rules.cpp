// Title, description and tag checks.
#include "plan_action/action_rules.h"

#include "core/unicode_text.h"

namespace varelix::plan_action {

std::expected<std::string, PlanActionError> checked_title(std::string_view title) {
    auto trimmed = trim_white_space(title);
    if (trimmed.empty())
        return std::unexpected(plan_action_error(Fault::EmptyTitle));
    if (trimmed.size() > max_title_bytes)
        return std::unexpected(plan_action_error(Fault::TitleTooLong));
    return trimmed;
}

std::expected<void, PlanActionError> check_description(std::string_view description) {
    if (description.size() > max_description_bytes)
        return std::unexpected(plan_action_error(Fault::DescriptionTooLong));
    return {};
}

std::expected<std::string, PlanActionError> checked_tag(std::string_view tag) {
    auto trimmed = trim_white_space(tag);
    if (trimmed.empty())
        return std::unexpected(plan_action_error(Fault::EmptyTag));
    if (trimmed.size() > max_tag_bytes)
        return std::unexpected(plan_action_error(Fault::TagTooLong));
    return trimmed;
}

} // namespace varelix::plan_action
