// The window query and the occurrence listing of the calendar views.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "kalora/event.h"
#include "kalora/recurrence.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace varelix::kalora {

inline constexpr std::string_view operations_target = "varelix_desktop_lib::kalora::operations";

// Half-open [from, to) in UTC milliseconds.
struct EventRange {
    int64_t from = 0;
    int64_t to = 0;
};

// Live events of the tenant that may have an occurrence in `range` (non-recurring ones
// overlapping it, recurring ones starting before its end), or all of them without a
// range; ascending starts_at. InvalidInput "EventRange.to must be > from" before any SQL.
[[nodiscard]] std::expected<std::vector<Event>, CommandError> list_events_raw(db::TenantScopedConn& conn,
                                                                              std::optional<EventRange> const& range);

// Every occurrence overlapping the range, stably sorted by start. An event whose expansion
// fails is left out with a warning; the others are listed.
[[nodiscard]] std::expected<std::vector<EventOccurrence>, CommandError> list_occurrences(db::TenantScopedConn& conn,
                                                                                         EventRange const& range);

} // namespace varelix::kalora
