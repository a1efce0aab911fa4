// The bearer token of a running local server: fresh randomness at every start, kept in
// memory only.
#pragma once

#include "core/app_error.h"

#include <expected>
#include <string>
#include <string_view>

namespace varelix {

// 32 bytes of the system's random source as 64 lower-case hex digits.
[[nodiscard]] std::expected<std::string, AppError> generate_mcp_token();

// Compares every byte pair before deciding, so the time taken says nothing about where a
// guess first goes wrong; different lengths are refused before any byte is looked at.
[[nodiscard]] bool mcp_token_matches(std::string_view offered, std::string_view token);

} // namespace varelix
