// DTSTART and DTEND values of an imported event: dates, UTC and floating date-times, and
// local date-times in an IANA time zone named by TZID.
#pragma once

#include "core/app_error.h"
#include "kalora/utc_time.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

namespace varelix::kalora {

inline constexpr std::string_view ical_target = "varelix_desktop_lib::kalora::ical";

// A date-time value read by the rules of its parameters.
struct IcalDateTime {
    UtcFields fields;
    bool is_date = false;
    bool is_utc = false;
    std::optional<std::string_view> tzid;
};

// VALUE=DATE: "YYYYMMDD"; TZID: "YYYYMMDDTHHMMSS"; neither: the same, with or without "Z".
// Nothing when the value does not match its form exactly.
[[nodiscard]] std::optional<IcalDateTime> read_ical_datetime(std::string_view value, bool value_is_date,
                                                             std::optional<std::string_view> tzid);

// Epoch milliseconds. Floating and UTC as written; a TZID unknown to the zone database as
// UTC with one warning; a local time that occurs twice takes its first occurrence and one
// skipped by a clock change the offset in force before the change (RFC 5545 §3.3.5).
[[nodiscard]] std::expected<int64_t, CommandError> resolve_tzid_datetime(IcalDateTime const& value);

// One EXDATE piece: "YYYYMMDD" (00:00 UTC) or "YYYYMMDDTHHMMSSZ"; a local time with its
// TZID is resolved like DTSTART. Nothing for any other form.
[[nodiscard]] std::optional<int64_t> parse_ical_datetime(std::string_view piece, std::optional<std::string_view> tzid);

} // namespace varelix::kalora
