// The text rules the bible's records share: trimmed names and labels, byte limits.
#pragma once

#include "core/app_error.h"
#include "scriva/scriva_error.h"

#include <expected>
#include <string>
#include <string_view>

namespace varelix::scriva::bible {

// Trimmed of Unicode White_Space; empty or over `max_bytes` fails with the two errors given.
[[nodiscard]] std::expected<std::string, CommandError> checked_trimmed(std::string_view text, size_t max_bytes,
                                                                       ScrivaError empty, ScrivaError too_long);
// Measured as received.
[[nodiscard]] std::expected<void, CommandError> check_bytes(std::string_view text, size_t max_bytes,
                                                            ScrivaError too_long);
// Wraps a storage result so a failing step can be returned as the operation's error.
[[nodiscard]] inline std::unexpected<CommandError> failed(CommandError error) {
    return std::unexpected(std::move(error));
}

} // namespace varelix::scriva::bible
