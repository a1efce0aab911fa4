// Title, description and tag checks.
#include "plan_action/action_rules.h"

#include "core/unicode_text.h"

namespace varelix::plan_action {

namespace {

// Trimmed of White_Space, then neither empty nor longer than `max_bytes`.
std::expected<std::string, PlanActionError> trimmed_label(std::string_view text, size_t max_bytes, Fault empty,
                                                          Fault too_long) {
    // Trimming comes before both tests: blank text counts as empty, and 498 bytes of title amid
    // ten spaces pass a limit of 500.
    auto trimmed = trim_white_space(text);
    if (trimmed.empty())
        return std::unexpected(plan_action_error(empty));
    // The limit itself is allowed, and an accented letter such as "é" counts as two bytes or more.
    if (trimmed.size() > max_bytes)
        return std::unexpected(plan_action_error(too_long));
    return trimmed;
}

} // namespace

std::expected<std::string, PlanActionError> checked_title(std::string_view title) {
    return trimmed_label(title, max_title_bytes, Fault::EmptyTitle, Fault::TitleTooLong);
}

// An empty description passes, and so does one of exactly 50000 bytes; there is no trimming, so
// surrounding spaces count.
std::expected<void, PlanActionError> check_description(std::string_view description) {
    if (description.size() > max_description_bytes)
        return std::unexpected(plan_action_error(Fault::DescriptionTooLong));
    return {};
}

// Follows the same path as checked_title with its own limit and faults.
std::expected<std::string, PlanActionError> checked_tag(std::string_view tag) {
    return trimmed_label(tag, max_tag_bytes, Fault::EmptyTag, Fault::TagTooLong);
}

} // namespace varelix::plan_action
