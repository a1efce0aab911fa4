// Recurrence expansion: one event to its occurrences overlapping a window, in UTC only.
// Rules are read and iterated by libical; exclusions remove the starts they name to the
// second.
#pragma once

#include "core/app_error.h"
#include "kalora/event.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::kalora {

inline constexpr size_t max_occurrence_starts = 1000;
inline constexpr std::string_view recurrence_target = "varelix_desktop_lib::kalora::recurrence";

struct EventOccurrence {
    Event event;
    int64_t occurrence_starts_at = 0;
    int64_t occurrence_ends_at = 0;
    bool is_recurring = false;
    std::string occurrence_id; // "<event id>@<start>"
};

[[nodiscard]] EventOccurrence make_occurrence(Event const& event, int64_t start, int64_t end, bool recurring);

// The "%Y%m%dT%H%M%SZ" text of an instant, or "epoch_ms {} hors range chrono (UTC)".
[[nodiscard]] std::expected<std::string, CommandError> format_exdate(int64_t epoch_ms);

// Occurrences of `event` overlapping [from, to), chronological. Without a rule, the event
// itself when it overlaps. With one: InvalidInput for an unreadable exception list, a
// rule libical refuses ("RRULE parse error: …") or a time outside the calendar range. At
// most 1000 starts are collected from `from` minus the duration on; reaching that bound
// logs a warning and is not an error.
[[nodiscard]] std::expected<std::vector<EventOccurrence>, CommandError> expand_recurring(Event const& event,
                                                                                         int64_t from, int64_t to);

} // namespace varelix::kalora
