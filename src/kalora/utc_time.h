// Calendar arithmetic on UTC milliseconds (proleptic Gregorian, no time zones), the limits
// of the times the calendar stores, and the text forms of iCalendar dates and date-times.
#pragma once

#include "core/app_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::kalora {

// Times an event, an exclusion or a window edge written by us may hold: 0001-01-01T00:00:00Z
// to 9999-12-31T23:59:59.999Z. Four-digit years keep every stored time writable in an
// iCalendar file, and every sum the listing, the export and the reminders form stays far
// inside 64 bits.
inline constexpr int64_t min_event_time_ms = -62'135'596'800'000;
inline constexpr int64_t max_event_time_ms = 253'402'300'799'999;

struct UtcFields {
    int64_t year = 1970;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The calendar range of the date-time type: years -262144 to 262143.
[[nodiscard]] bool in_calendar_range(int64_t epoch_ms);

// The failures of the two forms of the conversion: "epoch_ms {} hors range chrono" and the
// same followed by " (UTC)".
[[nodiscard]] CommandError out_of_calendar_range(int64_t epoch_ms);
[[nodiscard]] CommandError out_of_calendar_range_utc(int64_t epoch_ms);

// Seconds are floored: -1 ms is 1969-12-31T23:59:59.
[[nodiscard]] UtcFields utc_fields(int64_t epoch_ms);
[[nodiscard]] int64_t epoch_ms_of(UtcFields const& fields);
// 0 when the day does not exist in the month.
[[nodiscard]] int days_in_month(int64_t year, int month);

// "20240101T100000Z" and "20240101"; four-digit years (callers keep to the stored range).
[[nodiscard]] std::string ical_utc_datetime(int64_t epoch_ms);
[[nodiscard]] std::string ical_date(int64_t epoch_ms);

// Exactly "YYYYMMDD" / "YYYYMMDDTHHMMSS" of an existing day and time; nothing otherwise.
[[nodiscard]] std::optional<UtcFields> read_ical_date(std::string_view text);
[[nodiscard]] std::optional<UtcFields> read_ical_local_datetime(std::string_view text);

// a − b, a + b stopping at the 64-bit bounds instead of wrapping.
[[nodiscard]] int64_t saturating_sub(int64_t a, int64_t b);
[[nodiscard]] int64_t saturating_add(int64_t a, int64_t b);

// Floor division, for times before the epoch.
[[nodiscard]] constexpr int64_t floor_div(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

} // namespace varelix::kalora
