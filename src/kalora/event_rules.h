// The input rules every event write goes through (creation, update, import), and the
// reading of a stored exception list. Pure: no database.
#pragma once

#include "core/app_error.h"
#include "kalora/event.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::kalora {

inline constexpr size_t max_title_bytes = 1000;
inline constexpr int64_t min_color_id = 1;
inline constexpr int64_t max_color_id = 8;
// A century of minutes: far beyond any useful reminder, small enough that a reminder's
// offset added to any stored time stays inside 64 bits.
inline constexpr int64_t max_reminder_minutes = 52'596'000;

// InvalidInput with the first rule broken, in the documented order; success otherwise.
[[nodiscard]] std::expected<void, CommandError> validate_event_input(EventInput const& input);

// The title as stored: both ends trimmed of White_Space.
[[nodiscard]] std::string stored_title(std::string_view title);

// InvalidInput "occurrence start must be between … and …" for a time outside the stored range.
[[nodiscard]] std::expected<void, CommandError> check_event_time(std::string_view field, int64_t epoch_ms);

// The stored exclusions in stored order; nothing, an empty or a blank text is none.
// "recurrence_exceptions JSON: {}", "… must be JSON array", "… entries must be i64".
[[nodiscard]] std::expected<std::vector<int64_t>, CommandError> parse_recurrence_exceptions(
    std::optional<std::string> const& text);

// [100,250,900]: decimal, comma-separated, no white space.
[[nodiscard]] std::string exceptions_json(std::vector<int64_t> const& starts);

} // namespace varelix::kalora
