// Wall-clock time as the program stores it: integer milliseconds since the Unix epoch, UTC.
#pragma once

#include <cstdint>
#include <string>

namespace varelix {

// 0 when the clock reads a time before the epoch.
[[nodiscard]] int64_t now_ms();

// RFC 3339 UTC with six fractional digits and "Z", e.g. 2026-12-17T01:46:56.123456Z;
// "<unknown time>" when the clock cannot be read.
[[nodiscard]] std::string rfc3339_now_micros();

} // namespace varelix
